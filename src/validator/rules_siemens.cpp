#include "validator/rules_siemens.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>

#include "core/ascii.h"
#include "core/texte.h"
#include "parser/bande.h"
#include "parser/siemens_840d.h"

namespace tornivex::validator {

using ascii::equals_upper;
using texte::decimal_text;
using texte::fill;

namespace {

using parser::ParsedBlock;
using parser::ParseResult;
using parser::Token;
using parser::TokenKind;

constexpr std::string_view kE004NoStart = "Broche non démarrée (M3/M4 manquant) avant un déplacement d'usinage";
constexpr std::string_view kE004AfterM5 = "Usinage broche arrêtée (M5 ligne {}) — redémarrer par M3/M4";
constexpr std::string_view kE005 = "Aucun outil appelé (T manquant) avant un déplacement d'usinage";
constexpr std::string_view kE006 = "Fin de programme manquante (M30, M2, M17 ou RET requis)";
constexpr std::string_view kE007 =
    "Correction de rayon (G41/G42) non annulée — G40 manquant avant la fin du programme";
constexpr std::string_view kE010 = "{} vers « {} » : cette cible n'existe pas dans le programme";
constexpr std::string_view kW001 = "Avance (F) non définie avant un déplacement d'usinage";
constexpr std::string_view kW002 = "Correcteur de rayon (D) manquant pour la correction de rayon";
constexpr std::string_view kW003 = "Centre d'arc (I/J/K ou CR=) manquant pour interpolation circulaire";
constexpr std::string_view kW004 = "Avance F={} hors des limites réalistes (0.001 — 99999)";
constexpr std::string_view kW005 = "Vitesse broche S={} hors des limites réalistes (1 — 99999)";
constexpr std::string_view kW007 = "{} et {} sont dans le même groupe modal — conflit possible";
constexpr std::string_view kW008Tool =
    "Changement d'outil pendant la correction de rayon (G41/G42) — annuler par G40 d'abord";
constexpr std::string_view kW008M6 = "Changement d'outil (M6) pendant la correction de rayon (G41/G42)";
constexpr std::string_view kW009 = "Dégagement rapide (G0) manquant avant le changement d'outil";
constexpr std::string_view kW010 = "Arrosage non activé (M7/M8 absent) — vérifier si c'est voulu";
constexpr std::string_view kW011 =
    "G96 sans limitation de vitesse broche (LIMS=) : la broche accélère quand le diamètre diminue";
constexpr std::string_view kW012 =
    "{} sous G96 : la vitesse varie avec le diamètre, le pas du filet peut ne pas suivre — programmer G97 avant";
constexpr std::string_view kW013 = "MCALL {} encore actif à la fin du programme : l'annuler par MCALL seul";
constexpr std::string_view kW014 = "{} programmé {} fois dans le même bloc : seule une valeur sera prise en compte";

// The control structures, each with its opening and end keywords, its code
// and its two texts.
struct Structure {
  std::string_view open;
  std::string_view end;
  std::string_view code;
  std::string_view end_without_open;
  std::string_view never_closed;
};
constexpr std::array<Structure, 5> kStructures{{
    {"IF", "ENDIF", "E001", "ENDIF sans IF correspondant", "Bloc IF non fermé (ENDIF manquant)"},
    {"WHILE", "ENDWHILE", "E002", "ENDWHILE sans WHILE correspondant", "Boucle WHILE non fermée (ENDWHILE manquant)"},
    {"FOR", "ENDFOR", "E003", "ENDFOR sans FOR correspondant", "Boucle FOR non fermée (ENDFOR manquant)"},
    {"CASE", "ENDCASE", "E008", "ENDCASE sans CASE correspondant", "Bloc CASE non fermé (ENDCASE manquant)"},
    {"LOOP", "ENDLOOP", "E009", "ENDLOOP sans LOOP correspondant", "Boucle LOOP non fermée (ENDLOOP manquant)"},
}};
constexpr std::size_t kIf = 0;

// Codes are compared by their number, as the control reads them: "M03" is
// M3. The codes the rules know all stay below 100.
constexpr int kCodeCount = 100;
using CodeSet = std::bitset<kCodeCount>;

// The number of a code token such as "g1", "G01", "M03" or "M30"; -1 for
// "G100" or anything else.
int code_number(const Token& t, TokenKind kind, char letter) {
  if (t.kind != kind || t.text.empty() || ascii::upper(t.text[0]) != letter) return -1;
  const std::string_view digits = parser::code_digits(t.text);
  if (digits.empty() || digits.size() > 2) return -1;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The modal group of a G code for W007, 0 for none.
int modal_group(int g) {
  switch (g) {
    case 0: case 1: case 2: case 3:
      return 1;
    case 17: case 18: case 19:
      return 2;
    case 90: case 91:
      return 3;
    case 94: case 95:
      return 5;
    case 40: case 41: case 42:
      return 7;
    case 53: case 54: case 55: case 56: case 57: case 58: case 59:
      return 12;
    default:
      return 0;
  }
}
constexpr std::array<int, 6> kGroups{1, 2, 3, 5, 7, 12};

std::size_t group_slot(int group) {
  for (std::size_t i = 0; i < kGroups.size(); ++i)
    if (kGroups[i] == group) return i;
  return 0;
}

std::string code_text(char letter, int n) { return letter + std::to_string(n); }

// The letter in capitals of a token whose text is one ASCII letter, else 0.
char single_letter(const Token& t) {
  if (t.text.size() != 1) return 0;
  const char c = ascii::upper(t.text[0]);
  return c >= 'A' && c <= 'Z' ? c : 0;
}

bool is_jump(const Token& t) {
  return t.kind == TokenKind::Keyword && (equals_upper(t.text, "GOTO") || equals_upper(t.text, "GOTOF") ||
                                          equals_upper(t.text, "GOTOB") || equals_upper(t.text, "GOTOC"));
}

bool starts_with_upper(std::string_view text, std::string_view upper) {
  return text.size() >= upper.size() && equals_upper(text.substr(0, upper.size()), upper);
}

// A value read after a word, with its text as written.
struct Number {
  double value;
  std::string_view written;
};

// The value after the first word `letter` of the block, when a number follows it.
std::optional<Number> address_value(const std::vector<Token>& tokens, std::string_view letter) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!is_address(tokens[i], letter)) continue;
    const auto value = number_after(tokens, i);
    if (!value) return std::nullopt;
    return Number{*value, tokens[i + 1].text};
  }
  return std::nullopt;
}

