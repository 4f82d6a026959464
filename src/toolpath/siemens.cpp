/*
 * Walks the blocks of a parsed program in order, carrying one modal state from block to block and
 * turning coordinates into segments. Each block that runs is first indexed in a single pass; the
 * steps of process then read that index, modes first, because the scaling of X depends on the
 * plane, on G90/G91 and on the diameter words. Constructs that can't be followed leave a note
 * instead of a segment or beside a simplified one. A state is recorded for each block, run or not,
 * so states and state_lines keep the same indices as the program's blocks.
 */
#include "toolpath/siemens.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/ascii.h"
#include "core/texte.h"
#include "parser/siemens_840d.h"
#include "toolpath/codes.h"
#include "toolpath/sequence.h"

namespace tornivex::toolpath {

using parser::Token;
using parser::TokenKind;
using ascii::equals_upper;
using texte::clamp_to_u32;
using texte::fill;
using texte::read_decimal;

namespace {

using Tokens = std::vector<Token>;

// The words a block is searched for, whatever their case and token kind
// (a frame counts only as a keyword).
enum class Word { Cr, Mcall, Diamon, Diamof, Diam90, Frame, Chamfer, Call, Supa, Angle };

// Spellings the walker treats alike share one Word. The longest entry has seven letters, and the
// constructor of BlockIndex skips longer tokens on that ground, so a longer word added here needs
// that limit raised too.
constexpr std::pair<std::string_view, Word> kWords[] = {
    {"CR", Word::Cr},         {"MCALL", Word::Mcall}, {"DIAMON", Word::Diamon}, {"DIAMOF", Word::Diamof},
    {"DIAM90", Word::Diam90}, {"TRANS", Word::Frame}, {"ATRANS", Word::Frame},  {"ROT", Word::Frame},
    {"AROT", Word::Frame},    {"SCALE", Word::Frame}, {"ASCALE", Word::Frame},  {"MIRROR", Word::Frame},
    {"AMIRROR", Word::Frame}, {"CHF", Word::Chamfer}, {"CHR", Word::Chamfer},   {"RND", Word::Chamfer},
    {"RNDM", Word::Chamfer},  {"CALL", Word::Call},   {"PCALL", Word::Call},    {"SUPA", Word::Supa},
    {"ANG", Word::Angle},
};

// What the steps ask of one block, gathered in one pass over its tokens so
// that every lookup afterwards takes constant time.
struct BlockIndex {
  CodeSet g;  // G codes by number, as the control reads them: "G04" is G4
  CodeSet m;
  int letter[26];  // first address letter followed by a number, -1 when none
  bool diamon = false, diamof = false, diam90 = false;
  bool mcall = false;
  bool cr = false;
  bool supa = false;
  bool angle = false;  // ANG=, a contour element given by its angle
  // These pointers lead into the block's token vector, so an index is valid only as long as that
  // vector stays alive and unchanged.
  const Token* cycle = nullptr;    // first cycle
  const Token* frame = nullptr;    // first frame keyword
  const Token* chamfer = nullptr;  // first CHF, CHR, RND or RNDM
  int call = -1;                   // first CALL or PCALL
  int tool = -1;                   // first T that is not a comment

