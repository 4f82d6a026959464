#include "validator/rules_fanuc.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/ascii.h"
#include "core/texte.h"
#include "parser/bande.h"
#include "parser/fanuc.h"

namespace tornivex::validator {

using ascii::equals_upper;
using texte::clamp_to_u32;
using texte::fill;

namespace {

using parser::ParsedBlock;
using parser::ParseResult;
using parser::Token;
using parser::TokenKind;

constexpr std::string_view kFE01 = "Commentaire ouvert par « ( » et jamais fermé : la commande refusera le bloc";
constexpr std::string_view kFE02 = "Crochets déséquilibrés : {} « [ » pour {} « ] »";
constexpr std::string_view kFE03 = "GOTO {} : aucun bloc N{} dans le programme";
constexpr std::string_view kFE04End = "END{} sans DO{} ouvert avant";
constexpr std::string_view kFE04Do = "DO{} sans END{} : la boucle n'est jamais fermée";
constexpr std::string_view kFE05 = "{}{} : le contour du cycle commence ou finit au bloc N{}, absent du programme";
constexpr std::string_view kFW01 =
    "G96 sans vitesse maxi avant (G50 S… ou G92 S… selon la machine) : la broche accélère quand le diamètre diminue";
constexpr std::string_view kFW02 = "Pas de fin de programme (M30, M02 ou M99 pour un sous-programme)";

// The number carried by the token at `i`, without fraction and clamped to
// 32 bits.
std::optional<std::uint32_t> number_of(const std::vector<Token>& tokens, std::size_t i) {
  const auto value = number_after(tokens, i);
  if (!value) return std::nullopt;
  return clamp_to_u32(*value);
}

// The codes of one block that the rules look for, each G and M code
// normalised once.
struct BlockCodes {
  bool contour_cycle = false;  // G70, G71, G72 or G73
  bool speed_limit = false;    // G50 or G92
  const Token* first_g96 = nullptr;
  bool program_end = false;    // M30, M2 or M99
  bool has_s = false;
  bool has_axis = false;

  explicit BlockCodes(const std::vector<Token>& tokens) {
    for (const Token& t : tokens) {
      if (t.kind == TokenKind::GCode) {
        const std::string code = parser::normalize_code(t.text);
        if (code == "G70" || code == "G71" || code == "G72" || code == "G73") contour_cycle = true;
        if (code == "G50" || code == "G92") speed_limit = true;
        if (code == "G96" && !first_g96) first_g96 = &t;
      } else if (t.kind == TokenKind::MCode) {
        const std::string code = parser::normalize_code(t.text);
        if (code == "M30" || code == "M2" || code == "M99") program_end = true;
      } else if (t.kind == TokenKind::Axis) {
        has_axis = true;
      } else if (is_address(t, "S")) {
        has_s = true;
      }
    }
  }
};

class FanucRules : RuleRun {
 public:
  explicit FanucRules(const ParseResult& result) : RuleRun(result) {}

  std::vector<ValidationIssue> run() {
    collect_block_numbers();
    // Only what the control reads from the tape is examined.
    const auto tape = parser::read_tape(result_, parser::Dialect::Fanuc);
    for (std::size_t i = tape.start; i < tape.end; ++i)
      if (!result_.blocks[i].tokens.empty()) examine(result_.blocks[i]);
    close_open_loops();
    check_program_end();
    return std::move(issues_);
  }

 private:
  struct OpenDo {
    std::uint32_t number;
    const Token* token;
    bool open;
  };

  void collect_block_numbers() {
    block_numbers_.reserve(result_.blocks.size());
    for (const ParsedBlock& block : result_.blocks)
      if (block.block_number) block_numbers_.insert(*block.block_number);
  }

  bool has_block(std::uint32_t n) const { return block_numbers_.count(n) != 0; }

  void examine(const ParsedBlock& block) {
    const BlockCodes codes(block.tokens);
    check_comments(block);
    check_brackets(block);
    check_keywords(block);
    check_cycle_contour(block, codes);
    check_max_speed(codes);
    if (codes.program_end) program_end_seen_ = true;
    if (codes.has_axis) axis_seen_ = true;
  }