// A value in a message; one beyond the float range is shown as written.
std::string value_text(const Number& n) {
  return std::isfinite(n.value) ? decimal_text(n.value) : std::string(n.written);
}

// The words counted by W014, in their order, and how many of each a block has.
constexpr std::array<std::string_view, 4> kRepeatedLetters{"T", "S", "F", "D"};
struct RepeatedWord {
  std::size_t count = 0;
  const Token* second = nullptr;
};

// Counts an address token among the words of W014 (the address_words of
// each letter, counted in one pass).
void count_word(std::array<RepeatedWord, kRepeatedLetters.size()>& words, const Token& address) {
  for (std::size_t l = 0; l < kRepeatedLetters.size(); ++l) {
    if (!equals_upper(address.text, kRepeatedLetters[l])) continue;
    if (++words[l].count == 2) words[l].second = &address;
    return;
  }
}

// Whether the blocks are a subprogram: the first that says something opens
// with PROC, or the last holds M17 or RET.
bool is_subprogram(std::span<const ParsedBlock> blocks) {
  const auto first = std::find_if(blocks.begin(), blocks.end(), parser::says_something);
  if (first == blocks.end()) return false;
  const Token& opening = *std::find_if(first->tokens.begin(), first->tokens.end(), parser::is_significant);
  if (opening.kind == TokenKind::Keyword && equals_upper(opening.text, "PROC")) return true;
  const auto last = std::find_if(blocks.rbegin(), blocks.rend(), parser::says_something);
  return std::any_of(last->tokens.begin(), last->tokens.end(), [](const Token& t) {
    return code_number(t, TokenKind::MCode, 'M') == 17 ||
           (t.kind == TokenKind::Keyword && equals_upper(t.text, "RET"));
  });
}

// The upper texts of every block number of the program.
std::unordered_set<std::string> collect_block_numbers(const ParseResult& result) {
  std::unordered_set<std::string> numbers;
  for (const ParsedBlock& block : result.blocks)
    for (const Token& t : block.tokens)
      if (t.kind == TokenKind::BlockNumber) numbers.insert(ascii::upper(t.text));
  return numbers;
}

