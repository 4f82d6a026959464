/*
 * Turns a parsed Fanuc lathe program into drawn segments, one modal state per block and notes for
 * what is not drawn. The walker visits the blocks in order, and those that the sequence lets run
 * have their G codes, M codes and address words gathered once, then go through a chain of
 * handlers. The handlers share the modal members and the current position, x as a radius. A
 * handler that takes over a block marks it handled, which keeps its axis words from being drawn as
 * a move. The order of the chain matters, since later handlers read what earlier ones set.
 */
#include "toolpath/fanuc.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/ascii.h"
#include "core/texte.h"
#include "parser/fanuc.h"
#include "toolpath/codes.h"
#include "toolpath/sequence.h"

namespace tornivex::toolpath {

using parser::CodeSystem;
using parser::Token;
using parser::TokenKind;
using ascii::equals_upper;
using texte::clamp_to_u32;
using texte::fill;
using texte::read_decimal;

namespace {

// The codes whose meaning depends on the G-code system.
struct SystemCodes {
  // Filled by position in codes_of, so the order of these fields must match the lists there.
  Code turning;
  Code threading;
  Code facing;
  Code origin;
  Code per_minute;
  Code per_revolution;
  bool has_incremental;  // G90 / G91 select absolute or incremental X and Z
};

// The same number changes meaning with the system: G92 is the threading cycle in A but sets the
// origin in B and C, and G94 is facing in A but feed per minute in the others. System A leaves the
// switch and takes the last return.
SystemCodes codes_of(CodeSystem system) {
  switch (system) {
    case CodeSystem::B:
      return {"G77", "G78", "G79", "G92", "G94", "G95", true};
    case CodeSystem::C:
      return {"G77", "G78", "G79", "G92", "G94", "G95", true};
    case CodeSystem::A:
      break;
  }
  return {"G90", "G92", "G94", "G50", "G98", "G99", false};
}

// The block's G or M codes, compared after normalisation ("G01" is G1).
CodeSet codes_of_kind(const std::vector<Token>& tokens, TokenKind kind) {
  CodeSet codes;
  for (const auto& t : tokens)
    if (t.kind == kind) {
      // The set keeps what follows the letter, so "G01" normalised to "G1" goes in as "1". Each
      // set holds a single kind, so G and M codes cannot mix.
      const auto code = parser::normalize_code(t.text);
      if (!code.empty()) codes.add(std::string_view(code).substr(1));
    }
  return codes;
}

// Variables, numbers, brackets and operators do not stop the word, so in "X#101 Z5" the text of X
// runs through "#101" and ends at the Z.
bool stops_unevaluated_word(const Token& t) {
  switch (t.kind) {
    case TokenKind::GCode:
    case TokenKind::MCode:
    case TokenKind::Address:
    case TokenKind::Comment:
    case TokenKind::Axis:
      return true;
    default:
      return is_char(t.text, ';');
  }
}

// One walker serves one run: run moves the result out at the end, and the modal members are not
// set back to their starting values.
class FanucWalker {
 public:
  explicit FanucWalker(CodeSystem system) : codes_(codes_of(system)) {}

  Toolpath run(const parser::ParseResult& program);

 private:
  // Built by position in run. It refers to the parsed block, and its words refer to that block's
  // tokens, so the parse result must outlive it.
  struct Block {
    const parser::ParsedBlock& parsed;
    std::uint64_t index;
    CodeSet g;
    CodeSet m;
    Words words;
    WordValue x, z, u, w;  // the axis words, read once
    // Once true, process draws no move for the block; the notes of unfollowed_constructs are still
    // added.
    bool handled = false;
  };

  void process(Block& b);
  void motion_and_modal_codes(const Block& b);
  void work_offset(const Block& b);
  void m_codes(const Block& b);
  void feed_and_speed(Block& b);
  void tool(const Block& b);
  void repetitive_cycles(Block& b);
  void simple_cycle(const Block& b);
  void simple_cycle_pass(Block& b, bool axis_word);
  void drilling_cycle(Block& b, bool axis_word);
  void origin_setting(Block& b);
  void machine_coordinates(Block& b, bool axis_word);
  void reference_return(Block& b);
  void macro_setting(Block& b);
  void unfollowed_constructs(const Block& b);
  bool direct_drawing(const Block& b);
  Point target(const Block& b);
  Point end_of(const Block& b) const;
  void move(const Block& b, const Point& end);