  explicit BlockIndex(const Tokens& tokens);
};

// Fills the index in token order, and the tests for an empty slot make the first occurrence win
// for letters, cycle, frame, chamfer, call and tool. For X10 Z5, letter['X' - 'A'] is 0 and
// letter['Z' - 'A'] is 2, the positions of the letters and not of their numbers.
BlockIndex::BlockIndex(const Tokens& tokens) {
  std::fill(std::begin(letter), std::end(letter), -1);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const auto& t = tokens[i];
    const std::string_view text = t.text;
    if (t.kind == TokenKind::GCode || t.kind == TokenKind::MCode) {
      (t.kind == TokenKind::GCode ? g : m).add(parser::code_digits(text));
      continue;
    }
    if (t.kind == TokenKind::Cycle && !cycle) cycle = &t;
    if (text.size() == 1) {
      const int l = letter_index(text[0]);
      // A letter counts only with a number right behind it, which lets letter_value read the next
      // token without a bounds check. The X of X=10 is therefore not indexed here;
      // read_siemens_coordinate finds that form itself.
      if ((t.kind == TokenKind::Address || t.kind == TokenKind::Axis) && l >= 0 && letter[l] < 0 &&
          i + 1 < tokens.size() && tokens[i + 1].kind == TokenKind::NumericValue)
        letter[l] = static_cast<int>(i);
      // Recorded even without a number behind it, since tool_name needs the position of the T in
      // T="NAME".
      if (l == 'T' - 'A' && t.kind != TokenKind::Comment && tool < 0) tool = static_cast<int>(i);
      continue;
    }
    // Spares long tokens the scan of the table.
    if (text.size() > 7) continue;
    for (const auto& [word, which] : kWords) {
      if (!equals_upper(text, word)) continue;
      switch (which) {
        case Word::Cr:
          cr = true;
          break;
        case Word::Mcall:
          mcall = true;
          break;
        case Word::Diamon:
          diamon = true;
          break;
        case Word::Diamof:
          diamof = true;
          break;
        case Word::Diam90:
          diam90 = true;
          break;
        case Word::Frame:
          if (t.kind == TokenKind::Keyword && !frame) frame = &t;
          break;
        case Word::Chamfer:
          if (!chamfer) chamfer = &t;
          break;
        case Word::Call:
          if (call < 0) call = static_cast<int>(i);
          break;
        case Word::Supa:
          supa = true;
          break;
        case Word::Angle:
          angle = true;
          break;
      }
      // Table entries are distinct, so the first match is the only one. The breaks above leave
      // just the switch; this one ends the scan.
      break;
    }
  }
}

// The name of T="NAME" when the block's first T reads so, without its quotes.
std::optional<std::string_view> tool_name(const Tokens& tokens, int t) {
  // With t at -1 the cast wraps to a huge value, but the test of t < 0 comes first and keeps it
  // from being used.
  const auto i = static_cast<std::size_t>(t);
  if (t < 0 || i + 2 >= tokens.size() || tokens[i + 1].kind != TokenKind::Assignment ||
      tokens[i + 2].kind != TokenKind::StringLiteral)
    return std::nullopt;
  const std::string_view literal = tokens[i + 2].text;
  // For "DRILL" with its quotes, first is 1 and the last other character is at 5, so the length is
  // 5 + 1 - 1 = 5. A literal made only of quotes gives an empty name, which still counts as a
  // name. The view leads into the token's text.
  const auto first = literal.find_first_not_of('"');
  if (first == std::string_view::npos) return std::string_view();
  return literal.substr(first, literal.find_last_not_of('"') + 1 - first);
}

// The number after the first address letter followed by a number; an
// unreadable number gives none.
std::optional<double> letter_value(const Tokens& tokens, const BlockIndex& index, char letter) {
  // The letter must be a capital A to Z, as it is used directly as an array position.
  const int at = index.letter[letter - 'A'];
  if (at < 0) return std::nullopt;
  return read_decimal(tokens[static_cast<std::size_t>(at) + 1].text);
}

// How one axis is written in a block. The value is the number as written, before any diameter
// scaling, and means something only for Plain, Incremental and Absolute; expression is filled only
// for Expression.
struct Coordinate {
  enum class Form { Absent, Plain, Incremental, Absolute, Expression };
  Form form = Form::Absent;
  double value = 0;
  std::string expression;  // "X=R1+5"
};

// Marks where the text of a computed coordinate stops. Without the Axis case, X=R1+5 Z20 would
// carry the Z into the expression reported for X.
bool ends_expression(const Token& t) {
  return t.kind == TokenKind::GCode || t.kind == TokenKind::MCode || t.kind == TokenKind::Comment ||
         t.kind == TokenKind::Axis;
}

// X10, X=10, X=IC(10), X=AC(10), or an expression left unevaluated. The
// tokenizer gives a letter in front of "=" as an Unknown token.
Coordinate read_siemens_coordinate(const Tokens& tokens, char axis) {
  // The first usable occurrence of the axis decides the result. A letter followed by neither a
  // readable number nor "=" is passed over and the search goes on; once "=" is met, the function
  // returns from there in one form or another. The axis must be given as a capital.
  const std::size_t n = tokens.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const auto& t = tokens[i];
    if ((t.kind != TokenKind::Axis && t.kind != TokenKind::Unknown) || t.text.size() != 1 ||
        ascii::upper(static_cast<unsigned char>(t.text[0])) != axis)
      continue;
    const auto& next = tokens[i + 1];
    if (next.kind == TokenKind::NumericValue) {
      if (const auto v = read_decimal(next.text)) return {Coordinate::Form::Plain, *v, {}};
      continue;
    }
    if (next.kind != TokenKind::Assignment) continue;
    const std::size_t at = i + 2;  // the value position, just after "="
    if (at < n && tokens[at].kind == TokenKind::NumericValue) {
      const auto v = read_decimal(tokens[at].text);
      // A number followed by an operator is only the start of a computation: X=10+5 must not be
      // read as X10, so it falls through and is returned as the expression "X=10+5".
      if (v && (at + 1 >= n || tokens[at + 1].kind != TokenKind::Operator)) return {Coordinate::Form::Plain, *v, {}};
    }
    // The value must span four tokens: name, "(", number, ")". A name other than IC or AC, or a
    // computed argument as in IC(R1), ends up as an expression.
    if (at + 3 < n && is_char(tokens[at + 1].text, '(') && tokens[at + 2].kind == TokenKind::NumericValue &&
        is_char(tokens[at + 3].text, ')')) {
      if (const auto v = read_decimal(tokens[at + 2].text)) {
        if (equals_upper(tokens[at].text, "IC")) return {Coordinate::Form::Incremental, *v, {}};
        if (equals_upper(tokens[at].text, "AC")) return {Coordinate::Form::Absolute, *v, {}};
      }
    }
    // The braces build a two-character string. With parentheses, the letter would be taken as a
    // count, and 'X' would give 88 equal signs.
    std::string expression{axis, '='};
    for (std::size_t j = at; j < n && !ends_expression(tokens[j]); ++j) expression += tokens[j].text;
    return {Coordinate::Form::Expression, 0, std::move(expression)};
  }
  return {};
}