// The upper texts of every label of the program, without their final colons.
std::unordered_set<std::string> collect_labels(const ParseResult& result) {
  std::unordered_set<std::string> labels;
  for (const ParsedBlock& block : result.blocks)
    for (const Token& t : block.tokens) {
      if (t.kind != TokenKind::Label) continue;
      std::string_view name = t.text;
      while (!name.empty() && name.back() == ':') name.remove_suffix(1);
      labels.insert(ascii::upper(name));
    }
  return labels;
}

// "N" followed by digits only (possibly none), in either case.
bool is_block_number_target(std::string_view upper) {
  if (upper.empty() || upper[0] != 'N') return false;
  for (char c : upper.substr(1))
    if (c < '0' || c > '9') return false;
  return true;
}

// Whether the line names a radius by "CR=", in any case, comment included.
bool raw_text_has_radius(std::string_view raw) {
  for (std::size_t i = 0; i + 3 <= raw.size(); ++i)
    if (equals_upper(raw.substr(i, 3), "CR=")) return true;
  return false;
}

// What the checks of one block read of the whole block, taken in one pass.
struct BlockFacts {
  CodeSet g, m;
  std::array<const Token*, kCodeCount> first_g{};  // the first token of each G code
  bool axis_x = false, axis_y = false, axis_z = false;
  bool word_f = false, word_s = false, word_d = false;
  bool arc_centre = false;  // I, J, K, a name beginning with CR, or "CR=" in the line
  bool jump = false;
  bool lims = false;
  bool tool_assignment = false;
  const Token* first_thread = nullptr;  // G33, G34 or G35
  std::optional<Number> feed, speed;

  explicit BlockFacts(const ParsedBlock& block) {
    const auto& tokens = block.tokens;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const Token& t = tokens[i];
      switch (t.kind) {
        case TokenKind::GCode:
          if (const int gn = code_number(t, TokenKind::GCode, 'G'); gn >= 0) {
            if (!first_g[gn]) first_g[gn] = &t;
            g.set(gn);
            if ((gn == 33 || gn == 34 || gn == 35) && !first_thread) first_thread = &t;
          }
          break;
        case TokenKind::MCode:
          if (const int mn = code_number(t, TokenKind::MCode, 'M'); mn >= 0) m.set(mn);
          break;
        case TokenKind::Axis:
        case TokenKind::Address:
          switch (single_letter(t)) {
            case 'X': axis_x = axis_x || t.kind == TokenKind::Axis; break;
            case 'Y': axis_y = axis_y || t.kind == TokenKind::Axis; break;
            case 'Z': axis_z = axis_z || t.kind == TokenKind::Axis; break;
            case 'F': word_f = word_f || t.kind == TokenKind::Address; break;
            case 'S': word_s = word_s || t.kind == TokenKind::Address; break;
            case 'D': word_d = word_d || t.kind == TokenKind::Address; break;
            case 'I': case 'J': case 'K': arc_centre = true; break;
            default: break;
          }
          break;
        case TokenKind::Unknown:
          if (starts_with_upper(t.text, "CR")) arc_centre = true;
          break;
        case TokenKind::Keyword:
          jump = jump || is_jump(t);
          break;
        default:
          break;
      }
      lims = lims || starts_with_upper(t.text, "LIMS");
      if (t.kind != TokenKind::Comment && single_letter(t) == 'T' && i + 1 < tokens.size() &&
          tokens[i + 1].kind == TokenKind::Assignment)
        tool_assignment = true;
    }
    if ((g.test(2) || g.test(3)) && !arc_centre) arc_centre = raw_text_has_radius(block.raw_text);
    if (word_f) feed = address_value(tokens, "F");
    if (word_s) speed = address_value(tokens, "S");
  }

  bool has_g(int n) const { return g.test(n); }
  bool has_m(int n) const { return m.test(n); }
};

class SiemensRules : RuleRun {
 public:
  explicit SiemensRules(const ParseResult& result) : RuleRun(result) {}

  std::vector<ValidationIssue> run() {
    // Only what the control reads from the tape is examined.
    const auto tape = parser::read_tape(result_, parser::Dialect::Siemens840d);
    const std::span<const ParsedBlock> blocks(result_.blocks.data() + tape.start, tape.end - tape.start);
    if (is_subprogram(blocks)) assume_caller_state();
    for (const ParsedBlock& block : blocks)
      if (parser::says_something(block)) check_block(block);
    close_structures();
    check_targets_cycles_and_repeats(blocks);
    check_end();
    return std::move(issues_);
  }