  void note(const Block& b, std::string raison) {
    out_.non_traces.push_back({b.parsed.line_number, std::move(raison)});
  }
  void snapshot(std::uint64_t line);

  const SystemCodes codes_;
  Toolpath out_;
  // Held as a radius: the X and U words are diameters and are halved when read, while Z and W are
  // taken as written.
  double x_ = 0;
  double z_ = 0;
  double feed_ = 0;
  double speed_ = 0;
  std::uint32_t tool_ = 0;
  std::uint32_t d_offset_ = 0;
  bool incremental_ = false;
  FeedMode feed_mode_ = FeedMode::G95;
  bool coolant_ = false;
  bool css_ = false;
  Spindle spindle_ = Spindle::M5;
  MotionMode motion_mode_ = MotionMode::G0;
  std::string active_wcs_ = "G54";
  // Holds one of the turning, threading or facing codes of the system, until G0 to G3, G32, G33 or
  // one of G70 to G76 clears it.
  std::optional<Code> modal_cycle_;
  std::optional<Code> drilling_cycle_;  // G83 to G89, until G80 or G0 to G3
  // The motion used for drawing, empty until a first motion code, so axis words before it draw
  // nothing. Kept apart from motion_mode_ because G32 and G33 draw as G1 without changing the
  // reported mode.
  std::optional<MotionMode> path_motion_;
  // Limits the remark on U and W in systems B and C to once per program.
  bool uw_noted_ = false;
};

// States and state lines grow together, one entry per block, so states[i] belongs to blocks[i]. A
// block adds at most one segment, so the block count is enough room for all three lists.
Toolpath FanucWalker::run(const parser::ParseResult& program) {
  const auto& blocks = program.blocks;
  out_.states.reserve(blocks.size());
  out_.state_lines.reserve(blocks.size());
  out_.segments.reserve(blocks.size());

  Sequence sequence(program, parser::Dialect::Fanuc);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const auto& parsed = blocks[i];
    if (sequence.runs(i, out_.non_traces)) {
      Words words(parsed.tokens);
      Block b{parsed,
              i,
              codes_of_kind(parsed.tokens, TokenKind::GCode),
              codes_of_kind(parsed.tokens, TokenKind::MCode),
              words,
              words.value('X'),
              words.value('Z'),
              words.value('U'),
              words.value('W')};
      process(b);
      // Checked after process, so a move written on the M30 or M2 block is still drawn before the
      // program ends.
      if (b.m.holds("M30") || b.m.holds("M2")) sequence.end_program(i, out_.non_traces);
    }
    // Outside the condition on purpose of the pairing: a block that does not run still gets a
    // state, which repeats the values in force.
    snapshot(parsed.line_number);
  }
  return std::move(out_);
}

// Y, the G18 plane and diameter mode are constants here because the walker works in ZX alone. The
// tool name stays absent.
void FanucWalker::snapshot(std::uint64_t line) {
  ToolState s;
  s.x = x_;
  s.y = 0;
  s.z = z_;
  s.feed = feed_;
  s.speed = speed_;
  s.tool = tool_;
  s.d_offset = d_offset_;
  s.motion_mode = motion_mode_;
  s.coord_mode = incremental_ ? CoordMode::G91 : CoordMode::G90;
  s.feed_mode = feed_mode_;
  s.plane = Plane::G18;
  s.spindle = spindle_;
  s.coolant = coolant_;
  s.active_wcs = active_wcs_;
  s.css = css_;
  s.diameter_mode = true;
  out_.states.push_back(std::move(s));
  out_.state_lines.push_back(line);
}

// Modal codes come first so that a G1 on this block clears a cycle before the cycle handlers look
// at it. Feed and tool come before the move, so "G1 X50 F0.2" carries 0.2 on its own segment. Both
// cycle steps must precede the final move, which relies on the handled mark they leave.
void FanucWalker::process(Block& b) {
  motion_and_modal_codes(b);
  work_offset(b);
  m_codes(b);
  feed_and_speed(b);
  tool(b);
  repetitive_cycles(b);
  simple_cycle(b);
  bool axis_word = false;
  // A word that could not be evaluated also counts. Under G1, "X#101" alone therefore reaches
  // target, gets its note, and gives a segment that ends where it starts.
  for (const auto* word : {&b.x, &b.z, &b.u, &b.w})
    if (word->form != WordValue::Form::Absent) axis_word = true;
  simple_cycle_pass(b, axis_word);
  drilling_cycle(b, axis_word);
  origin_setting(b);
  machine_coordinates(b, axis_word);
  reference_return(b);
  macro_setting(b);
  unfollowed_constructs(b);
  if (b.handled) return;
  // A move given by an angle or with a chamfer is not drawn, but its written
  // end still becomes the position, so the next block starts from there.
  const bool unmodelled = direct_drawing(b);
  if (!axis_word || !path_motion_) return;
  const Point end = target(b);
  if (unmodelled) {
    x_ = end[0];
    z_ = end[2];
  } else {
    move(b, end);
  }
}

// The table is read to its end without stopping, so if a block holds two motion codes the later
// one in the table wins, whatever their order in the block.
void FanucWalker::motion_and_modal_codes(const Block& b) {
  static constexpr std::pair<Code, MotionMode> motions[] = {{Code("G0"), MotionMode::G0},
                                                            {Code("G1"), MotionMode::G1},
                                                            {Code("G2"), MotionMode::G2},
                                                            {Code("G3"), MotionMode::G3}};
  // A motion code also ends a drilling cycle, as G80 does.
  for (const auto& [code, mode] : motions) {
    if (b.g.holds(code)) {
      motion_mode_ = mode;
      path_motion_ = mode;
      modal_cycle_.reset();
      drilling_cycle_.reset();
    }
  }
  // Threading is drawn as a straight line through path_motion_, and the state goes on reporting
  // the last of G0 to G3.
  if (b.g.holds("G32") || b.g.holds("G33")) {
    modal_cycle_.reset();
    path_motion_ = MotionMode::G1;
  }
  if (codes_.has_incremental) {
    if (b.g.holds("G90")) incremental_ = false;
    if (b.g.holds("G91")) incremental_ = true;
  }
  // The two codes come from the system table: G98 and G99 in system A, G94 and G95 in B and C.
  if (b.g.holds(codes_.per_minute)) feed_mode_ = FeedMode::G94;
  if (b.g.holds(codes_.per_revolution)) feed_mode_ = FeedMode::G95;
  if (b.g.holds("G96")) css_ = true;
  if (b.g.holds("G97")) css_ = false;
}

// Records the name of the offset for the states; the drawn coordinates are not shifted by it.
void FanucWalker::work_offset(const Block& b) {
  static constexpr Code offsets[] = {"G54", "G55", "G56", "G57", "G58", "G59"};
  for (const auto& code : offsets)
    if (b.g.holds(code)) active_wcs_ = code.text;
}

// The tests run in sequence and the last match stays, so M5 wins over M3 or M4 on the same block,
// and M9 over M8.
void FanucWalker::m_codes(const Block& b) {
  if (b.m.holds("M3")) spindle_ = Spindle::M3;
  if (b.m.holds("M4")) spindle_ = Spindle::M4;
  if (b.m.holds("M5")) spindle_ = Spindle::M5;
  if (b.m.holds("M8")) coolant_ = true;
  if (b.m.holds("M9")) coolant_ = false;
}

// A dwell's F or S is a time and it never moves; under the origin-setting
// code S is a speed limit.
void FanucWalker::feed_and_speed(Block& b) {
  // Returning here leaves the feed and speed untouched, and the mark keeps the time in "G4 X2.0"
  // from being read as a position.
  if (b.g.holds("G4")) {
    b.handled = true;
    return;
  }
  const auto f = b.words.value('F');
  // A feed written with a variable, such as F#5, is not a number, so the previous feed stays in
  // force.
  if (f.form == WordValue::Form::Number) feed_ = f.number;
  if (!b.g.holds(codes_.origin)) {
    const auto s = b.words.value('S');
    if (s.form == WordValue::Form::Number) speed_ = s.number;
  }
}

// T followed by three digits or more is the tool and the two-digit offset
// ("T0101", "T1203"); a shorter or non-digit number is the tool alone.
void FanucWalker::tool(const Block& b) {
  const auto& tokens = b.parsed.tokens;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const auto& t = tokens[i];
    if (t.kind != TokenKind::Address || t.text.size() != 1 ||
        ascii::upper(static_cast<unsigned char>(t.text[0])) != 'T')
      continue;
    if (i + 1 >= tokens.size() || tokens[i + 1].kind != TokenKind::NumericValue) return;
    std::string_view digits = tokens[i + 1].text;
    while (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    const bool all_digits = digits.find_first_not_of("0123456789") == std::string_view::npos;
    if (digits.size() < 3 || !all_digits) {
      // The short form leaves the offset alone: "T5" selects tool 5 and keeps the previous
      // d_offset_.
      if (const auto v = read_decimal(digits)) tool_ = clamp_to_u32(*v);
      return;
    }
    // At least three digits are present here, so the head is never empty: "T101" splits into "1"
    // and "01", "T1203" into "12" and "03", giving tool 12 and offset 3.
    const auto head = digits.substr(0, digits.size() - 2);
    const auto tail = digits.substr(digits.size() - 2);
    // A tool number that does not fit in 32 bits reads as 0.
    std::uint64_t number = 0;
    for (char c : head) {
      number = number * 10 + static_cast<std::uint64_t>(c - '0');
      // Testing after each digit also keeps the 64-bit sum from overflowing on a very long number.
      if (number > 4294967295u) {
        number = 0;
        break;
      }
    }
    tool_ = static_cast<std::uint32_t>(number);
    d_offset_ = static_cast<std::uint32_t>((tail[0] - '0') * 10 + (tail[1] - '0'));
    return;
  }
}

// The position is left as it was. Marking the block matters because U and W beside these codes are
// cycle parameters, such as the finishing allowance of G71, and must not be taken as increments of
// a move.
void FanucWalker::repetitive_cycles(Block& b) {
  static constexpr std::string_view roughing =
      "Cycle {} : les passes d'ébauche ne sont pas dessinées (le contour P–Q l'est, là où il est écrit)";
  static constexpr std::string_view drilling = "Cycle {} (perçage / gorge en reprises) : non dessiné";
  static constexpr std::pair<Code, std::string_view> cycles[] = {
      {Code("G70"), "Cycle G70 (finition du contour P–Q) : le contour est dessiné là où il est écrit, pas répété ici"},
      {Code("G71"), roughing},
      {Code("G72"), roughing},
      {Code("G73"), roughing},
      {Code("G74"), drilling},
      {Code("G75"), drilling},
      {Code("G76"), "Cycle de filetage G76 : non dessiné"},
  };
  for (const auto& [code, text] : cycles) {
    if (!b.g.holds(code)) continue;
    modal_cycle_.reset();
    b.handled = true;
    note(b, fill(text, {code.text}));
  }
}

// The code stays in force after this block, so later blocks with bare X or Z words are passes too.
// simple_cycle_pass reads it right after, so the block that writes the code can itself be a pass.
void FanucWalker::simple_cycle(const Block& b) {
  for (const auto& code : {codes_.turning, codes_.threading, codes_.facing}) {
    if (b.g.holds(code)) {
      modal_cycle_ = code;
      return;
    }
  }
}

// Under a modal simple cycle every block with an axis word is one pass of
// the cycle, which is not drawn.
void FanucWalker::simple_cycle_pass(Block& b, bool axis_word) {
  // The position is not changed, since such a cycle brings the tool back to its starting point
  // after the pass.
  if (!modal_cycle_ || !axis_word || b.handled) return;
  b.handled = true;
  const std::string_view cycle = modal_cycle_->text;
  // Compared with the system's own codes, as a given number is not the same cycle in each system.
  // What is neither threading nor facing can only be turning.
  if (cycle == codes_.threading.text) {
    note(b, fill("Cycle simple {} (filetage) : la passe n'est pas dessinée", {cycle}));
  } else if (cycle == codes_.facing.text) {
    note(b, fill("Cycle simple {} (dressage) : la passe n'est pas dessinée", {cycle}));
  } else {
    note(b, fill("Cycle simple {} (chariotage) : la passe n'est pas dessinée", {cycle}));
  }
}

// A drilling, tapping or boring cycle repeats at every position written
// under it until G80: neither the holes nor the moves between them are drawn.
// The tool still goes from hole to hole: a face cycle (G83 to G86) drills
// along Z at the X written, a side cycle (G87 to G89) along X at the Z
// written, and after each hole it is back at the level it started from.
void FanucWalker::drilling_cycle(Block& b, bool axis_word) {
  static constexpr Code cycles[] = {"G83", "G84", "G85", "G86", "G87", "G88", "G89"};
  // Cancelled before the search below, so a cycle code on the same block as G80 starts a new
  // cycle.
  if (b.g.holds("G80")) drilling_cycle_.reset();
  bool written = false;
  for (const auto& code : cycles) {
    if (b.g.holds(code)) {
      drilling_cycle_ = code;
      written = true;
      break;
    }
  }
  // The block that writes the cycle code is noted even without an axis word; later blocks need
  // one, so a block with just an M code passes through.
  if (!drilling_cycle_ || b.handled || !(written || axis_word)) return;
  b.handled = true;
  note(b, fill("Cycle {} (perçage / taraudage / alésage) : non dessiné", {drilling_cycle_->text}));
  // Uses end_of rather than target, which would add its own notes for words it cannot read.
  const Point hole = end_of(b);
  // Only the coordinate that places the hole is kept. After "G83 X0 Z-20" x_ is 0 and z_ stays at
  // its old level; after G87 it is z_ that changes.
  if (drilling_cycle_->number <= 86)
    x_ = hole[0];
  else
    z_ = hole[2];
}

void FanucWalker::origin_setting(Block& b) {
  if (!b.g.holds(codes_.origin)) return;
  const auto& x = b.x;
  const auto& z = b.z;
  const bool x_number = x.form == WordValue::Form::Number;
  const bool z_number = z.form == WordValue::Form::Number;
  // "G50 S2000" sets a speed limit and no origin, so it leaves without a note.
  if (!x_number && !z_number) return;
  // X is a diameter: "G50 X200 Z100" puts x_ at 100 and z_ at 100.
  if (x_number) x_ = x.number / 2;
  if (z_number) z_ = z.number;
  b.handled = true;
  note(b, fill("{} : réglage de l'origine (la position courante prend ces cotes), aucun déplacement",
               {codes_.origin.text}));
}

// The words are relative to the machine's zero, whose distance from the program's zero is not
// known here, so they must not reach end_of.
void FanucWalker::machine_coordinates(Block& b, bool axis_word) {
  if (!axis_word || b.handled || !b.g.holds("G53")) return;
  b.handled = true;
  note(b, fill("Déplacement en coordonnées machine {} : non dessiné, la position qui suit est supposée inchangée",
               {"G53"}));
}

// Applies with or without axis words. In "G28 U0 W0" the words give the intermediate point of the
// return, so they are not drawn either.
void FanucWalker::reference_return(Block& b) {
  if (!b.g.holds("G28") && !b.g.holds("G30")) return;
  b.handled = true;
  note(b, "Retour au point de référence : non dessiné, la position qui suit est supposée inchangée");
}

// X, Z and the like are data or macro arguments beside these codes, so the block is marked to keep
// them from moving the position.
void FanucWalker::macro_setting(Block& b) {
  static constexpr Code settings[] = {"G10", "G65", "G66"};
  for (const auto& code : settings) {
    if (b.g.holds(code)) {
      b.handled = true;
      note(b, fill("{} : réglage ou appel de macro non suivi", {code.text}));
      return;
    }
  }
}

// Notes for what the drawing does not follow; the block's own move is still
// drawn.
void FanucWalker::unfollowed_constructs(const Block& b) {
  const auto& tokens = b.parsed.tokens;
  if (b.m.holds("M98")) note(b, "Sous-programme M98 non suivi : ses déplacements ne sont pas dessinés");
  for (const auto& t : tokens) {
    if (t.kind == TokenKind::Keyword &&
        (equals_upper(t.text, "IF") || equals_upper(t.text, "WHILE") || equals_upper(t.text, "GOTO"))) {
      note(b, "Macro (IF / WHILE / GOTO) : les sauts ne sont pas suivis, le tracé lit les blocs dans l'ordre");
      // One note per block is enough, even when IF and GOTO stand together.
      break;
    }
  }
  // The note goes to the block that writes the code, not to the following ones that run under it.
  static constexpr Code compensations[] = {"G41", "G42"};
  for (const auto& code : compensations)
    if (b.g.holds(code))
      note(b,
           fill("Correction de rayon {} : le tracé suit le contour programmé, pas le centre de l'outil", {code.text}));
  if (b.g.holds("G32") || b.g.holds("G33")) note(b, "Filetage G32 : dessiné comme une simple ligne");
}

// Direct drawing input: an angle (A, ",A") in place of a coordinate, or a
// chamfer or corner (",C", ",R") cut into the end of the move. Notes the
// block and says whether it holds such words.
bool FanucWalker::direct_drawing(const Block& b) {
  const auto& tokens = b.parsed.tokens;
  // Words skips letters that follow a comma, so this finds a plain A; ",A" is found by the scan
  // below.
  bool angle = b.words.value('A').form != WordValue::Form::Absent;
  bool corner = false;
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (!is_char(tokens[i].text, ',')) continue;
    const auto& letter = tokens[i + 1].text;
    if (equals_upper(letter, "A")) angle = true;
    if (equals_upper(letter, "C") || equals_upper(letter, "R")) corner = true;
  }
  if (angle)
    note(b, fill("Déplacement donné par un angle ({}) : non dessiné, la position ne prend que les cotes écrites",
                 {"A, ,A"}));
  if (corner) note(b, "Chanfrein ou arrondi ,C / ,R : bloc non dessiné, la position passe au coin programmé");
  // The caller uses the answer to move without drawing: under G1, "X40 ,C2" adds no segment and
  // sets x_ to 20.
  return angle || corner;
}