  // FE01: a comment never closed on its line.
  void check_comments(const ParsedBlock& block) {
    for (const Token& t : block.tokens)
      if (t.kind == TokenKind::Comment && (t.text.empty() || t.text.back() != ')'))
        add(t, Severity::Error, std::string(kFE01), "FE01");
  }

  // FE02: as many "[" as "]" in the block.
  void check_brackets(const ParsedBlock& block) {
    std::uint64_t open = 0, close = 0;
    const Token* first = nullptr;
    for (const Token& t : block.tokens) {
      const bool is_open = t.text == "[", is_close = t.text == "]";
      if (!is_open && !is_close) continue;
      if (!first) first = &t;
      ++(is_open ? open : close);
    }
    if (open != close)
      add(*first, Severity::Error, fill(kFE02, {std::to_string(open), std::to_string(close)}), "FE02");
  }

  // DO pushes a loop, END closes the newest open loop of its number (FE04
  // when there is none), GOTO needs its block (FE03).
  void check_keywords(const ParsedBlock& block) {
    const auto& tokens = block.tokens;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const Token& t = tokens[i];
      if (t.kind != TokenKind::Keyword) continue;
      const bool is_do = equals_upper(t.text, "DO"), is_end = equals_upper(t.text, "END"),
                 is_goto = equals_upper(t.text, "GOTO");
      if (!is_do && !is_end && !is_goto) continue;
      const auto n = number_of(tokens, i);
      if (!n) continue;
      const std::string number = std::to_string(*n);
      if (is_do) {
        open_by_number_[*n].push_back(loops_.size());
        loops_.push_back({*n, &t, true});
      } else if (is_end) {
        auto found = open_by_number_.find(*n);
        if (found == open_by_number_.end() || found->second.empty()) {
          add(t, Severity::Error, fill(kFE04End, {number, number}), "FE04");
        } else {
          loops_[found->second.back()].open = false;
          found->second.pop_back();
        }
      } else if (!has_block(*n)) {
        add(t, Severity::Error, fill(kFE03, {number, number}), "FE03");
      }
    }
  }

  // FE05: the P and Q of a G70 to G73 block name blocks of the program.
  void check_cycle_contour(const ParsedBlock& block, const BlockCodes& codes) {
    if (!codes.contour_cycle) return;
    const auto& tokens = block.tokens;
    for (std::string_view letter : {"P", "Q"}) {
      for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (!is_address(tokens[i], letter)) continue;
        const auto n = number_of(tokens, i);
        if (n && !has_block(*n)) {
          const std::string number = std::to_string(*n);
          add(tokens[i], Severity::Error, fill(kFE05, {letter, number, number}), "FE05");
        }
        break;
      }
    }
  }

  // FW01: G96 before any G50 S or G92 S, once per program.
  void check_max_speed(const BlockCodes& codes) {
    if (codes.speed_limit && codes.has_s) max_speed_set_ = true;
    if (codes.first_g96 && !max_speed_set_ && !fw01_reported_) {
      add(*codes.first_g96, Severity::Warning, std::string(kFW01), "FW01");
      fw01_reported_ = true;
    }
  }

  // FE04 for each loop left open, oldest first.
  void close_open_loops() {
    for (const OpenDo& loop : loops_) {
      if (!loop.open) continue;
      const std::string number = std::to_string(loop.number);
      add(*loop.token, Severity::Error, fill(kFE04Do, {number, number}), "FE04");
    }
  }

  // FW02: axes moved but no M30, M2 or M99; shown on the last line with tokens.
  void check_program_end() {
    if (!axis_seen_ || program_end_seen_) return;
    for (auto block = result_.blocks.rbegin(); block != result_.blocks.rend(); ++block) {
      if (block->tokens.empty()) continue;
      add(block->tokens.front(), Severity::Warning, std::string(kFW02), "FW02");
      return;
    }
  }

  std::unordered_set<std::uint32_t> block_numbers_;
  // Every DO met, in order; each number's open loops, newest last.
  std::vector<OpenDo> loops_;
  std::unordered_map<std::uint32_t, std::vector<std::size_t>> open_by_number_;
  bool axis_seen_ = false;
  bool program_end_seen_ = false;
  bool max_speed_set_ = false;
  bool fw01_reported_ = false;
};

}  // namespace

std::vector<ValidationIssue> check_fanuc_rules(const ParseResult& result) { return FanucRules(result).run(); }

}  // namespace tornivex::validator