enum class DiameterProgramming { None, Diamon, Diamof, Diam90 };

// What a programmed X is multiplied by before it becomes a radius-side value.
struct XFactors {
  double plain;
  double incremental;  // X=IC(…)
  double absolute;     // X=AC(…)
};

// Serves one program only: run moves the result out, and the modal state, diameter mode and tool
// names are not reset afterwards.
class SiemensWalker {
 public:
  Toolpath run(const parser::ParseResult& program);

 private:
  // Lives for one turn of the loop in run. It refers to the parsed block, and words points into
  // that block's tokens. The thread field starts empty and is set by unfollowed_constructs for the
  // later steps.
  struct Block {
    const parser::ParsedBlock& parsed;
    std::uint64_t index;
    BlockIndex words;
    std::string_view thread;  // the thread code the block holds, if any
  };

  void process(Block& b);
  void motion(const BlockIndex& w);
  void plane_dimensions_feed_type(const BlockIndex& w);
  XFactors diameter_programming(const BlockIndex& w);
  void work_offset(const BlockIndex& w);
  void spindle_coolant_css(const BlockIndex& w);
  void feed_and_speed(const Block& b);
  void tool_and_offset(const Block& b);
  void unfollowed_constructs(Block& b);
  void subprogram_call(const Block& b);
  static std::string_view machine_coordinates(const BlockIndex& w);
  Point end_point(const Coordinate (&c)[3], const XFactors& f) const;
  void move(const Block& b, const Point& end);

  void note(const Block& b, std::string raison) {
    out_.non_traces.push_back({b.parsed.line_number, std::move(raison)});
  }

