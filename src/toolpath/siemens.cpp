#include "toolpath/siemens.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "toolpath/valeurs.h"

namespace tornivex::toolpath {

using parser::Token;
using parser::TokenKind;

namespace {

using Tokens = std::vector<Token>;

// Codes are compared with their exact length: "G01" is not "G1".
bool find_code(const Tokens& tokens, TokenKind kind, std::string_view code) {
  for (const auto& t : tokens)
    if (t.kind == kind && equals_ignoring_case(t.text, code)) return true;
  return false;
}

bool find_g_code(const Tokens& tokens, std::string_view code) { return find_code(tokens, TokenKind::GCode, code); }

bool find_m_code(const Tokens& tokens, std::string_view code) { return find_code(tokens, TokenKind::MCode, code); }

bool has_word(const Tokens& tokens, std::string_view word) {
  for (const auto& t : tokens)
    if (equals_ignoring_case(t.text, word)) return true;
  return false;
}

// The number after the first address letter followed by a number; an
// unreadable number ends the search.
std::optional<double> letter_value(const Tokens& tokens, std::string_view letter) {
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const auto& t = tokens[i];
    if ((t.kind == TokenKind::Address || t.kind == TokenKind::Axis) && equals_ignoring_case(t.text, letter) &&
        tokens[i + 1].kind == TokenKind::NumericValue)
      return read_decimal(tokens[i + 1].text);
  }
  return std::nullopt;
}

struct Coordinate {
  enum class Form { Absent, Plain, Incremental, Absolute, Expression };
  Form form = Form::Absent;
  double value = 0;
  std::string expression;  // "X=R1+5"
};

bool ends_expression(const Token& t) {
  return t.kind == TokenKind::GCode || t.kind == TokenKind::MCode || t.kind == TokenKind::Comment ||
         t.kind == TokenKind::Axis;
}

// X10, X=10, X=IC(10), X=AC(10), or an expression left unevaluated. The
// tokenizer gives a letter in front of "=" as an Unknown token.
Coordinate read_siemens_coordinate(const Tokens& tokens, char axis) {
  const char name[] = {axis, '\0'};
  const std::size_t n = tokens.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const auto& t = tokens[i];
    if ((t.kind != TokenKind::Axis && t.kind != TokenKind::Unknown) || !equals_ignoring_case(t.text, name)) continue;
    const auto& next = tokens[i + 1];
    if (next.kind == TokenKind::NumericValue) {
      if (const auto v = read_decimal(next.text)) return {Coordinate::Form::Plain, *v, {}};
      continue;
    }
    if (next.kind != TokenKind::Assignment) continue;
    const std::size_t at = i + 2;  // the value position, just after "="
    if (at < n && tokens[at].kind == TokenKind::NumericValue) {
      const auto v = read_decimal(tokens[at].text);
      if (v && (at + 1 >= n || tokens[at + 1].kind != TokenKind::Operator)) return {Coordinate::Form::Plain, *v, {}};
    }
    if (at + 3 < n && tokens[at + 1].text == "(" && tokens[at + 2].kind == TokenKind::NumericValue &&
        tokens[at + 3].text == ")") {
      if (const auto v = read_decimal(tokens[at + 2].text)) {
        if (equals_ignoring_case(tokens[at].text, "IC")) return {Coordinate::Form::Incremental, *v, {}};
        if (equals_ignoring_case(tokens[at].text, "AC")) return {Coordinate::Form::Absolute, *v, {}};
      }
    }
    std::string expression = ascii_upper(name);
    expression += '=';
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

class SiemensWalker {
 public:
  Toolpath run(const parser::ParseResult& program);

 private:
  struct Block {
    const parser::ParsedBlock& parsed;
    std::uint64_t index;
    bool modal_call = false;
    const char* thread = nullptr;  // the thread code the block holds, if any
  };

  void process(Block& b);
  void motion(const Tokens& tokens);
  void plane_dimensions_feed_type(const Tokens& tokens);
  XFactors diameter_programming(const Tokens& tokens);
  void work_offset(const Tokens& tokens);
  void spindle_coolant_css(const Tokens& tokens);
  void feed_and_speed(const Tokens& tokens);
  void tool_and_offset(const Tokens& tokens);
  void unfollowed_constructs(Block& b);
  void subprogram_call(const Block& b);
  void move(const Block& b, const Coordinate (&c)[3], const XFactors& f);

  void note(const Block& b, std::string raison) {
    out_.non_traces.push_back({b.parsed.line_number, std::move(raison)});
  }

  Toolpath out_;
  ToolState state_;  // position and modal state, as recorded after each block
  std::optional<MotionMode> drawing_motion_;
  DiameterProgramming diameter_ = DiameterProgramming::None;
  std::unordered_map<std::string, std::uint32_t> tool_names_;  // name → position of first appearance
};

Toolpath SiemensWalker::run(const parser::ParseResult& program) {
  const auto& blocks = program.blocks;
  out_.states.reserve(blocks.size());
  out_.state_lines.reserve(blocks.size());
  out_.segments.reserve(blocks.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    Block b{blocks[i], i, false, nullptr};
    if (!b.parsed.tokens.empty()) process(b);
    out_.states.push_back(state_);
    out_.state_lines.push_back(b.parsed.line_number);
  }
  return std::move(out_);
}

void SiemensWalker::process(Block& b) {
  const auto& tokens = b.parsed.tokens;
  motion(tokens);
  plane_dimensions_feed_type(tokens);
  const XFactors factors = diameter_programming(tokens);
  work_offset(tokens);
  spindle_coolant_css(tokens);
  feed_and_speed(tokens);
  tool_and_offset(tokens);
  b.modal_call = has_word(tokens, "MCALL");
  unfollowed_constructs(b);

  const Coordinate coordinates[3] = {read_siemens_coordinate(tokens, 'X'), read_siemens_coordinate(tokens, 'Y'),
                                     read_siemens_coordinate(tokens, 'Z')};
  bool present = false;
  for (const auto& c : coordinates) {
    if (c.form == Coordinate::Form::Expression)
      note(b, fill("Cote calculée {} non évaluée : la position est supposée inchangée", c.expression));
    if (c.form != Coordinate::Form::Absent) present = true;
  }
  // A thread is drawn as a straight line, and so is what follows it.
  if (b.thread) drawing_motion_ = MotionMode::G1;
  if (present && !b.modal_call && drawing_motion_) move(b, coordinates, factors);
}

void SiemensWalker::motion(const Tokens& tokens) {
  static constexpr std::pair<const char*, MotionMode> motions[] = {
      {"G0", MotionMode::G0}, {"G1", MotionMode::G1}, {"G2", MotionMode::G2}, {"G3", MotionMode::G3}};
  for (const auto& [code, mode] : motions) {
    if (find_g_code(tokens, code)) {
      state_.motion_mode = mode;
      drawing_motion_ = mode;
    }
  }
}

void SiemensWalker::plane_dimensions_feed_type(const Tokens& tokens) {
  if (find_g_code(tokens, "G17")) state_.plane = Plane::G17;
  if (find_g_code(tokens, "G18")) state_.plane = Plane::G18;
  if (find_g_code(tokens, "G19")) state_.plane = Plane::G19;
  if (find_g_code(tokens, "G90")) state_.coord_mode = CoordMode::G90;
  if (find_g_code(tokens, "G91")) state_.coord_mode = CoordMode::G91;
  if (find_g_code(tokens, "G94")) state_.feed_mode = FeedMode::G94;
  if (find_g_code(tokens, "G95")) state_.feed_mode = FeedMode::G95;
}

// Until a program states its diameter programming, X is a diameter exactly
// in the turning plane G18.
XFactors SiemensWalker::diameter_programming(const Tokens& tokens) {
  if (has_word(tokens, "DIAMON")) diameter_ = DiameterProgramming::Diamon;
  if (has_word(tokens, "DIAMOF")) diameter_ = DiameterProgramming::Diamof;
  if (has_word(tokens, "DIAM90")) diameter_ = DiameterProgramming::Diam90;
  switch (diameter_) {
    case DiameterProgramming::Diam90:
      state_.diameter_mode = true;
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
  state_.diameter_mode = state_.plane == Plane::G18;
  return state_.diameter_mode ? XFactors{0.5, 0.5, 0.5} : XFactors{1.0, 1.0, 1.0};
}

void SiemensWalker::work_offset(const Tokens& tokens) {
  for (const char* code : {"G54", "G55", "G56", "G57"})
    if (find_g_code(tokens, code)) state_.active_wcs = code;
}

void SiemensWalker::spindle_coolant_css(const Tokens& tokens) {
  if (find_m_code(tokens, "M3")) state_.spindle = Spindle::M3;
  if (find_m_code(tokens, "M4")) state_.spindle = Spindle::M4;
  if (find_m_code(tokens, "M5")) state_.spindle = Spindle::M5;
  if (find_m_code(tokens, "M8")) state_.coolant = true;
  if (find_m_code(tokens, "M9")) state_.coolant = false;
  if (find_g_code(tokens, "G96")) state_.css = true;
  if (find_g_code(tokens, "G97")) state_.css = false;
}

// A dwell's F or S is a time.
void SiemensWalker::feed_and_speed(const Tokens& tokens) {
  if (find_g_code(tokens, "G4")) return;
  if (const auto f = letter_value(tokens, "F")) state_.feed = *f;
  if (const auto s = letter_value(tokens, "S")) state_.speed = *s;
}

// T5 selects a tool by number; T="NAME" by name, numbered 1000 on in the
// order names first appear.
void SiemensWalker::tool_and_offset(const Tokens& tokens) {
  if (const auto t = letter_value(tokens, "T")) {
    state_.tool = clamp_to_u32(*t);
    state_.tool_name.reset();
  } else {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      if (tokens[i].kind == TokenKind::Comment || !equals_ignoring_case(tokens[i].text, "T")) continue;
      if (i + 2 < tokens.size() && tokens[i + 1].kind == TokenKind::Assignment &&
          tokens[i + 2].kind == TokenKind::StringLiteral) {
        std::string_view literal = tokens[i + 2].text;
        const auto first = literal.find_first_not_of('"');
        literal = first == std::string_view::npos ? std::string_view() : literal.substr(first, literal.find_last_not_of('"') + 1 - first);
        std::string name(literal);
        const auto position =
            tool_names_.try_emplace(name, static_cast<std::uint32_t>(std::min<std::size_t>(tool_names_.size(), 4294966295u)))
                .first->second;
        state_.tool = 1000 + position;
        state_.tool_name = std::move(name);
      }
      break;
    }
  }
  if (const auto d = letter_value(tokens, "D")) state_.d_offset = clamp_to_u32(*d);
}

void SiemensWalker::unfollowed_constructs(Block& b) {
  const auto& tokens = b.parsed.tokens;
  for (const auto& t : tokens) {
    if (t.kind != TokenKind::Cycle) continue;
    const auto cycle = ascii_upper(t.text);
    note(b, b.modal_call
                ? fill("Appel modal MCALL {} : le cycle se répète à chaque position, il n'est pas dessiné", cycle)
                : fill("Cycle {} : son parcours n'est pas calculé, il n'est pas dessiné", cycle));
    break;
  }
  for (const auto& t : tokens) {
    if (t.kind != TokenKind::Keyword) continue;
    const auto word = ascii_upper(t.text);
    if (word == "TRANS" || word == "ATRANS" || word == "ROT" || word == "AROT" || word == "SCALE" ||
        word == "ASCALE" || word == "MIRROR" || word == "AMIRROR") {
      note(b, fill("Décalage de repère {} non appliqué : la suite du tracé peut être décalée", word));
      break;
    }
  }
  for (const char* code : {"G41", "G42"})
    if (find_g_code(tokens, code))
      note(b, fill("Correction de rayon {} : le tracé suit le contour programmé, pas le centre de l'outil", code));
  for (const auto& t : tokens) {
    if (t.text.size() > 4) continue;
    const auto word = ascii_upper(t.text);
    if (word == "CHF" || word == "CHR" || word == "RND" || word == "RNDM") {
      note(b, fill("{}= : chanfrein ou arrondi non dessiné (angle vif tracé)", word));
      break;
    }
  }
  for (const char* code : {"G33", "G34", "G35", "G331", "G332"}) {
    if (find_g_code(tokens, code)) {
      b.thread = code;
      note(b, fill("Filetage {} : dessiné comme une simple ligne", code));
      break;
    }
  }
  subprogram_call(b);
}

// L100 alone, a bare name alone, or CALL / PCALL followed by the name.
void SiemensWalker::subprogram_call(const Block& b) {
  const auto& tokens = b.parsed.tokens;
  const auto significant = parser::significant_tokens(tokens);
  std::optional<std::string> name;
  if (significant.size() == 2 && significant[0]->kind == TokenKind::Address &&
      equals_ignoring_case(significant[0]->text, "L") && significant[1]->kind == TokenKind::NumericValue) {
    name = "L" + significant[1]->text;
  } else if (significant.size() == 1 && significant[0]->kind == TokenKind::Unknown &&
             significant[0]->text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") ==
                 std::string::npos) {
    name = significant[0]->text;
  } else {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      if (equals_ignoring_case(tokens[i].text, "CALL") || equals_ignoring_case(tokens[i].text, "PCALL")) {
        name = i + 1 < tokens.size() ? tokens[i + 1].text : std::string();
        break;
      }
    }
  }
  if (name) note(b, fill("Sous-programme {} non suivi : ses déplacements ne sont pas dessinés", *name));
}

void SiemensWalker::move(const Block& b, const Coordinate (&c)[3], const XFactors& f) {
  const auto& tokens = b.parsed.tokens;
  const bool incremental = state_.coord_mode == CoordMode::G91;
  const Point start{state_.x, state_.y, state_.z};
  Point end = start;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    const bool is_x = axis == 0;
    const double current = start[axis];
    const double v = c[axis].value;
    switch (c[axis].form) {
      case Coordinate::Form::Plain:
        end[axis] = (is_x ? f.plain * v : v) + (incremental ? current : 0.0);
        break;
      case Coordinate::Form::Incremental:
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

  MotionMode motion = b.thread ? MotionMode::G1 : *drawing_motion_;
  std::optional<Point> center;
  if (motion == MotionMode::G2 || motion == MotionMode::G3) {
    if (has_word(tokens, "CR")) {
      note(b, "Arc par rayon (CR=) : le centre n'est pas calculé, l'arc est tracé en corde");
      motion = MotionMode::G1;
    } else {
      // I, J and K always run from the start point; I is a radius.
      const double i = letter_value(tokens, "I").value_or(0.0);
      const double j = letter_value(tokens, "J").value_or(0.0);
      const double k = letter_value(tokens, "K").value_or(0.0);
      switch (state_.plane) {
        case Plane::G17: center = Point{start[0] + i, start[1] + j, start[2] + k}; break;
        case Plane::G18: center = Point{start[0] + i, start[1], start[2] + k}; break;
        case Plane::G19: center = Point{start[0], start[1] + j, start[2] + k}; break;
      }
    }
  }
  out_.segments.push_back(
      {b.index, b.parsed.line_number, start, end, motion, state_.feed, state_.tool, center, state_.tool_name});
  state_.x = end[0];
  state_.y = end[1];
  state_.z = end[2];
}

}  // namespace

Toolpath compute_toolpath_siemens(const parser::ParseResult& program) { return SiemensWalker().run(program); }

}  // namespace tornivex::toolpath
