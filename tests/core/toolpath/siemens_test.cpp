/*
 * Checks the Siemens 840D toolpath walker by comparing its result with expected text. Each program
 * is parsed, walked by compute_toolpath_siemens, and its segments, notes and modal state are
 * turned into one-line strings, so a failing test shows a readable difference. A table drives one
 * parameterized test through expect_walk, which also takes the block count and demands one state
 * for each block. Every row is a separate walk, so plane, motion code, diameter reading or tool
 * can only come from earlier lines of the same program. Two separate tests cover blank and comment
 * lines, and the order of several notes raised by one block.
 */
#include "toolpath/siemens.h"

#include <gtest/gtest.h>

#include "parser/siemens_840d.h"
#include "show.h"

namespace tornivex::toolpath {
namespace {

using testing::expect_one_state_per_line;
using testing::notes;
using testing::show;
using Lines = std::vector<std::string>;

// One row is one program with its complete expected outcome. The lists are compared whole and in
// order, so an empty list demands that nothing was drawn or noted; it does not mean the list goes
// unchecked.
struct Case {
  // Becomes the last part of the GoogleTest name, so it must be unique in the table and hold only
  // letters, digits or underscores.
  const char* name;
  // Blocks are separated by "\n", and the line numbers in the expected strings count from 1.
  // Blocks that draw nothing still count: the number of states has to equal the number of parsed
  // blocks, even after a program end.
  const char* program;
  // The motion shown is the one drawn, which may differ from the modal one: in ThreadDrawsLines
  // the G33 blocks give G1 segments while the last state still says G0. A line without a segment
  // may still move the position. In MoveByAngleNotDrawn, X40 read as a diameter sets x20 and the
  // L4 segment starts there, whereas in MachineCoordinatesNotDrawn the G53 block leaves 20,0,2
  // untouched and L6 starts from it.
  Lines segments;
  // How many notes a block gives depends on the kind. G41 and G42 in one block give a note each,
  // but of RND and CHR in one block only the first is noted, and "ATRANS X1 ROT" is noted for
  // ATRANS alone.
  Lines notes;
  // Here "t5/2" means tool 5 with offset 2. In NamedTools, FINISH gets 1000, ROUGH gets 1001 and
  // the second FINISH gets 1000 again; the later T5 drops the name but keeps the D2 of the first
  // line.
  const char* last_state;  // the state after the last line
};

// The state of a walk in which nothing has taken lasting effect. Rows use it to show that codes
// left no trace, as in FrameChanges, or that later codes undid earlier ones, as in
// StopWinsAndCoolantOff, where G97, M5, M9 and G94 bring everything back.
const char kStart[] = "x0 y0 z0 f0 s0 t0/0 G0 G90 G94 G17 M5 G54";

// Positions are kept as radii, so the diameter rows rest on halving. G18 alone turns diameter
// reading on: X20 gives x10, while in G17 it stays 20. From x20, DIAM90 takes an incremental X as
// a radius, so G91 X4 gives 24, but DIAMON halves it too, so X=IC(5) gives 22.5. Y, Z and the arc
// offsets I, J, K are not halved: an arc starting at 20,0,0 with I0 K-10 has its centre at
// 20,0,-10. Offsets outside the active plane count only in G17, where K7 lifts the centre to z 7;
// in G19, I9 is ignored.
const Case kCases[] = {
    {"PlaneG17ReadsXAsRadius",
     "G1 X20 Z-5",
     {"L1 G1 0,0,0 -> 20,0,-5 f0 t0"},
     {},
     "x20 y0 z-5 f0 s0 t0/0 G1 G90 G94 G17 M5 G54"},
    {"PlaneG18ReadsXAsDiameter",
     "G18\nG1 X20 Z-5",
     {"L2 G1 0,0,0 -> 10,0,-5 f0 t0"},
     {},
     "x10 y0 z-5 f0 s0 t0/0 G1 G90 G94 G18 M5 G54 dia"},
    {"NoMotionCodeDrawsNothing", "X10 Z5\nY3", {}, {}, kStart},
    {"Diam90IncrementalIsRadius",
     "G18 DIAM90 G0 X40 Z0\nG91 X4\nG90 X40",
     {"L1 G0 0,0,0 -> 20,0,0 f0 t0", "L2 G0 20,0,0 -> 24,0,0 f0 t0", "L3 G0 24,0,0 -> 20,0,0 f0 t0"},
     {},
     "x20 y0 z0 f0 s0 t0/0 G0 G90 G94 G18 M5 G54 dia"},
    {"Diam90WithICAndAC",
     "DIAM90 G0 X40\nX=IC(5)\nX=AC(30)",
     {"L1 G0 0,0,0 -> 20,0,0 f0 t0", "L2 G0 20,0,0 -> 25,0,0 f0 t0", "L3 G0 25,0,0 -> 15,0,0 f0 t0"},
     {},
     "x15 y0 z0 f0 s0 t0/0 G0 G90 G94 G17 M5 G54 dia"},
    {"DiamonWithICAndAC",
     "DIAMON G0 X40\nX=IC(5) Z=AC(-2)\nG91 X=AC(10) Z=IC(-1) Y2",
     {"L1 G0 0,0,0 -> 20,0,0 f0 t0", "L2 G0 20,0,0 -> 22.5,0,-2 f0 t0", "L3 G0 22.5,0,-2 -> 5,2,-3 f0 t0"},
     {},
     "x5 y2 z-3 f0 s0 t0/0 G0 G91 G94 G17 M5 G54 dia"},
    {"DiamofInG18",
     "G18 DIAMOF G0 X40\nX=IC(-5)",
     {"L1 G0 0,0,0 -> 40,0,0 f0 t0", "L2 G0 40,0,0 -> 35,0,0 f0 t0"},
     {},
     "x35 y0 z0 f0 s0 t0/0 G0 G90 G94 G18 M5 G54"},
    {"IncrementalYAndZAreNotScaled",
     "G18 G1 X10 Y1 Z1\nG91 X10 Y1 Z1",
     {"L1 G1 0,0,0 -> 5,1,1 f0 t0", "L2 G1 5,1,1 -> 10,2,2 f0 t0"},
     {},
     "x10 y2 z2 f0 s0 t0/0 G1 G91 G94 G18 M5 G54 dia"},
    {"ComputedCoordinate",
     "G1 X=R1 Z-3\nX=R1+5\nX=5+R1 G1\nZ=",
     {"L1 G1 0,0,0 -> 0,0,-3 f0 t0", "L2 G1 0,0,-3 -> 0,0,-3 f0 t0", "L3 G1 0,0,-3 -> 0,0,-3 f0 t0",
      "L4 G1 0,0,-3 -> 0,0,-3 f0 t0"},
     {"L1 Cote calculée X=R1 non évaluée : la position est supposée inchangée",
      "L2 Cote calculée X=R1+5 non évaluée : la position est supposée inchangée",
      "L3 Cote calculée X=5+R1 non évaluée : la position est supposée inchangée",
      "L4 Cote calculée Z= non évaluée : la position est supposée inchangée"},
     "x0 y0 z-3 f0 s0 t0/0 G1 G90 G94 G17 M5 G54"},
    {"PlainValueAfterEquals",
     "G1 X=12 Z=-4",
     {"L1 G1 0,0,0 -> 12,0,-4 f0 t0"},
     {},
     "x12 y0 z-4 f0 s0 t0/0 G1 G90 G94 G17 M5 G54"},
    {"ArcByRadiusIsAChord",
     "G18 G0 X20 Z0\nG2 X10 Z-5 CR=5\nX20 Z-10",
     {"L1 G0 0,0,0 -> 10,0,0 f0 t0", "L2 G1 10,0,0 -> 5,0,-5 f0 t0", "L3 G2 5,0,-5 -> 10,0,-10 @ 5,0,-5 f0 t0"},
     {"L2 Arc par rayon (CR=) : le centre n'est pas calculé, l'arc est tracé en corde"},
     "x10 y0 z-10 f0 s0 t0/0 G2 G90 G94 G18 M5 G54 dia"},
    {"ArcIKInG18IsNotScaled",
     "G18 G0 X40 Z0\nG3 X60 Z-10 I0 K-10\nG2 X40 Z-20 I-5 K0",
     {"L1 G0 0,0,0 -> 20,0,0 f0 t0", "L2 G3 20,0,0 -> 30,0,-10 @ 20,0,-10 f0 t0",
      "L3 G2 30,0,-10 -> 20,0,-20 @ 25,0,-10 f0 t0"},
     {},
     "x20 y0 z-20 f0 s0 t0/0 G2 G90 G94 G18 M5 G54 dia"},
    {"ArcIJKInG17",
     "G17 G0 X10 Y0\nG2 X20 Y10 I5 J5 K7",
     {"L1 G0 0,0,0 -> 10,0,0 f0 t0", "L2 G2 10,0,0 -> 20,10,0 @ 15,5,7 f0 t0"},
     {},
     "x20 y10 z0 f0 s0 t0/0 G2 G90 G94 G17 M5 G54"},
    {"ArcJKInG19",
     "G19 G0 Y5 Z5\nG3 Y0 Z0 I9 J-2 K-3",
     {"L1 G0 0,0,0 -> 0,5,5 f0 t0", "L2 G3 0,5,5 -> 0,0,0 @ 0,3,2 f0 t0"},
     {},
     "x0 y0 z0 f0 s0 t0/0 G3 G90 G94 G19 M5 G54"},
    {"ThreadDrawsLines",
     "G0 X30 Z2\nG33 Z-20 K1.5\nZ-30",
     {"L1 G0 0,0,0 -> 30,0,2 f0 t0", "L2 G1 30,0,2 -> 30,0,-20 f0 t0", "L3 G1 30,0,-20 -> 30,0,-30 f0 t0"},
     {"L2 Filetage G33 : dessiné comme une simple ligne"},
     "x30 y0 z-30 f0 s0 t0/0 G0 G90 G94 G17 M5 G54"},
    {"ThreadWithoutCoordinateStillSwitchesToLines",
     "G2 X1\nG331 K2\nX5",
     {"L1 G2 0,0,0 -> 1,0,0 @ 0,0,0 f0 t0", "L3 G1 1,0,0 -> 5,0,0 f0 t0"},
     {"L2 Filetage G331 : dessiné comme une simple ligne"},
     "x5 y0 z0 f0 s0 t0/0 G2 G90 G94 G17 M5 G54"},
    {"FirstThreadCodeOnly",
     "G34 G35 Z-1",
     {"L1 G1 0,0,0 -> 0,0,-1 f0 t0"},
     {"L1 Filetage G34 : dessiné comme une simple ligne"},
     "x0 y0 z-1 f0 s0 t0/0 G0 G90 G94 G17 M5 G54"},
    {"Cycles",
     "G0 X10\ncycle95(\"KONTUR\",2)\nMCALL CYCLE82(10,0,1) X5\nX20\nMCALL",
     {"L1 G0 0,0,0 -> 10,0,0 f0 t0", "L4 G0 10,0,0 -> 20,0,0 f0 t0"},
     {"L2 Cycle CYCLE95 : son parcours n'est pas calculé, il n'est pas dessiné",
      "L3 Appel modal MCALL CYCLE82 : le cycle se répète à chaque position, il n'est pas dessiné"},
     "x20 y0 z0 f0 s0 t0/0 G0 G90 G94 G17 M5 G54"},
    {"FrameChanges",
     "TRANS Z10\nAROT RPL=30\nmirror X0\nATRANS X1 ROT\nASCALE\nSCALE\nAMIRROR\nROT",
     {},
     {"L1 Décalage de repère TRANS non appliqué : la suite du tracé peut être décalée",
      "L2 Décalage de repère AROT non appliqué : la suite du tracé peut être décalée",
      "L3 Décalage de repère MIRROR non appliqué : la suite du tracé peut être décalée",
      "L4 Décalage de repère ATRANS non appliqué : la suite du tracé peut être décalée",
      "L5 Décalage de repère ASCALE non appliqué : la suite du tracé peut être décalée",
      "L6 Décalage de repère SCALE non appliqué : la suite du tracé peut être décalée",
      "L7 Décalage de repère AMIRROR non appliqué : la suite du tracé peut être décalée",
      "L8 Décalage de repère ROT non appliqué : la suite du tracé peut être décalée"},
     kStart},
    {"RadiusCompensation",
     "G1 G41 G42 X10",
     {"L1 G1 0,0,0 -> 10,0,0 f0 t0"},
     {"L1 Correction de rayon G41 : le tracé suit le contour programmé, pas le centre de l'outil",
      "L1 Correction de rayon G42 : le tracé suit le contour programmé, pas le centre de l'outil"},
     "x10 y0 z0 f0 s0 t0/0 G1 G90 G94 G17 M5 G54"},
    {"ChamfersAndRoundings",
     "G1 X10 CHF=2\nZ-5 rnd=1 CHR=3\nX5 RNDM=1",
     {"L1 G1 0,0,0 -> 10,0,0 f0 t0", "L2 G1 10,0,0 -> 10,0,-5 f0 t0", "L3 G1 10,0,-5 -> 5,0,-5 f0 t0"},
     {"L1 CHF= : chanfrein ou arrondi non dessiné (angle vif tracé)",
      "L2 RND= : chanfrein ou arrondi non dessiné (angle vif tracé)",
      "L3 RNDM= : chanfrein ou arrondi non dessiné (angle vif tracé)"},
     "x5 y0 z-5 f0 s0 t0/0 G1 G90 G94 G17 M5 G54"},
    {"MachineCoordinatesNotDrawn",
     "G18 G0 X40 Z2\nG0 G53 X0 Z0\nG153 Z300\nSUPA X100\nG53\nZ5",
     {"L1 G0 0,0,0 -> 20,0,2 f0 t0", "L6 G0 20,0,2 -> 20,0,5 f0 t0"},
     {"L2 Déplacement en coordonnées machine G53 : non dessiné, la position qui suit est supposée inchangée",
      "L3 Déplacement en coordonnées machine G153 : non dessiné, la position qui suit est supposée inchangée",
      "L4 Déplacement en coordonnées machine SUPA : non dessiné, la position qui suit est supposée inchangée"},
     "x20 y0 z5 f0 s0 t0/0 G0 G90 G94 G18 M5 G54 dia"},
    {"MoveByAngleNotDrawn",
     "G18 G1 X20 Z0\nX40 ANG=135\nANG=180\nZ-30",
     {"L1 G1 0,0,0 -> 10,0,0 f0 t0", "L4 G1 20,0,0 -> 20,0,-30 f0 t0"},
     {"L2 Déplacement donné par un angle (ANG=) : non dessiné, la position ne prend que les cotes écrites",
      "L3 Déplacement donné par un angle (ANG=) : non dessiné, la position ne prend que les cotes écrites"},
     "x20 y0 z-30 f0 s0 t0/0 G1 G90 G94 G18 M5 G54 dia"},
    {"SubprogramCalls",
     "L100\nN10 l20 ; appel\nMY_SUB1\nCALL \"SUB1\"\nPCALL SUB2\nCALL\nL100 X5",
     {},
     {"L1 Sous-programme L100 non suivi : ses déplacements ne sont pas dessinés",
      "L2 Sous-programme L20 non suivi : ses déplacements ne sont pas dessinés",
      "L3 Sous-programme MY_SUB1 non suivi : ses déplacements ne sont pas dessinés",
      "L4 Sous-programme \"SUB1\" non suivi : ses déplacements ne sont pas dessinés",
      "L5 Sous-programme SUB2 non suivi : ses déplacements ne sont pas dessinés",
      "L6 Sous-programme  non suivi : ses déplacements ne sont pas dessinés"},
     kStart},
    {"NamedTools",
     "G1 X1 T=\"FINISH\" D2\nX2 T=\"ROUGH\"\nX3 T = \"FINISH\"\nX4 T5",
     {"L1 G1 0,0,0 -> 1,0,0 f0 t1000 FINISH", "L2 G1 1,0,0 -> 2,0,0 f0 t1001 ROUGH",
      "L3 G1 2,0,0 -> 3,0,0 f0 t1000 FINISH", "L4 G1 3,0,0 -> 4,0,0 f0 t5"},
     {},
     "x4 y0 z0 f0 s0 t5/2 G1 G90 G94 G17 M5 G54"},
    {"ToolNameCaseCounts", "T=\"a\"\nT=\"A\"", {}, {}, "x0 y0 z0 f0 s0 t1001/0 G0 G90 G94 G17 M5 G54 A"},
    {"ToolNumbersClamp", "T99999999999 D-3", {}, {}, "x0 y0 z0 f0 s0 t4294967295/0 G0 G90 G94 G17 M5 G54"},
    {"DwellKeepsFeedAndSpeed", "G1 F100 S500\nG4 F2\nG4 S30", {}, {}, "x0 y0 z0 f100 s500 t0/0 G1 G90 G94 G17 M5 G54"},
    {"BlockSkipIsDrawn", "/G1 X10", {"L1 G1 0,0,0 -> 10,0,0 f0 t0"}, {}, "x10 y0 z0 f0 s0 t0/0 G1 G90 G94 G17 M5 G54"},
    {"WorkOffsets", "G54 G56\nG500\nG58", {}, {}, "x0 y0 z0 f0 s0 t0/0 G0 G90 G94 G17 M5 G56"},
    // The control reads a code written with leading zeros as the code without them.
    {"CodesWithLeadingZeros", "G1 F1\nG04 F2 X10 M03 G095 G055 M008", {"L2 G1 0,0,0 -> 10,0,0 f1 t0"}, {},
     "x10 y0 z0 f1 s0 t0/0 G1 G90 G95 G17 M3 cool G55"},
    {"MotionCodesWithLeadingZero",
     "G18 DIAMON\nT1 D1\nG00 X40 Z2\nG01 X20 Z-5 F0.2\ng02 X30 Z-10 K-5\nG03 X40 Z-15 I5",
     {"L3 G0 0,0,0 -> 20,0,2 f0 t1", "L4 G1 20,0,2 -> 10,0,-5 f0.2 t1", "L5 G2 10,0,-5 -> 15,0,-10 @ 10,0,-10 f0.2 t1",
      "L6 G3 15,0,-10 -> 20,0,-15 @ 20,0,-10 f0.2 t1"},
     {},
     "x20 y0 z-15 f0.2 s0 t1/1 G3 G90 G94 G18 M5 G54 dia"},
    {"LeaderAndEndOfTape",
     "ARBRE D35 L120\n%\nG0 X10\n%\nG0 X80",
     {"L3 G0 0,0,0 -> 10,0,0 f0 t0"},
     {"L4 Fin de bande % : la suite du fichier est ignorée par la commande, elle n'est pas dessinée"},
     "x10 y0 z0 f0 s0 t0/0 G0 G90 G94 G17 M5 G54"},
    {"ArchiveHeadersAreNoMarks",
     "%_N_ARBRE_MPF\nG0 X10\n%_N_SOUS_SPF\nX20",
     {"L2 G0 0,0,0 -> 10,0,0 f0 t0", "L4 G0 10,0,0 -> 20,0,0 f0 t0"},
     {},
     "x20 y0 z0 f0 s0 t0/0 G0 G90 G94 G17 M5 G54"},
    // The contour of a cycle after M30 runs only when the cycle calls it.
    {"ProgramEndEndsTheWalk",
     "G18 DIAMON T1 D1\nG0 X200 Z200\nCYCLE95(\"C1:C1_E\",2)\nM30\nC1:\nG1 X20 Z0 F0.2\nX40 Z-20\nC1_E:",
     {"L2 G0 0,0,0 -> 100,0,200 f0 t1"},
     {"L3 Cycle CYCLE95 : son parcours n'est pas calculé, il n'est pas dessiné",
      "L4 Fin de programme : les blocs qui suivent ne s'exécutent que sur appel (sous-programme, contour de cycle), "
      "ils ne sont pas dessinés"},
     "x100 y0 z200 f0 s0 t1/1 G0 G90 G94 G18 M5 G54 dia"},
    {"ProgramEndM2WithNothingAfter", "G0 X1\nM2\n; fin", {"L1 G0 0,0,0 -> 1,0,0 f0 t0"}, {},
     "x1 y0 z0 f0 s0 t0/0 G0 G90 G94 G17 M5 G54"},
    {"SpindleCoolantConstantSpeed",
     "G96 S200 M3 M8 G95\nM4",
     {},
     {},
     "x0 y0 z0 f0 s200 t0/0 G0 G90 G95 G17 M4 cool G54 css"},
    {"StopWinsAndCoolantOff", "G96 M3 M8\nG97 M3 M5 M9 G94", {}, {}, kStart},
    {"FeedWrittenWithEqualsIsNotRead",
     "G1 F=100 X1",
     {"L1 G1 0,0,0 -> 1,0,0 f0 t0"},
     {},
     "x1 y0 z0 f0 s0 t0/0 G1 G90 G94 G17 M5 G54"},
};

// Carries only the row as its parameter. GoogleTest builds a new fixture object for each test, so
// rows can run alone or in any order.
class SiemensWalk : public ::testing::TestWithParam<Case> {};

// The single body run for each row of kCases; a new behaviour of the walker is covered by adding a
// row, not another test.
TEST_P(SiemensWalk, DrawsNotesAndState) {
  // A reference is enough, because GoogleTest keeps the parameter alive while the test runs, and
  // the text pointers in it refer to literals or to kStart, which last as long as the program.
  const Case& c = GetParam();
  // Kept in a variable because both the walk and the expected number of states are taken from the
  // same parsed program.
  const auto program = parser::parse_siemens_840d(c.program);
  // Segments and notes are compared before the states, so a wrong state count does not hide a
  // difference in the drawing. For NoMotionCodeDrawsNothing the block count is 2, so two states
  // are required although there is no segment.
  testing::expect_walk(compute_toolpath_siemens(program), program.blocks.size(), {c.segments, c.notes, c.last_state});
}

// The last argument replaces GoogleTest's numeric suffix with the row name, giving for example
// Cases/SiemensWalk.DrawsNotesAndState/ArcIJKInG17, which can be picked with a test filter and
// does not change when rows are inserted.
INSTANTIATE_TEST_SUITE_P(Cases, SiemensWalk, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A block without any code must still record a state, or the states could no longer be matched to
// the lines of the text by position.
TEST(SiemensWalkTest, EmptyAndCommentLinesRepeatTheState) {
  // The first line moves away from the start state on purpose, so a walker that recorded a fresh
  // state for an empty line would fail. The final newline opens no fourth block.
  const auto program = parser::parse_siemens_840d("G18 G1 X10 M3\n\n; commentaire\n");
  const auto t = compute_toolpath_siemens(program);
  // Three states numbered 1 to 3: the code line, the empty line and the comment line.
  expect_one_state_per_line(t, 3);
  // Comparing the one-line forms covers position, plane, motion, spindle and the other shown
  // fields at once.
  EXPECT_EQ(show(t.states[1]), show(t.states[0]));
  EXPECT_EQ(show(t.states[2]), show(t.states[0]));
}

// The notes of a block follow the steps of the walker, not the order in which the words are
// written.
TEST(SiemensWalkTest, NotesComeInStepOrder) {
  // Everything stands on one line, so line numbers cannot decide the order. TRANS is written last
  // yet noted second, and G41 is written near the front yet noted third, after the cycle and the
  // frame change.
  const auto t = compute_toolpath_siemens(parser::parse_siemens_840d("G2 G41 CHF=1 X=R1 Z1 CR=2 CYCLE95 TRANS"));
  // The whole list is compared, so swapping two steps in the walker fails here even though each
  // note is still given.
  EXPECT_EQ(notes(t),
            (Lines{"L1 Cycle CYCLE95 : son parcours n'est pas calculé, il n'est pas dessiné",
                   "L1 Décalage de repère TRANS non appliqué : la suite du tracé peut être décalée",
                   "L1 Correction de rayon G41 : le tracé suit le contour programmé, pas le centre de l'outil",
                   "L1 CHF= : chanfrein ou arrondi non dessiné (angle vif tracé)",
                   "L1 Cote calculée X=R1 non évaluée : la position est supposée inchangée",
                   "L1 Arc par rayon (CR=) : le centre n'est pas calculé, l'arc est tracé en corde"}));
}

}  // namespace
}  // namespace tornivex::toolpath