 private:
  // First pass, on one block: the modal states the whole block sets, the
  // checks made once per block, each token in order, then the movement.
  void check_block(const ParsedBlock& block) {
    const BlockFacts facts(block);
    update_plane(facts);
    update_rapid_mode(facts);
    update_spindle_limit(facts);
    note_tool_assignment(facts);
    check_constant_speed(facts);
    check_threading(facts);
    check_modal_groups(block, facts);
    for (const Token& t : block.tokens) check_token(t, block, facts);
    record_movement(facts);
    // What follows the end of the program runs only when called.
    if (block_ends_program_) {
      block_ends_program_ = false;
      assume_caller_state();
    }
  }

  // Blocks that run only when called (a subprogram, or what follows the end
  // of the main program, such as the contour of a cycle) start with the
  // state their caller set up: spindle turning, tool and corrector called,
  // feed given, coolant on, no move of their own yet.
  void assume_caller_state() {
    spindle_running_ = true;
    stopped_by_m5_ = false;
    tool_called_ = true;
    d_seen_ = true;
    feed_seen_ = true;
    coolant_on_ = true;
    axis_moved_ = false;
  }

  // G17 sets the XY plane; G18 and G19 leave it, and win when written with it.
  void update_plane(const BlockFacts& f) {
    if (f.has_g(18) || f.has_g(19))
      g17_plane_ = false;
    else if (f.has_g(17))
      g17_plane_ = true;
  }

  // G0 enters rapid mode; G1, G2 or G3 leaves it.
  void update_rapid_mode(const BlockFacts& f) {
    if (f.has_g(0)) rapid_mode_ = true;
    if (f.has_g(1) || f.has_g(2) || f.has_g(3)) rapid_mode_ = false;
  }

  // LIMS= or G26 with S sets a spindle limit for the rest of the program.
  void update_spindle_limit(const BlockFacts& f) {
    if (f.lims || (f.has_g(26) && f.word_s)) spindle_limit_ = true;
  }

  // A tool called by "T=…" counts as a tool call and warns again about coolant.
  void note_tool_assignment(const BlockFacts& f) {
    if (!f.tool_assignment) return;
    tool_called_ = true;
    coolant_warned_ = false;
  }

  // W011 at the first G96 of the block when no spindle limit is set.
  void check_constant_speed(const BlockFacts& f) {
    const Token* g96 = f.first_g[96];
    if (!g96) return;
    constant_speed_ = true;
    if (!spindle_limit_) add(*g96, Severity::Warning, std::string(kW011), "W011");
  }

  // W012 at the first thread of a block under constant cutting speed, named
  // as the code reads ("G033" is G33).
  void check_threading(const BlockFacts& f) {
    if (f.has_g(97)) {
      constant_speed_ = false;
      return;
    }
    if (constant_speed_ && f.first_thread) {
      const int thread = code_number(*f.first_thread, TokenKind::GCode, 'G');
      add(*f.first_thread, Severity::Warning, fill(kW012, {code_text('G', thread)}), "W012");
    }
  }

  // W007 for each code of a modal group already taken in the block.
  void check_modal_groups(const ParsedBlock& block, const BlockFacts& f) {
    std::array<int, kGroups.size()> taken;
    taken.fill(-1);
    for (const Token& t : block.tokens) {
      const int gn = code_number(t, TokenKind::GCode, 'G');
      const int group = gn >= 0 ? modal_group(gn) : 0;
      if (group == 0) continue;
      int& holder = taken[group_slot(group)];
      if (holder < 0) {
        holder = gn;
        continue;
      }
      add(*f.first_g[gn], Severity::Warning, fill(kW007, {code_text('G', holder), code_text('G', gn)}), "W007");
    }
  }

  void check_token(const Token& t, const ParsedBlock& block, const BlockFacts& f) {
    switch (t.kind) {
      case TokenKind::GCode:
        check_motion_and_compensation(t, f);
        break;
      case TokenKind::MCode:
        follow_spindle_coolant_and_end(t, block);
        break;
      case TokenKind::Address:
        check_feed_speed_and_tool(t, f);
        break;
      case TokenKind::Keyword:
        follow_structures_and_return(t, block, f);
        break;
      default:
        break;
    }
  }

