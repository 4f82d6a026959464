#include "toolpath/fanuc.h"

#include <gtest/gtest.h>

#include "parser/fanuc.h"
#include "show.h"

namespace tornivex::toolpath {
namespace {

using parser::CodeSystem;
using testing::expect_one_state_per_line;
using testing::show;
using Lines = std::vector<std::string>;

// One table row: a program and what walking it must give. The fields are filled by position, so
// their order must match the rows.
struct Case {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  // Decides what a shared G code means. G90 with an axis word is a turning cycle under A but
  // absolute mode under B and C; G92 is a threading cycle under A and sets the origin under B,
  // where the cycles are G77, G78 and G79. Feed per minute is G98 under A and G94 under B and C,
  // so G98 F100 under B keeps G95 and just takes the feed.
  CodeSystem system;
  // Lines are split by \n and numbered from 1. Values are worked in radius: from X40 (20), U-10
  // moves by -5 to 15. When X and U share a block U wins, so X40 U10 from 0 ends at 5. Some blocks
  // carry axis words that are no move: G4 X1.5 F3 S9 changes neither position, feed nor speed, and
  // G65 P9010 X5 leaves X where it was.
  const char* program;
  // Written as line, motion, start -> end, then "@ centre" for an arc, feed and tool. From 20,0 to
  // 30,-10 (X, Z) with R10 two centres fit: 30,0 and 20,-10. G2 takes the first, G3 the second,
  // and a negative R swaps them. If half the chord exceeds R, as 11.18 does R10 on the way to
  // 30,-20, a straight G1 is drawn and noted. R9.99995 for a half chord of 10 is within tolerance,
  // and the centre is the midpoint.
  Lines segments;
  // Written as line and text, in program order. How often a note comes depends on its kind: the U
  // / W remark under B or C comes once per program, the macro remark once per block, and a simple
  // cycle is noted again on each later block that repeats it with an axis word. A value that
  // cannot be computed gives one note per word, so X-[#1+2] W[#2] gives two, and the position
  // stays as it was.
  Lines notes;
  // Order: position, feed, speed, tool/offset, motion, G90/G91, feed mode, plane, spindle, "cool",
  // work offset, "css", "dia"; the quoted words appear only when that setting is on. T1203 gives
  // 12/3. T5.7 after T0101 gives 5/1, as a short number keeps the offset. T1234567890123 gives
  // 0/23: the last two digits are the offset, and the rest does not fit 32 bits and reads 0,
  // whereas 99999999999. with a point is held at 4294967295.
  const char* last_state;  // the state after the last line
};

// Starts with a blank because rows put it after a line mark such as "L5". It must stay above
// kCases: strings at namespace scope are built in order of definition within a file, and the rows
// read it while they are built.
const std::string kProgramEnd =
    " Fin de programme : les blocs qui suivent ne s'exécutent que sur appel (sous-programme, contour de cycle), ils ne "
    "sont pas dessinés";

// Shared by G71, G72 and G73, whose notes differ only in the code put before it.
const std::string kRoughing =
    " : les passes d'ébauche ne sont pas dessinées (le contour P–Q l'est, là où il est écrit)";

// Each row starts from a fresh walk at 0,0,0 with G0 active, though a bare X100. draws nothing
// until a motion code has been read. The state can differ from what is drawn: an impossible arc is
// drawn as G1 but the mode stays G2, and a G32 thread is drawn as G1 while the state shows G0.
// Simple cycles do not move the tool, so G0 X100. after G90 X50. still starts from 0. A G71 ends
// such a cycle, and the next X20. is a plain rapid again.
const Case kCases[] = {
    {"NothingBeforeAMotionCode", CodeSystem::A, "X100. Z5.", {}, {}, "x0 y0 z0 f0 s0 t0/0 G0 G90 G95 G18 M5 G54 dia"},
    {"RapidInDiameter",
     CodeSystem::A,
     "G0 X100. Z5.",
     {"L1 G0 0,0,0 -> 50,0,5 f0 t0"},
     {},
     "x50 y0 z5 f0 s0 t0/0 G0 G90 G95 G18 M5 G54 dia"},
    {"UWIncrementalSystemA",
     CodeSystem::A,
     "G0 X40. Z2.\nG1 U-10. W-5. F0.2",
     {"L1 G0 0,0,0 -> 20,0,2 f0 t0", "L2 G1 20,0,2 -> 15,0,-3 f0.2 t0"},
     {},
     "x15 y0 z-3 f0.2 s0 t0/0 G1 G90 G95 G18 M5 G54 dia"},
    {"UWSystemBNotedOnce",
     CodeSystem::B,
     "G0 X40. Z2.\nG1 U-10. W-5. F0.2\nU-2.",
     {"L1 G0 0,0,0 -> 20,0,2 f0 t0", "L2 G1 20,0,2 -> 15,0,-3 f0.2 t0", "L3 G1 15,0,-3 -> 14,0,-3 f0.2 t0"},
     {"L2 U / W en système de codes B ou C : lus comme incréments, à vérifier sur votre machine"},
     "x14 y0 z-3 f0.2 s0 t0/0 G1 G90 G95 G18 M5 G54 dia"},
    {"UWinsOverX",
     CodeSystem::A,
     "G1 X40. U10.",
     {"L1 G1 0,0,0 -> 5,0,0 f0 t0"},
     {},
     "x5 y0 z0 f0 s0 t0/0 G1 G90 G95 G18 M5 G54 dia"},
    {"G91IncrementalSystemB",
     CodeSystem::B,
     "G0 X40. Z2.\nG91\nG1 X10. Z-5.",
     {"L1 G0 0,0,0 -> 20,0,2 f0 t0", "L3 G1 20,0,2 -> 25,0,-3 f0 t0"},
     {},
     "x25 y0 z-3 f0 s0 t0/0 G1 G91 G95 G18 M5 G54 dia"},
    {"G91IncrementalSystemC",
     CodeSystem::C,
     "G0 X40. Z2.\nG91\nG1 X10. Z-5.\nG90 X10.",
     {"L1 G0 0,0,0 -> 20,0,2 f0 t0", "L3 G1 20,0,2 -> 25,0,-3 f0 t0", "L4 G1 25,0,-3 -> 5,0,-3 f0 t0"},
     {},
     "x5 y0 z-3 f0 s0 t0/0 G1 G90 G95 G18 M5 G54 dia"},
    {"G91IgnoredInSystemA",
     CodeSystem::A,
     "G0 X40. Z2.\nG91\nG1 X10. Z-5.",
     {"L1 G0 0,0,0 -> 20,0,2 f0 t0", "L3 G1 20,0,2 -> 5,0,-5 f0 t0"},
     {},
     "x5 y0 z-5 f0 s0 t0/0 G1 G90 G95 G18 M5 G54 dia"},
    {"ArcRClockwise",
     CodeSystem::A,
     "G0 X40. Z0.\nG2 X60. Z-10. R10.",
     {"L1 G0 0,0,0 -> 20,0,0 f0 t0", "L2 G2 20,0,0 -> 30,0,-10 @ 30,0,0 f0 t0"},
     {},
     "x30 y0 z-10 f0 s0 t0/0 G2 G90 G95 G18 M5 G54 dia"},
    {"ArcRCounterClockwise",
     CodeSystem::A,
     "G0 X40. Z0.\nG3 X60. Z-10. R10.",
     {"L1 G0 0,0,0 -> 20,0,0 f0 t0", "L2 G3 20,0,0 -> 30,0,-10 @ 20,0,-10 f0 t0"},
     {},
     "x30 y0 z-10 f0 s0 t0/0 G3 G90 G95 G18 M5 G54 dia"},
    {"ArcNegativeRTakesTheOtherSide",
     CodeSystem::A,
     "G0 X40. Z0.\nG2 X60. Z-10. R-10.",
     {"L1 G0 0,0,0 -> 20,0,0 f0 t0", "L2 G2 20,0,0 -> 30,0,-10 @ 20,0,-10 f0 t0"},
     {},
     "x30 y0 z-10 f0 s0 t0/0 G2 G90 G95 G18 M5 G54 dia"},
    {"ArcHalfCircleWithinTolerance",
     CodeSystem::A,
     "G0 X40. Z0.\nG2 Z-20. R9.99995",
     {"L1 G0 0,0,0 -> 20,0,0 f0 t0", "L2 G2 20,0,0 -> 20,0,-20 @ 20,0,-10 f0 t0"},
     {},
     "x20 y0 z-20 f0 s0 t0/0 G2 G90 G95 G18 M5 G54 dia"},
    {"ArcRTooSmallIsAChord",
     CodeSystem::A,
     "G0 X40. Z0.\nG2 X60. Z-20. R10.",
     {"L1 G0 0,0,0 -> 20,0,0 f0 t0", "L2 G1 20,0,0 -> 30,0,-20 f0 t0"},
     {"L2 Arc R10 impossible entre ces deux points : tracé en corde"},
     "x30 y0 z-20 f0 s0 t0/0 G2 G90 G95 G18 M5 G54 dia"},
    {"ArcNegativeRTooSmall",
     CodeSystem::A,
     "G3 X60. Z-20. R-2.5",
     {"L1 G1 0,0,0 -> 30,0,-20 f0 t0"},
     {"L1 Arc R-2.5 impossible entre ces deux points : tracé en corde"},
     "x30 y0 z-20 f0 s0 t0/0 G3 G90 G95 G18 M5 G54 dia"},
    {"ArcWithoutLength",
     CodeSystem::A,
     "G2 X0. Z0. R5.",
     {"L1 G1 0,0,0 -> 0,0,0 f0 t0"},
     {"L1 Arc R5 impossible entre ces deux points : tracé en corde"},
     "x0 y0 z0 f0 s0 t0/0 G2 G90 G95 G18 M5 G54 dia"},
    {"ArcIK",
     CodeSystem::A,
     "G0 X40. Z0.\nG3 X60. Z-10. I0. K-10.",
     {"L1 G0 0,0,0 -> 20,0,0 f0 t0", "L2 G3 20,0,0 -> 30,0,-10 @ 20,0,-10 f0 t0"},
     {},
     "x30 y0 z-10 f0 s0 t0/0 G3 G90 G95 G18 M5 G54 dia"},
    {"ArcIKUnevaluatedIsZero",
     CodeSystem::A,
     "G0 X40. Z0.\nG2 W-10. I#1 K-5.",
     {"L1 G0 0,0,0 -> 20,0,0 f0 t0", "L2 G2 20,0,0 -> 20,0,-10 @ 20,0,-5 f0 t0"},
     {},
     "x20 y0 z-10 f0 s0 t0/0 G2 G90 G95 G18 M5 G54 dia"},
    {"TurningCycleSystemA",
     CodeSystem::A,
     "G90 X50. Z-30. F0.25\nX45.\nG0 X100.",
     {"L3 G0 0,0,0 -> 50,0,0 f0.25 t0"},
     {"L1 Cycle simple G90 (chariotage) : la passe n'est pas dessinée",
      "L2 Cycle simple G90 (chariotage) : la passe n'est pas dessinée"},
     "x50 y0 z0 f0.25 s0 t0/0 G0 G90 G95 G18 M5 G54 dia"},
    {"ThreadingAndFacingCyclesSystemA",
     CodeSystem::A,
     "G92 X30. Z-20. F1.5\nG94 X0. Z-1.\nG1 Z-2.",
     {"L3 G1 0,0,0 -> 0,0,-2 f1.5 t0"},
     {"L1 Cycle simple G92 (filetage) : la passe n'est pas dessinée",
      "L2 Cycle simple G94 (dressage) : la passe n'est pas dessinée"},
     "x0 y0 z-2 f1.5 s0 t0/0 G1 G90 G95 G18 M5 G54 dia"},
    {"G90IsAbsoluteInSystemB",
     CodeSystem::B,
     "G0 X10. Z0.\nG90 X50. Z-30.\nG77 X40. Z-30.\nG78 X30.\nG79 Z-1.",
     {"L1 G0 0,0,0 -> 5,0,0 f0 t0", "L2 G0 5,0,0 -> 25,0,-30 f0 t0"},
     {"L3 Cycle simple G77 (chariotage) : la passe n'est pas dessinée",
      "L4 Cycle simple G78 (filetage) : la passe n'est pas dessinée",
      "L5 Cycle simple G79 (dressage) : la passe n'est pas dessinée"},
     "x25 y0 z-30 f0 s0 t0/0 G0 G90 G95 G18 M5 G54 dia"},
    {"CycleWithoutAxisWordDrawsNothing",
     CodeSystem::A,
     "G90\nF0.3",
     {},
     {},
     "x0 y0 z0 f0.3 s0 t0/0 G0 G90 G95 G18 M5 G54 dia"},
    {"OriginSettingSystemA",
     CodeSystem::A,
     "G50 X200. Z100. S2500",
     {},
     {"L1 G50 : réglage de l'origine (la position courante prend ces cotes), aucun déplacement"},
     "x100 y0 z100 f0 s0 t0/0 G0 G90 G95 G18 M5 G54 dia"},
    {"OriginSettingSystemB",
     CodeSystem::B,
     "G0 X10. Z5.\nG92 Z7.\nG92 S3000",
     {"L1 G0 0,0,0 -> 5,0,5 f0 t0"},
     {"L2 G92 : réglage de l'origine (la position courante prend ces cotes), aucun déplacement"},
     "x5 y0 z7 f0 s0 t0/0 G0 G90 G95 G18 M5 G54 dia"},
    {"ReferenceReturn",
     CodeSystem::A,
     "G0 X40. Z2.\nG28 U0. W0.\nG30 U0.",
     {"L1 G0 0,0,0 -> 20,0,2 f0 t0"},
     {"L2 Retour au point de référence : non dessiné, la position qui suit est supposée inchangée",
      "L3 Retour au point de référence : non dessiné, la position qui suit est supposée inchangée"},
     "x20 y0 z2 f0 s0 t0/0 G0 G90 G95 G18 M5 G54 dia"},
    {"MacroCallsAndSettings",
     CodeSystem::A,
     "G1 X10.\nG65 P9010 X5.\nG10 P1 X0.\nG66 P9011",
     {"L1 G1 0,0,0 -> 5,0,0 f0 t0"},
     {"L2 G65 : réglage ou appel de macro non suivi", "L3 G10 : réglage ou appel de macro non suivi",
      "L4 G66 : réglage ou appel de macro non suivi"},
     "x5 y0 z0 f0 s0 t0/0 G1 G90 G95 G18 M5 G54 dia"},
    {"SubprogramStillDrawsItsMove",
     CodeSystem::A,
     "G1 X10. M98 P1000",
     {"L1 G1 0,0,0 -> 5,0,0 f0 t0"},
     {"L1 Sous-programme M98 non suivi : ses déplacements ne sont pas dessinés"},
     "x5 y0 z0 f0 s0 t0/0 G1 G90 G95 G18 M5 G54 dia"},
    {"MacroKeywordsOncePerBlock",
     CodeSystem::A,
     "IF [#1 GT 10] GOTO 100\nWHILE [#1 LT 5] DO 1",
     {},
     {"L1 Macro (IF / WHILE / GOTO) : les sauts ne sont pas suivis, le tracé lit les blocs dans l'ordre",
      "L2 Macro (IF / WHILE / GOTO) : les sauts ne sont pas suivis, le tracé lit les blocs dans l'ordre"},
     "x0 y0 z0 f0 s0 t0/0 G0 G90 G95 G18 M5 G54 dia"},
    {"RadiusCompensation",
     CodeSystem::A,
     "G1 G41 G42 X10.",
     {"L1 G1 0,0,0 -> 5,0,0 f0 t0"},
     {"L1 Correction de rayon G41 : le tracé suit le contour programmé, pas le centre de l'outil",
      "L1 Correction de rayon G42 : le tracé suit le contour programmé, pas le centre de l'outil"},
     "x5 y0 z0 f0 s0 t0/0 G1 G90 G95 G18 M5 G54 dia"},
    {"ChamferAndFillet",
     CodeSystem::A,
     "G1 X30. ,C1.\nZ-10. ,R2.\nZ-12. R3.",
     {"L1 G1 0,0,0 -> 15,0,0 f0 t0", "L2 G1 15,0,0 -> 15,0,-10 f0 t0", "L3 G1 15,0,-10 -> 15,0,-12 f0 t0"},
     {"L1 Chanfrein ou arrondi ,C / ,R non dessiné (angle vif tracé)",
      "L2 Chanfrein ou arrondi ,C / ,R non dessiné (angle vif tracé)"},
     "x15 y0 z-12 f0 s0 t0/0 G1 G90 G95 G18 M5 G54 dia"},
    {"ThreadIsALine",
     CodeSystem::A,
     "G0 X30. Z2.\nG32 Z-20. F1.5\nZ-30.\nG33 Z-40.",
     {"L1 G0 0,0,0 -> 15,0,2 f0 t0", "L2 G1 15,0,2 -> 15,0,-20 f1.5 t0", "L3 G1 15,0,-20 -> 15,0,-30 f1.5 t0",
      "L4 G1 15,0,-30 -> 15,0,-40 f1.5 t0"},
     {"L2 Filetage G32 : dessiné comme une simple ligne", "L4 Filetage G32 : dessiné comme une simple ligne"},
     "x15 y0 z-40 f1.5 s0 t0/0 G0 G90 G95 G18 M5 G54 dia"},
    {"ThreadEndsASimpleCycle",
     CodeSystem::A,
     "G90 X50. Z-30.\nG32 Z-40.",
     {"L2 G1 0,0,0 -> 0,0,-40 f0 t0"},
     {"L1 Cycle simple G90 (chariotage) : la passe n'est pas dessinée",
      "L2 Filetage G32 : dessiné comme une simple ligne"},
     "x0 y0 z-40 f0 s0 t0/0 G0 G90 G95 G18 M5 G54 dia"},
    {"UnevaluatedCoordinate",
     CodeSystem::A,
     "G1 X#101 Z-10.\nX-[#1+2] W[#2]",
     {"L1 G1 0,0,0 -> 0,0,-10 f0 t0", "L2 G1 0,0,-10 -> 0,0,-10 f0 t0"},
     {"L1 Cote calculée X#101 non évaluée : la position est supposée inchangée",
      "L2 Cote calculée X-[#1+2] non évaluée : la position est supposée inchangée",
      "L2 Cote calculée W[#2] non évaluée : la position est supposée inchangée"},
     "x0 y0 z-10 f0 s0 t0/0 G1 G90 G95 G18 M5 G54 dia"},
    {"LonePointIsUnevaluated",
     CodeSystem::A,
     "G1 X. Z-1.",
     {"L1 G1 0,0,0 -> 0,0,-1 f0 t0"},
     {"L1 Cote calculée . non évaluée : la position est supposée inchangée"},
     "x0 y0 z-1 f0 s0 t0/0 G1 G90 G95 G18 M5 G54 dia"},
    {"ToolAndOffset",
     CodeSystem::A,
     "T0303\nT5\nG0 X10. T1203",
     {"L3 G0 0,0,0 -> 5,0,0 f0 t12"},
     {},
     "x5 y0 z0 f0 s0 t12/3 G0 G90 G95 G18 M5 G54 dia"},
    {"ToolKeepsOffsetAndClamps",
     CodeSystem::A,
     "T0101\nT5.7\nT99999999999.",
     {},
     {},
     "x0 y0 z0 f0 s0 t4294967295/1 G0 G90 G95 G18 M5 G54 dia"},
    {"ToolTooLargeReadsZero",
     CodeSystem::A,
     "T1234567890123",
     {},
     {},
     "x0 y0 z0 f0 s0 t0/23 G0 G90 G95 G18 M5 G54 dia"},
    {"ToolWithoutNumberIgnored",
     CodeSystem::A,
     "T0202\nT#1 T0303",
     {},
     {},
     "x0 y0 z0 f0 s0 t2/2 G0 G90 G95 G18 M5 G54 dia"},
    {"SpindleCoolantConstantSpeed",
     CodeSystem::A,
     "G96 S200 M3 M8\nG55 M4",
     {},
     {},
     "x0 y0 z0 f0 s200 t0/0 G0 G90 G95 G18 M4 cool G55 css dia"},
    {"SpindleStopCoolantOffConstantRpm",
     CodeSystem::A,
     "G96 S200 M3 M8\nG97 S1200 M5 M9 G59",
     {},
     {},
     "x0 y0 z0 f0 s1200 t0/0 G0 G90 G95 G18 M5 G59 dia"},
    // Feed per minute / per revolution: G98 / G99 under system A, G94 / G95
    // under B and C.
    {"FeedPerMinuteSystemA", CodeSystem::A, "G98 F100", {}, {}, "x0 y0 z0 f100 s0 t0/0 G0 G90 G94 G18 M5 G54 dia"},
    {"FeedPerRevolutionSystemA",
     CodeSystem::A,
     "G98\nG99 F0.2",
     {},
     {},
     "x0 y0 z0 f0.2 s0 t0/0 G0 G90 G95 G18 M5 G54 dia"},
    {"FeedPerMinuteSystemB", CodeSystem::B, "G94 F100", {}, {}, "x0 y0 z0 f100 s0 t0/0 G0 G90 G94 G18 M5 G54 dia"},
    {"FeedPerRevolutionSystemB",
     CodeSystem::B,
     "G94\nG95 F0.2",
     {},
     {},
     "x0 y0 z0 f0.2 s0 t0/0 G0 G90 G95 G18 M5 G54 dia"},
    {"G98IsNoFeedCodeUnderSystemB", CodeSystem::B, "G98 F100", {}, {}, "x0 y0 z0 f100 s0 t0/0 G0 G90 G95 G18 M5 G54 dia"},
    {"FeedPerRevolutionSystemC",
     CodeSystem::C,
     "G94\nG95 F0.2",
     {},
     {},
     "x0 y0 z0 f0.2 s0 t0/0 G0 G90 G95 G18 M5 G54 dia"},
    {"FeedCodesSystemC",
     CodeSystem::C,
     "G94 F150\nG0 X10.",
     {"L2 G0 0,0,0 -> 5,0,0 f150 t0"},
     {},
     "x5 y0 z0 f150 s0 t0/0 G0 G90 G94 G18 M5 G54 dia"},
    {"LeadingZerosInCodes",
     CodeSystem::A,
     "G01 X10. F0.1 M03",
     {"L1 G1 0,0,0 -> 5,0,0 f0.1 t0"},
     {},
     "x5 y0 z0 f0.1 s0 t0/0 G1 G90 G95 G18 M3 G54 dia"},
    {"DwellNeverMoves",
     CodeSystem::A,
     "G1 X10. F0.2 S500\nG4 X1.5 F3 S9",
     {"L1 G1 0,0,0 -> 5,0,0 f0.2 t0"},
     {},
     "x5 y0 z0 f0.2 s500 t0/0 G1 G90 G95 G18 M5 G54 dia"},
    {"RepetitiveCycles",
     CodeSystem::A,
     "G70 P10 Q20\nG71 U2. R1.\nG72 W2.\nG73 U1.\nG74 R1.\nG75 X20. Z-5.\nG76 X20. Z-30.",
     {},
     {"L1 Cycle G70 (finition du contour P–Q) : le contour est dessiné là où il est écrit, pas répété ici",
      "L2 Cycle G71" + kRoughing, "L3 Cycle G72" + kRoughing, "L4 Cycle G73" + kRoughing,
      "L5 Cycle G74 (perçage / gorge en reprises) : non dessiné",
      "L6 Cycle G75 (perçage / gorge en reprises) : non dessiné", "L7 Cycle de filetage G76 : non dessiné"},
     "x0 y0 z0 f0 s0 t0/0 G0 G90 G95 G18 M5 G54 dia"},
    {"RepetitiveCycleEndsSimpleCycle",
     CodeSystem::A,
     "G0 X10.\nG90 X50. Z-30.\nG71 U1.\nX20.",
     {"L1 G0 0,0,0 -> 5,0,0 f0 t0", "L4 G0 5,0,0 -> 10,0,0 f0 t0"},
     {"L2 Cycle simple G90 (chariotage) : la passe n'est pas dessinée", "L3 Cycle G71" + kRoughing},
     "x10 y0 z0 f0 s0 t0/0 G0 G90 G95 G18 M5 G54 dia"},
    {"EndOfTape",
     CodeSystem::A,
     "%\nG0 X10.\n%\nG0 X80.\n",
     {"L2 G0 0,0,0 -> 5,0,0 f0 t0"},
     {"L3 Fin de bande % : la suite du fichier est ignorée par la commande, elle n'est pas dessinée"},
     "x5 y0 z0 f0 s0 t0/0 G0 G90 G95 G18 M5 G54 dia"},
    {"LeaderBeforeTheFirstMark",
     CodeSystem::A,
     "PART 35\n%\nO1000;\nG0 X10. Z2.;\nG1 Z-5. F0.2;\nM30;\n%",
     {"L4 G0 0,0,0 -> 5,0,2 f0 t0", "L5 G1 5,0,2 -> 5,0,-5 f0.2 t0"},
     {},
     "x5 y0 z-5 f0.2 s0 t0/0 G1 G90 G95 G18 M5 G54 dia"},
    {"ProgramEndEndsTheWalk",
     CodeSystem::A,
     "O1000\nT0101 M3\nG0 X20. Z2.\nM98 P2000\nM30\n(SOUS-PROGRAMME)\nO2000\nG1 X10. Z-5. F0.2 M5\nM99\n%\nG0 X99.",
     {"L3 G0 0,0,0 -> 10,0,2 f0 t1"},
     {"L4 Sous-programme M98 non suivi : ses déplacements ne sont pas dessinés", "L5" + kProgramEnd,
      "L10 Fin de bande % : la suite du fichier est ignorée par la commande, elle n'est pas dessinée"},
     "x10 y0 z2 f0 s0 t1/1 G0 G90 G95 G18 M3 G54 dia"},
    {"ProgramEndM02WithNothingAfter",
     CodeSystem::A,
     "G0 X20.\nM02\n(FIN)\n%\n",
     {"L1 G0 0,0,0 -> 10,0,0 f0 t0"},
     {},
     "x10 y0 z0 f0 s0 t0/0 G0 G90 G95 G18 M5 G54 dia"},
    {"EndOfTapeAtTheEnd",
     CodeSystem::A,
     "O1000\nG0 X10.\n%\n\n",
     {"L2 G0 0,0,0 -> 5,0,0 f0 t0"},
     {},
     "x5 y0 z0 f0 s0 t0/0 G0 G90 G95 G18 M5 G54 dia"},
    {"OverflowingNumberStaysInfinite",
     CodeSystem::A,
     "G0 X1"
     "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000.",
     {"L1 G0 0,0,0 -> null,0,0 f0 t0"},
     {},
     "xnull y0 z0 f0 s0 t0/0 G0 G90 G95 G18 M5 G54 dia"},
};

// Adds nothing to the GoogleTest base; it ties the Case type to the tests that receive a row
// through GetParam().
class FanucWalk : public ::testing::TestWithParam<Case> {};

TEST_P(FanucWalk, DrawsNotesAndState) {
  const Case& c = GetParam();
  const auto program = parser::parse_fanuc(c.program);
  // The block count goes along with the expected texts, because the number of lines walked cannot
  // be told from the segments or notes: a line may give none of either.
  testing::expect_walk(compute_toolpath_fanuc(program, c.system), program.blocks.size(),
                       {c.segments, c.notes, c.last_state});
}

// Without this function GoogleTest would number the rows; with it a failure reads as
// Cases/FanucWalk.DrawsNotesAndState/RapidInDiameter.
INSTANTIATE_TEST_SUITE_P(Cases, FanucWalk, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty text has no line at all, so there is not even a start state, unlike a text made of
// blank lines.
TEST(FanucWalkTest, EmptyProgramGivesFourEmptyLists) {
  const auto t = compute_toolpath_fanuc(parser::parse_fanuc(""), CodeSystem::A);
  EXPECT_TRUE(t.segments.empty() && t.states.empty() && t.state_lines.empty() && t.non_traces.empty());
}

// Three newlines make three lines, not four, and each blank line records the start state
// unchanged.
TEST(FanucWalkTest, BlankLinesGiveStartStates) {
  const auto t = compute_toolpath_fanuc(parser::parse_fanuc("\n\n\n"), CodeSystem::A);
  expect_one_state_per_line(t, 3);
  for (const auto& s : t.states) EXPECT_EQ(show(s), "x0 y0 z0 f0 s0 t0/0 G0 G90 G95 G18 M5 G54 dia");
  EXPECT_TRUE(t.segments.empty() && t.non_traces.empty());
}

// Past the % the walk still records a state for each line, so that an index stays matched to its
// line, but it no longer applies the words: G1 X20., M3 and T0202 change nothing.
TEST(FanucWalkTest, LinesAfterEndOfTapeOnlyGetSnapshots) {
  const auto t = compute_toolpath_fanuc(parser::parse_fanuc("G0 X10.\n%\nG1 X20. M3\nT0202"), CodeSystem::A);
  expect_one_state_per_line(t, 4);
  // Index 1 is the % line and index 3 the last one; equal texts mean that nothing between them was
  // taken in.
  EXPECT_EQ(show(t.states[3]), show(t.states[1]));
  EXPECT_EQ(t.segments.size(), 1u);
}

// The first word with the letter and a value wins, so "X Z1. X7." gives 7 because the bare X is
// passed over, while "X#1;X5." stays unevaluated although a number follows. An R after a comma
// belongs to a corner and does not count as R. Letters match in either case, and the text of an
// unevaluated word comes back in capitals, x[#1+2] as X[#1+2]. A lone point is reported as "."
// without its letter.
TEST(FanucWalkTest, WordValue) {
  struct Row {
    const char* block;
    char letter;
    const char* expected;
  } rows[] = {
      {"G1 X-5.", 'X', "number -5"},
      {"g1 x10", 'X', "number 10"},
      {"G1 Z-5.", 'X', "absent"},
      {"G1 X#101", 'X', "unevaluated X#101"},
      {"G1 x[#1+2]Z5.", 'X', "unevaluated X[#1+2]"},
      {"G1 X-#1 F0.2", 'X', "unevaluated X-#1"},
      {"G1 X. Z1.", 'X', "unevaluated ."},
      {"G1 X30. ,R2.", 'R', "absent"},
      {"G1 X30. ,R2. R5.", 'R', "number 5"},
      {"G1 X Z1. X7.", 'X', "number 7"},
      {"G1 X", 'X', "absent"},
      {"G1 X#1;X5.", 'X', "unevaluated X#1"},
  };
  for (const auto& row : rows) {
    const auto program = parser::parse_fanuc(row.block);
    // Each row is a single line, so its words are all in block 0.
    const auto v = word_value(program.blocks[0].tokens, row.letter);
    // number is read only for the Number form and text only for the unevaluated one, so the form
    // must be tested first.
    std::string shown = v.form == WordValue::Form::Absent   ? "absent"
                        : v.form == WordValue::Form::Number ? "number " + testing::num(v.number)
                                                            : "unevaluated " + v.text;
    EXPECT_EQ(shown, row.expected) << row.block;
  }
}

}  // namespace
}  // namespace tornivex::toolpath