  Toolpath out_;
  ToolState state_;  // position and modal state, as recorded after each block
  // The motion segments are drawn with, empty until the first G0 to G3 or thread code. It parts
  // from state_.motion_mode after a thread: this one becomes G1, while the recorded mode stays
  // what the last G0 to G3 set.
  std::optional<MotionMode> drawing_motion_;
  DiameterProgramming diameter_ = DiameterProgramming::None;
  std::unordered_map<std::string, std::uint32_t> tool_names_;  // name → position of first appearance
};

Toolpath SiemensWalker::run(const parser::ParseResult& program) {
  const auto& blocks = program.blocks;
  out_.states.reserve(blocks.size());
  out_.state_lines.reserve(blocks.size());
  out_.segments.reserve(blocks.size());
  Sequence sequence(program, parser::Dialect::Siemens840d);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const auto& parsed = blocks[i];
    // Asked for each index, including blocks that don't run, because the note about text after the
    // tape end is issued when the mark itself is asked about.
    if (sequence.runs(i, out_.non_traces)) {
      Block b{parsed, i, BlockIndex(parsed.tokens), {}};
      process(b);
      // Comes after process, so a move written in the same block as M30 or M2 is still drawn.
      if (b.words.m.holds("M30") || b.words.m.holds("M2")) sequence.end_program(i, out_.non_traces);
    }
    // Pushed outside the condition: a skipped block repeats the previous state, which keeps
    // states[i] matched to blocks[i].
    out_.states.push_back(state_);
    out_.state_lines.push_back(parsed.line_number);
  }
  // A member is not moved implicitly on return; without std::move the whole path would be copied.
  return std::move(out_);
}

void SiemensWalker::process(Block& b) {
  const auto& tokens = b.parsed.tokens;
  // The order of these steps matters. Motion, plane and G90/G91 take effect in the block that
  // holds them, diameter_programming reads the plane and coordinate mode just set, and
  // unfollowed_constructs must set the thread before it is tested below.
  motion(b.words);
  plane_dimensions_feed_type(b.words);
  const XFactors factors = diameter_programming(b.words);
  work_offset(b.words);
  spindle_coolant_css(b.words);
  feed_and_speed(b);
  tool_and_offset(b);
  unfollowed_constructs(b);

  const Coordinate coordinates[3] = {read_siemens_coordinate(tokens, 'X'), read_siemens_coordinate(tokens, 'Y'),
                                     read_siemens_coordinate(tokens, 'Z')};
  bool present = false;
  // An expression counts as present, so in X=R1+5 Z20 the Z move is still drawn while X keeps its
  // old value.
  for (const auto& c : coordinates) {
    if (c.form == Coordinate::Form::Expression)
      note(b, fill("Cote calculée {} non évaluée : la position est supposée inchangée", {c.expression}));
    if (c.form != Coordinate::Form::Absent) present = true;
  }
  // A thread is drawn as a straight line, and so is what follows it.
  if (!b.thread.empty()) drawing_motion_ = MotionMode::G1;
  if (b.words.angle)
    note(b, fill("Déplacement donné par un angle ({}) : non dessiné, la position ne prend que les cotes écrites",
                 {"ANG="}));
  // Without a coordinate there is no move; the modal changes made above stay.
  if (!present) return;
  if (const auto machine = machine_coordinates(b.words); !machine.empty()) {
    note(b, fill("Déplacement en coordonnées machine {} : non dessiné, la position qui suit est supposée inchangée",
                 {machine}));
    return;
  }
  // Coordinates in an MCALL block, or before any motion code is known, change neither the drawing
  // nor the position. This test also guarantees move a motion to dereference.
  if (b.words.mcall || !drawing_motion_) return;
  const Point end = end_point(coordinates, factors);
  // Not drawn, but the written coordinates still become the position.
  if (b.words.angle) {
    state_.x = end[0];
    state_.y = end[1];
    state_.z = end[2];
    return;
  }
  move(b, end);
}