  // A machining move is checked; G41/G42 turn radius compensation on and
  // want a D, G40 turns it off.
  void check_motion_and_compensation(const Token& t, const BlockFacts& f) {
    const int gn = code_number(t, TokenKind::GCode, 'G');
    if (gn == 1 || gn == 2 || gn == 3) {
      check_machining_move(t, f, gn);
    } else if (gn == 41 || gn == 42) {
      radius_compensation_ = true;
      if (!f.word_d && !d_seen_) add(t, Severity::Warning, std::string(kW002), "W002");
    } else if (gn == 40) {
      radius_compensation_ = false;
      d_seen_ = false;
    }
  }

  void check_machining_move(const Token& t, const BlockFacts& f, int gn) {
    if (!f.word_f && !feed_seen_) add(t, Severity::Warning, std::string(kW001), "W001");
    if (!f.has_m(3) && !f.has_m(4) && !spindle_running_) {
      add(t, Severity::Error,
          stopped_by_m5_ ? fill(kE004AfterM5, {std::to_string(m5_line_)}) : std::string(kE004NoStart), "E004");
    }
    if (!tool_called_) add(t, Severity::Error, std::string(kE005), "E005");
    if (!f.has_m(7) && !f.has_m(8) && !coolant_on_ && !coolant_warned_) {
      add(t, Severity::Info, std::string(kW010), "W010");
      coolant_warned_ = true;
    }
    if ((gn == 2 || gn == 3) && !f.arc_centre)
      add(t, Severity::Warning, std::string(kW003), "W003");
  }

  // The spindle, coolant and program-end states that M codes set; W008 for
  // an M6 under radius compensation.
  void follow_spindle_coolant_and_end(const Token& t, const ParsedBlock& block) {
    switch (code_number(t, TokenKind::MCode, 'M')) {
      case 3: case 4:
        spindle_running_ = true;
        stopped_by_m5_ = false;
        break;
      case 5:
        spindle_running_ = false;
        stopped_by_m5_ = true;
        m5_line_ = block.line_number;
        break;
      case 7: case 8:
        coolant_on_ = true;
        break;
      case 9:
        coolant_on_ = false;
        break;
      case 6:
        if (radius_compensation_) add(t, Severity::Warning, std::string(kW008M6), "W008");
        break;
      case 2: case 30:
        program_end_seen_ = true;
        block_ends_program_ = true;
        break;
      case 17:
        program_end_seen_ = true;
        break;
      default:
        break;
    }
  }

  // W004 and W005 for unrealistic F and S values; D and T words; W008 and
  // W009 around a tool change.
  void check_feed_speed_and_tool(const Token& t, const BlockFacts& f) {
    switch (single_letter(t)) {
      case 'F':
        if (f.feed && (f.feed->value < 0.001 || f.feed->value > 99999))
          add(t, Severity::Warning, fill(kW004, {value_text(*f.feed)}), "W004");
        feed_seen_ = true;
        break;
      case 'S':
        if (f.speed && (f.speed->value < 1 || f.speed->value > 99999))
          add(t, Severity::Warning, fill(kW005, {value_text(*f.speed)}), "W005");
        break;
      case 'D':
        d_seen_ = true;
        break;
      case 'T':
        if (radius_compensation_) add(t, Severity::Warning, std::string(kW008Tool), "W008");
        tool_called_ = true;
        if (axis_moved_ && !rapid_retract_) add(t, Severity::Warning, std::string(kW009), "W009");
        coolant_warned_ = false;
        break;
      default:
        break;
    }
  }

  // RET ends the program; the control structures open and close, with E001,
  // E002, E003, E008 or E009 for an end without its opening.
  void follow_structures_and_return(const Token& t, const ParsedBlock& block, const BlockFacts& f) {
    if (equals_upper(t.text, "RET")) {
      program_end_seen_ = true;
      return;
    }
    for (std::size_t s = 0; s < kStructures.size(); ++s) {
      const Structure& structure = kStructures[s];
      if (equals_upper(t.text, structure.open)) {
        // A conditional jump opens no structure.
        if (s != kIf || !f.jump) open_[s].push_back(block.line_number);
        return;
      }
      if (equals_upper(t.text, structure.end)) {
        if (open_[s].empty())
          add(t, Severity::Error, std::string(structure.end_without_open), structure.code);
        else
          open_[s].pop_back();
        return;
      }
    }
  }