// The end of the block's move, with a note for each word it cannot read.
Point FanucWalker::target(const Block& b) {
  for (const auto* word : {&b.x, &b.z, &b.u, &b.w})
    if (word->form == WordValue::Form::Unevaluated)
      note(b, fill("Cote calculée {} non évaluée : la position est supposée inchangée", {word->text}));
  if (codes_.has_incremental && !uw_noted_ &&
      (b.u.form != WordValue::Form::Absent || b.w.form != WordValue::Form::Absent)) {
    uw_noted_ = true;
    note(b, "U / W en système de codes B ou C : lus comme incréments, à vérifier sur votre machine");
  }
  return end_of(b);
}

// Where the block's X, Z, U and W words lead from the current position.
Point FanucWalker::end_of(const Block& b) const {
  const auto& x = b.x;
  const auto& z = b.z;
  const auto& u = b.u;
  const auto& w = b.w;
  double tx = x_;
  double tz = z_;
  if (x.form == WordValue::Form::Number) tx = incremental_ ? x.number / 2 + x_ : x.number / 2;
  if (z.form == WordValue::Form::Number) tz = incremental_ ? z.number + z_ : z.number;
  if (u.form == WordValue::Form::Number) tx = x_ + u.number / 2;
  if (w.form == WordValue::Form::Number) tz = z_ + w.number;
  return Point{tx, 0.0, tz};
}