// The code that makes the block's coordinates machine coordinates (G53, G153
// or SUPA), or nothing.
std::string_view SiemensWalker::machine_coordinates(const BlockIndex& w) {
  // The order only decides which code the note names when a block holds several.
  if (w.g.holds("G53")) return "G53";
  if (w.g.holds("G153")) return "G153";
  if (w.supa) return "SUPA";
  return {};
}

// The table is scanned to its end, so with two motion codes in one block the later one in the
// table wins, whatever their order in the text: G1 G0 gives G1. Both motions are set together,
// which also ends the G1 left by a thread.
void SiemensWalker::motion(const BlockIndex& w) {
  static constexpr std::pair<Code, MotionMode> motions[] = {{Code("G0"), MotionMode::G0},
                                                            {Code("G1"), MotionMode::G1},
                                                            {Code("G2"), MotionMode::G2},
                                                            {Code("G3"), MotionMode::G3}};
  for (const auto& [code, mode] : motions) {
    if (w.g.holds(code)) {
      state_.motion_mode = mode;
      drawing_motion_ = mode;
    }
  }
}

// As in motion, the last test that matches wins within each group. A block without these codes
// leaves the modes as they were.
void SiemensWalker::plane_dimensions_feed_type(const BlockIndex& w) {
  if (w.g.holds("G17")) state_.plane = Plane::G17;
  if (w.g.holds("G18")) state_.plane = Plane::G18;
  if (w.g.holds("G19")) state_.plane = Plane::G19;
  if (w.g.holds("G90")) state_.coord_mode = CoordMode::G90;
  if (w.g.holds("G91")) state_.coord_mode = CoordMode::G91;
  if (w.g.holds("G94")) state_.feed_mode = FeedMode::G94;
  if (w.g.holds("G95")) state_.feed_mode = FeedMode::G95;
}

// Until a program states its diameter programming, X is a diameter exactly
// in the turning plane G18.
XFactors SiemensWalker::diameter_programming(const BlockIndex& w) {
  if (w.diamon) diameter_ = DiameterProgramming::Diamon;
  if (w.diamof) diameter_ = DiameterProgramming::Diamof;
  if (w.diam90) diameter_ = DiameterProgramming::Diam90;
  switch (diameter_) {
    case DiameterProgramming::Diam90:
      state_.diameter_mode = true;
      // DIAM90 ties plain X to the mode: X40 goes to 20 under G90 but moves by 40 under G91. IC
      // and AC ignore the mode, hence their fixed 1.0 and 0.5.
      return {state_.coord_mode == CoordMode::G91 ? 1.0 : 0.5, 1.0, 0.5};
    case DiameterProgramming::Diamon:
      state_.diameter_mode = true;
      return {0.5, 0.5, 0.5};
    case DiameterProgramming::Diamof:
      state_.diameter_mode = false;
      return {1.0, 1.0, 1.0};
    case DiameterProgramming::None:
      break;
  }
  // Worked out anew at each block, so without a diameter word X40 means 20 under G18 and 40 again
  // once G17 is active.
  state_.diameter_mode = state_.plane == Plane::G18;
  return state_.diameter_mode ? XFactors{0.5, 0.5, 0.5} : XFactors{1.0, 1.0, 1.0};
}

// Only the name of the offset is recorded; no coordinate is shifted by it.
void SiemensWalker::work_offset(const BlockIndex& w) {
  static constexpr Code offsets[] = {"G54", "G55", "G56", "G57"};
  for (const auto& code : offsets)
    if (w.g.holds(code)) state_.active_wcs = code.text;
}

// Within each pair or group the later test wins, so a block with both M3 and M5 leaves the spindle
// stopped.
void SiemensWalker::spindle_coolant_css(const BlockIndex& w) {
  if (w.m.holds("M3")) state_.spindle = Spindle::M3;
  if (w.m.holds("M4")) state_.spindle = Spindle::M4;
  if (w.m.holds("M5")) state_.spindle = Spindle::M5;
  if (w.m.holds("M8")) state_.coolant = true;
  if (w.m.holds("M9")) state_.coolant = false;
  if (w.g.holds("G96")) state_.css = true;
  if (w.g.holds("G97")) state_.css = false;
}