  // An axis word moves the tool; the move counts as a rapid retract when it
  // is a rapid along Z, or along X when the plane is not XY.
  void record_movement(const BlockFacts& f) {
    if (!f.axis_x && !f.axis_y && !f.axis_z) return;
    axis_moved_ = true;
    rapid_retract_ = rapid_mode_ && (f.axis_z || (f.axis_x && !g17_plane_));
  }

  // The structures left open, kind by kind, oldest first, on their opening line.
  void close_structures() {
    for (std::size_t s = 0; s < kStructures.size(); ++s)
      for (std::uint64_t line : open_[s])
        add(
            issue_on_line(line, Severity::Error, std::string(kStructures[s].never_closed), kStructures[s].code));
  }

  // Second pass, over the blocks read: jump targets (anywhere in the file),
  // the modal cycle call and repeated words.
  void check_targets_cycles_and_repeats(std::span<const ParsedBlock> blocks) {
    const auto block_numbers = collect_block_numbers(result_);
    const auto labels = collect_labels(result_);
    std::optional<std::string> mcall_cycle;
    std::uint64_t mcall_line = 0;
    for (const ParsedBlock& block : blocks) {
      const auto& tokens = block.tokens;
      bool mcall = false;
      const Token* cycle = nullptr;
      std::array<RepeatedWord, kRepeatedLetters.size()> words{};
      for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (is_jump(t)) check_jump_target(tokens, i, block_numbers, labels);
        mcall = mcall || equals_upper(t.text, "MCALL");
        if (t.kind == TokenKind::Cycle && !cycle) cycle = &t;
        if (t.kind == TokenKind::Address) count_word(words, t);
      }
      // MCALL with a cycle sets the modal cycle; MCALL alone cancels it.
      if (mcall) {
        mcall_cycle = cycle ? std::optional(ascii::upper(cycle->text)) : std::nullopt;
        mcall_line = block.line_number;
      }
      for (std::size_t l = 0; l < kRepeatedLetters.size(); ++l)
        if (words[l].count >= 2)
          add(*words[l].second, Severity::Warning,
              fill(kW014, {kRepeatedLetters[l], std::to_string(words[l].count)}), "W014");
    }
    if (mcall_cycle)
      add(issue_on_line(mcall_line, Severity::Warning, fill(kW013, {*mcall_cycle}), "W013"));
  }

  // E010 when the target after the jump at `i` is neither a block number nor
  // a label of the program; a GOTOC may miss its target.
  void check_jump_target(const std::vector<Token>& tokens, std::size_t i,
                         const std::unordered_set<std::string>& block_numbers,
                         const std::unordered_set<std::string>& labels) {
    if (i + 1 >= tokens.size()) return;
    const Token& target = tokens[i + 1];
    if (target.kind == TokenKind::Variable || target.kind == TokenKind::Comment) return;
    const std::string upper = ascii::upper(target.text);
    const auto& names = is_block_number_target(upper) ? block_numbers : labels;
    if (names.count(upper) || equals_upper(tokens[i].text, "GOTOC")) return;
    add(target, Severity::Error, fill(kE010, {ascii::upper(tokens[i].text), target.text}), "E010");
  }

  // E006 and E007 on the last line of the program.
  void check_end() {
    if (result_.blocks.empty()) return;
    const std::uint64_t last = result_.blocks.back().line_number;
    if (!program_end_seen_) add(issue_on_line(last, Severity::Error, std::string(kE006), "E006"));
    if (radius_compensation_)
      add(issue_on_line(last, Severity::Error, std::string(kE007), "E007"));
  }

  bool feed_seen_ = false;
  bool spindle_running_ = false;
  bool stopped_by_m5_ = false;
  std::uint64_t m5_line_ = 0;
  bool tool_called_ = false;
  bool coolant_on_ = false;
  bool coolant_warned_ = false;
  bool radius_compensation_ = false;
  bool d_seen_ = false;
  bool rapid_mode_ = false;
  bool g17_plane_ = false;
  bool axis_moved_ = false;
  bool rapid_retract_ = false;
  bool spindle_limit_ = false;
  bool constant_speed_ = false;
  bool program_end_seen_ = false;
  bool block_ends_program_ = false;  // the block being checked holds M2 or M30
  std::array<std::vector<std::uint64_t>, kStructures.size()> open_;
};

}  // namespace

std::vector<ValidationIssue> check_siemens_rules(const ParseResult& result) { return SiemensRules(result).run(); }

}  // namespace tornivex::validator