void FanucWalker::move(const Block& b, const Point& end) {
  const double tx = end[0];
  const double tz = end[2];
  MotionMode motion = *path_motion_;
  std::optional<Point> center;
  if (motion == MotionMode::G2 || motion == MotionMode::G3) {
    const double dx = tx - x_;
    const double dz = tz - z_;
    const double d = std::sqrt(dx * dx + dz * dz);
    const auto r = b.words.value('R');
    if (r.form == WordValue::Form::Number) {
      const double radius = r.number;
      // A chord of no length has no bisector and would divide by zero, and a radius under half the
      // chord cannot join the points. The 0.0001 margin admits rounded radii: for a chord of 10,
      // R4.99995 passes and its root is held at 0, while R4 becomes a line.
      if (d < 1e-9 || std::abs(radius) < d / 2 - 0.0001) {
        note(b, fill("Arc R{} impossible entre ces deux points : tracé en corde", {texte::decimal_text(radius)}));
        motion = MotionMode::G1;
      } else {
        // The centre lies on the chord's perpendicular bisector, on the side
        // the direction gives; a negative radius asks for the longer arc.
        const double h = std::sqrt(std::max(radius * radius - d * d / 4, 0.0));
        double s = motion == MotionMode::G2 ? 1.0 : -1.0;
        if (radius < 0) s = -s;
        // G2 from x 10, z 0 to x 20, z -10 with R10: d is 14.142, h is 7.071, and the centre falls
        // at x 20, z 0, at distance 10 from both ends. G3 or R-10 gives the other side, x 10, z
        // -10.
        center = Point{(x_ + tx) / 2 - s * h * dz / d, 0.0, (z_ + tz) / 2 + s * h * dx / d};
      }
    } else {
      const auto i = b.words.value('I');
      const auto k = b.words.value('K');
      const double di = i.form == WordValue::Form::Number ? i.number : 0.0;
      const double dk = k.form == WordValue::Form::Number ? k.number : 0.0;
      center = Point{x_ + di, 0.0, z_ + dk};
    }
  }
  // The start is the position before the move, so x_ and z_ must be updated after this line.
  out_.segments.push_back({b.index, b.parsed.line_number, Point{x_, 0.0, z_}, Point{tx, 0.0, tz}, motion, feed_, tool_,
                           center, std::nullopt});
  x_ = tx;
  z_ = tz;
}

}  // namespace