// A dwell's F or S is a time.
void SiemensWalker::feed_and_speed(const Block& b) {
  // After F0.2, a block G4 F2 must leave the feed at 0.2.
  if (b.words.g.holds("G4")) return;
  const auto& tokens = b.parsed.tokens;
  if (const auto f = letter_value(tokens, b.words, 'F')) state_.feed = *f;
  if (const auto s = letter_value(tokens, b.words, 'S')) state_.speed = *s;
}

// T5 selects a tool by number; T="NAME" by name, numbered 1000 on in the
// order names first appear.
void SiemensWalker::tool_and_offset(const Block& b) {
  const auto& tokens = b.parsed.tokens;
  // A number takes precedence over a name, and the fraction is dropped. The name is cleared so
  // that later segments don't carry that of the previous tool.
  if (const auto t = letter_value(tokens, b.words, 'T')) {
    state_.tool = clamp_to_u32(*t);
    state_.tool_name.reset();
  } else if (const auto name = tool_name(tokens, b.words.tool)) {
    // Numbers stay within 32 bits however many names a program holds.
    const auto next = static_cast<std::uint32_t>(std::min<std::size_t>(tool_names_.size(), 4294967295u - 1000));
    // An insertion of a known name changes nothing and returns its first number, so the names A,
    // B, A in turn give tools 1000, 1001, 1000.
    state_.tool = 1000 + tool_names_.try_emplace(std::string(*name), next).first->second;
    state_.tool_name = std::string(*name);
  }
  if (const auto d = letter_value(tokens, b.words, 'D')) state_.d_offset = clamp_to_u32(*d);
}

// Adds a note for each construct found, and also stores the thread code in the block, which
// process and move read to draw the thread as a line. It therefore has to run before them.
void SiemensWalker::unfollowed_constructs(Block& b) {
  const auto& w = b.words;
  if (w.cycle) {
    const auto cycle = ascii::upper(w.cycle->text);
    // MCALL without a cycle in the same block gives no note here.
    note(b, w.mcall ? fill("Appel modal MCALL {} : le cycle se répète à chaque position, il n'est pas dessiné", {cycle})
                    : fill("Cycle {} : son parcours n'est pas calculé, il n'est pas dessiné", {cycle}));
  }
  if (w.frame)
    note(b, fill("Décalage de repère {} non appliqué : la suite du tracé peut être décalée",
                 {ascii::upper(w.frame->text)}));
  static constexpr Code compensations[] = {"G41", "G42"};
  for (const auto& code : compensations)
    if (w.g.holds(code))
      note(b,
           fill("Correction de rayon {} : le tracé suit le contour programmé, pas le centre de l'outil", {code.text}));
  if (w.chamfer)
    note(b, fill("{}= : chanfrein ou arrondi non dessiné (angle vif tracé)", {ascii::upper(w.chamfer->text)}));
  // The first code found in this order is kept, so a block has at most one thread and one thread
  // note.
  static constexpr Code threads[] = {"G33", "G34", "G35", "G331", "G332"};
  for (const auto& code : threads) {
    if (w.g.holds(code)) {
      b.thread = code.text;
      note(b, fill("Filetage {} : dessiné comme une simple ligne", {code.text}));
      break;
    }
  }
  subprogram_call(b);
}

// L100 alone, a bare name alone, or CALL / PCALL followed by the name.
void SiemensWalker::subprogram_call(const Block& b) {
  // The three forms are tried in turn and at most one note results. The bare name must be a single
  // Unknown token made only of letters, digits and underscores, so that other unrecognised text
  // isn't reported as a call.
  const auto& tokens = b.parsed.tokens;
  const auto significant = parser::significant_tokens(tokens);
  std::optional<std::string> name;
  if (significant.size() == 2 && significant[0]->kind == TokenKind::Address &&
      equals_upper(significant[0]->text, "L") && significant[1]->kind == TokenKind::NumericValue) {
    name = "L" + significant[1]->text;
  } else if (significant.size() == 1 && significant[0]->kind == TokenKind::Unknown &&
             significant[0]->text.find_first_not_of(
                 "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos) {
    name = significant[0]->text;
  } else if (b.words.call >= 0) {
    const auto i = static_cast<std::size_t>(b.words.call);
    // A CALL that ends the block is still reported, with an empty name.
    name = i + 1 < tokens.size() ? tokens[i + 1].text : std::string();
  }
  if (name) note(b, fill("Sous-programme {} non suivi : ses déplacements ne sont pas dessinés", {*name}));
}

// Where the block's coordinates lead from the current position.
Point SiemensWalker::end_point(const Coordinate (&c)[3], const XFactors& f) const {
  const bool incremental = state_.coord_mode == CoordMode::G91;
  const Point start{state_.x, state_.y, state_.z};
  // Starting from the current position makes axes that are absent or computed keep their value.
  Point end = start;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    const bool is_x = axis == 0;
    const double current = start[axis];
    const double v = c[axis].value;
    switch (c[axis].form) {
      case Coordinate::Form::Plain:
        // From X 10 with a factor of 0.5, X4 ends at 2 under G90 and at 10 + 2 = 12 under G91. The
        // factor applies to the written number only, as the current position is already a radius.
        end[axis] = (is_x ? f.plain * v : v) + (incremental ? current : 0.0);
        break;
      case Coordinate::Form::Incremental:
        // Relative whatever the mode: from Z-5, Z=IC(-2) ends at -7 even under G90. The absolute
        // case below ignores G91 in the same way.
        end[axis] = (is_x ? f.incremental * v : v) + current;
        break;
      case Coordinate::Form::Absolute:
        end[axis] = is_x ? f.absolute * v : v;
        break;
      case Coordinate::Form::Absent:
      case Coordinate::Form::Expression:
        break;
    }
  }
  return end;
}

void SiemensWalker::move(const Block& b, const Point& end) {
  const auto& tokens = b.parsed.tokens;
  const Point start{state_.x, state_.y, state_.z};
  // Dereferencing is valid because process returns before calling move when no motion is known.
  MotionMode motion = b.thread.empty() ? *drawing_motion_ : MotionMode::G1;
  std::optional<Point> center;
  if (motion == MotionMode::G2 || motion == MotionMode::G3) {
    if (b.words.cr) {
      note(b, "Arc par rayon (CR=) : le centre n'est pas calculé, l'arc est tracé en corde");
      motion = MotionMode::G1;
    } else {
      // I, J and K always run from the start point; I is a radius.
      const double i = letter_value(tokens, b.words, 'I').value_or(0.0);
      // A letter left out counts as 0, as does an unreadable number.
      const double j = letter_value(tokens, b.words, 'J').value_or(0.0);
      const double k = letter_value(tokens, b.words, 'K').value_or(0.0);
      // The plane decides which offsets count. Under G18, from X 20 Z 0, I5 K-3 puts the centre at
      // X 25 Z -3, and a J is ignored.
      switch (state_.plane) {
        case Plane::G17:
          center = Point{start[0] + i, start[1] + j, start[2] + k};
          break;
        case Plane::G18:
          center = Point{start[0] + i, start[1], start[2] + k};
          break;
        case Plane::G19:
          center = Point{start[0], start[1] + j, start[2] + k};
          break;
      }
    }
  }
  out_.segments.push_back(
      {b.index, b.parsed.line_number, start, end, motion, state_.feed, state_.tool, center, state_.tool_name});
  // Updated after the segment is stored, so the next one starts exactly where this one ends.
  state_.x = end[0];
  state_.y = end[1];
  state_.z = end[2];
}

}  // namespace

// A new walker for each call, so nothing carries over from one program to the next.
Toolpath compute_toolpath_siemens(const parser::ParseResult& program) { return SiemensWalker().run(program); }

}  // namespace tornivex::toolpath