Words::Words(const std::vector<Token>& tokens) : tokens_(tokens) {
  std::fill(std::begin(at_), std::end(at_), -1);
  // Stops one short of the end because a letter needs a following token to have a value.
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const auto& t = tokens[i];
    if ((t.kind != TokenKind::Address && t.kind != TokenKind::Axis) || t.text.size() != 1) continue;
    const int letter = letter_index(t.text[0]);
    // The first use of a letter wins: "X10 X20" reads as 10. A letter without a value does not
    // take the place, so a later one still can.
    if (letter < 0 || at_[letter] >= 0) continue;
    if (i > 0 && is_char(tokens[i - 1].text, ',')) continue;
    const auto& next = tokens[i + 1];
    // The minus sign covers words such as "X-#101", where it stands apart from the variable.
    if (next.kind == TokenKind::NumericValue || next.kind == TokenKind::Variable || is_char(next.text, '[') ||
        is_char(next.text, '-'))
      at_[letter] = static_cast<int>(i);
  }
}

WordValue Words::value(char letter) const {
  const int l = letter_index(letter);
  if (l < 0 || at_[l] < 0) return {};
  const auto i = static_cast<std::size_t>(at_[l]);
  // Within bounds, since the constructor records a letter only when a token follows it.
  const auto& next = tokens_[i + 1];
  if (next.kind == TokenKind::NumericValue) {
    if (const auto v = read_decimal(next.text)) return {WordValue::Form::Number, *v, {}};
    // Number text that cannot be read is kept as text, so the word counts as written but not
    // evaluated.
    return {WordValue::Form::Unevaluated, 0, next.text};
  }
  // Written with variables or brackets: the word as written, up to the next word.
  std::string text(1, ascii::upper(static_cast<unsigned char>(letter)));
  for (std::size_t j = i + 1; j < tokens_.size() && !stops_unevaluated_word(tokens_[j]); ++j) text += tokens_[j].text;
  return {WordValue::Form::Unevaluated, 0, std::move(text)};
}

// Scans the whole block at each call; to read several letters, build one Words and ask it for
// each.
WordValue word_value(const std::vector<Token>& tokens, char letter) { return Words(tokens).value(letter); }

// A new walker per call, so no modal state passes from one program to the next.
Toolpath compute_toolpath_fanuc(const parser::ParseResult& program, CodeSystem system) {
  return FanucWalker(system).run(program);
}

}  // namespace tornivex::toolpath
