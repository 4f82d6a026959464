// The Fanuc rule set over program texts read by the Fanuc parser.

#include "validator/rules_fanuc.h"

#include <gtest/gtest.h>

#include "findings.h"
#include "parser/fanuc.h"

namespace tornivex::validator {
namespace {

using testing::Case;
using testing::forms;

// Parses and checks each row from scratch, so no open loop or speed limit passes from one row to
// the next. Findings are compared in order, and an empty list demands that there are none.
void run_cases(const std::vector<Case>& cases) {
  testing::expect_findings(cases, parser::parse_fanuc, check_fanuc_rules);
}

// Columns start at 0 and the end is exclusive: in "(A) (B" the open comment covers 4-6. The
// finding spans the comment up to the end of its line.
TEST(FanucRules, Comments) {
  run_cases({
      {"never closed", "(COMMENTAIRE",
       {"FE01 Error 1 0-12 Commentaire ouvert par « ( » et jamais fermé : la commande refusera le bloc"}},
      {"closed", "G0 (A)\nM30", {}},
      // The comment ends at the first ")", the rest is read on.
      {"no nesting", "(A (B) C)\nM30", {}},
      {"second comment open", "(A) (B",
       {"FE01 Error 1 4-6 Commentaire ouvert par « ( » et jamais fermé : la commande refusera le bloc"}},
  });
}

// Brackets are counted per block, so a "]" on the next line does not close an earlier "[". Only
// the totals matter, and the single finding sits on the first bracket of the block: column 5 in
// "#1 = [#2 + [#3 * 2]", with 2 opened and 1 closed.
TEST(FanucRules, Brackets) {
  run_cases({
      {"one more open", "#1 = [#2 + [#3 * 2]", {"FE02 Error 1 5-6 Crochets déséquilibrés : 2 « [ » pour 1 « ] »"}},
      {"close first", "#1=#2]", {"FE02 Error 1 5-6 Crochets déséquilibrés : 0 « [ » pour 1 « ] »"}},
      {"balanced", "#1=[#2+[#3]]\nIF[#1GT10]GOTO1\nN1 M30", {}},
      {"once per block", "[[[\n]", {"FE02 Error 1 0-1 Crochets déséquilibrés : 3 « [ » pour 0 « ] »",
                                     "FE02 Error 2 0-1 Crochets déséquilibrés : 0 « [ » pour 1 « ] »"}},
  });
}

// An END closes the newest open DO of its own number, even when other loops were opened after it,
// so DO1 DO2 END1 END2 is accepted. A stray END is reported at its block, but a DO can only be
// judged once the whole program is read, which is why open loops come last. DO or END without a
// plain number is passed over.
TEST(FanucRules, Loops) {
  run_cases({
      {"pair", "WHILE[#1LT10]DO1\n#1=#1+1\nEND1", {}},
      {"end without do", "END2", {"FE04 Error 1 0-3 END2 sans DO2 ouvert avant"}},
      {"end closes the older loop", "DO1\nDO2\nEND1\nEND2", {}},
      {"entries above stay open", "DO1\nDO2\nEND1\nEND1",
       {"FE04 Error 4 0-3 END1 sans DO1 ouvert avant",
        "FE04 Error 2 0-2 DO2 sans END2 : la boucle n'est jamais fermée"}},
      {"newest of a number closes first", "DO1\nDO1\nEND1",
       {"FE04 Error 1 0-2 DO1 sans END1 : la boucle n'est jamais fermée"}},
      {"open loops after every block finding, oldest first", "DO3\nDO4\n(OPEN",
       {"FE01 Error 3 0-5 Commentaire ouvert par « ( » et jamais fermé : la commande refusera le bloc",
        "FE04 Error 1 0-2 DO3 sans END3 : la boucle n'est jamais fermée",
        "FE04 Error 2 0-2 DO4 sans END4 : la boucle n'est jamais fermée"}},
      {"without number", "DO #1\nEND\nEND [1]", {}},
      {"fraction dropped", "DO1.9\nEND1", {}},
      {"lower case", "do5\nend5", {}},
  });
}

// Targets are searched in the whole text, also after the end of tape where the other checks stop.
// Numbers are compared by value after clamping to 32 bits: N0010 answers GOTO10, -5 becomes 0 and
// 99999999999 becomes 4294967295.
TEST(FanucRules, Jumps) {
  run_cases({
      {"target after the final end of tape", "%\nO1000\nGOTO100\nM30\n%\nN100", {}},
      {"missing target", "GOTO100", {"FE03 Error 1 0-4 GOTO 100 : aucun bloc N100 dans le programme"}},
      {"variable target", "GOTO #5", {}},
      {"negative number reads as 0", "GOTO-5", {"FE03 Error 1 0-4 GOTO 0 : aucun bloc N0 dans le programme"}},
      {"large number clamped",
       "GOTO99999999999",
       {"FE03 Error 1 0-4 GOTO 4294967295 : aucun bloc N4294967295 dans le programme"}},
      {"clamped number found", "N4294967295\nGOTO 99999999999", {}},
      {"leading zeros of N", "N0010 M30\nGOTO10", {}},
  });
}

// The finding covers only the letter, so Q200 at column 9 gives 9-10. The first P decides: in "P#1
// P5" it has no plain number, and P5 is not looked at instead. G071 counts as G71, but G70.1 and
// G74 are not contour cycles.
TEST(FanucRules, CycleContour) {
  run_cases({
      {"Q missing", "N100 G0 X10.\nG71 P100 Q200 U0.5 W0.1 F0.25\nM30",
       {"FE05 Error 2 9-10 Q200 : le contour du cycle commence ou finit au bloc N200, absent du programme"}},
      {"both missing, P first, letters in capitals", "G071 p5 q6",
       {"FE05 Error 1 5-6 P5 : le contour du cycle commence ou finit au bloc N5, absent du programme",
        "FE05 Error 1 8-9 Q6 : le contour du cycle commence ou finit au bloc N6, absent du programme"}},
      {"no P or Q", "G71 U2. R1.\nM30", {}},
      {"not a contour cycle", "G70.1 P5 Q6\nG74 P5\nM30", {}},
      {"only the first P counts", "G70 P#1 P5", {}},
      {"present", "G70 P10 Q20\nN10 G1 X1\nN20 M30", {}},
  });
}

// A limit counts only when G50 or G92 has an S in its block, and it may stand in the same block as
// G96. Only the first G96 without a limit is reported, with the width as written: G0096 covers
// 0-5.
TEST(FanucRules, MaximumSpeed) {
  run_cases({
      {"set before", "G50 S2000\nG96 S180", {}},
      {"same block", "G50 S2000 G96 S180", {}},
      {"G92 S", "G92 S3000\nG96", {}},
      {"once per program", "G96 S180\nG96 S200",
       {"FW01 Warning 1 0-3 G96 sans vitesse maxi avant (G50 S… ou G92 S… selon la machine) : la broche accélère "
        "quand le diamètre diminue"}},
      {"G50 without S", "G50\nG0096 G96",
       {"FW01 Warning 2 0-5 G96 sans vitesse maxi avant (G50 S… ou G92 S… selon la machine) : la broche accélère "
        "quand le diamètre diminue"}},
  });
}

// The finding is placed on the first token of the last block that is not blank, so trailing empty
// lines do not move it. That block may lie after the end of tape, although an M30 there does not
// count as an end.
TEST(FanucRules, ProgramEnd) {
  run_cases({
      {"after the second end of tape", "%\nO1000\nG0 X10.\n%\nG1 X20.",
       {"FW02 Warning 5 0-2 Pas de fin de programme (M30, M02 ou M99 pour un sous-programme)"}},
      {"an end after the end of tape does not count", "G0 X1\n%\nM30",
       {"FW02 Warning 3 0-3 Pas de fin de programme (M30, M02 ou M99 pour un sous-programme)"}},
      {"blank lines never hold it", "G0 X1\n(FIN)\n\n   \n",
       {"FW02 Warning 2 0-5 Pas de fin de programme (M30, M02 ou M99 pour un sous-programme)"}},
      {"comments only", "(A)\n(B)", {}},
      {"M02", "G0 X1\nM02", {}},
      {"M99", "G0 X1\nM99", {}},
      {"M300 is no end", "G0 X1 M300",
       {"FW02 Warning 1 0-2 Pas de fin de programme (M30, M02 ou M99 pour un sous-programme)"}},
      {"tape start changes nothing", "%\n%\nG0 X1\nM30", {}},
      {"blocks after the end of tape are not examined", "G0 X1\nM30\n%\n(OPEN\nEND9", {}},
  });
}

TEST(FanucRules, TapeLeader) {
  run_cases({
      // A title before the first "%" is skipped as the control skips it.
      {"leader", "PART 35\n%\nO1000;\nG0 X10.;\nG1 Z-5. F0.2;\nM30;\n%", {}},
      {"leader before a blank line and two marks", "(ARBRE 35)\n%\n\n%\nEND2\nG0 X1\nM30\n%\nEND3",
       {"FE04 Error 5 0-3 END2 sans DO2 ouvert avant"}},
      {"the mark after the leader carries the program number", "\xE7\x8E\x8B 35\n%O8010;\nEND2\nG0 X1\nM30\n%",
       {"FE04 Error 3 0-3 END2 sans DO2 ouvert avant"}},
      // A block with a code or a program number is a program, and the "%" after it its end.
      {"program before the first mark", "O1000\nX10.\n%\nM30",
       {"FW02 Warning 4 0-3 Pas de fin de programme (M30, M02 ou M99 pour un sous-programme)"}},
  });
}

TEST(FanucRules, SubprogramsAfterTheEnd) {
  // The blocks after M30 are still checked, and their numbers found.
  run_cases({
      {"subprogram in the same file",
       "O1000\nG71 P100 Q200 U0.5 W0.1 F0.25\nM98 P2000\nM30\nO2000\nN100 G1 X10.\nN200 Z-5. (FIN\nM99",
       {"FE01 Error 7 10-14 Commentaire ouvert par « ( » et jamais fermé : la commande refusera le bloc"}},
  });
}

// Within a block the order is comment, brackets, loop and jump keywords, cycle contour, then
// speed, whatever the columns: the comment at column 24 comes before the bracket at 11. Loops and
// jumps share one pass, so END1, GOTO5 and END2 are reported as written.
TEST(FanucRules, OrderAndPlaces) {
  run_cases({
      {"within a block", "G96 G71 P9 [ END2 GOTO7 (X",
       {"FE01 Error 1 24-26 Commentaire ouvert par « ( » et jamais fermé : la commande refusera le bloc",
        "FE02 Error 1 11-12 Crochets déséquilibrés : 1 « [ » pour 0 « ] »",
        "FE04 Error 1 13-16 END2 sans DO2 ouvert avant",
        "FE03 Error 1 18-22 GOTO 7 : aucun bloc N7 dans le programme",
        "FE05 Error 1 8-9 P9 : le contour du cycle commence ou finit au bloc N9, absent du programme",
        "FW01 Warning 1 0-3 G96 sans vitesse maxi avant (G50 S… ou G92 S… selon la machine) : la broche accélère "
        "quand le diamètre diminue"}},
      {"keywords in token order", "END1 GOTO5 END2",
       {"FE04 Error 1 0-3 END1 sans DO1 ouvert avant",
        "FE03 Error 1 5-9 GOTO 5 : aucun bloc N5 dans le programme",
        "FE04 Error 1 11-14 END2 sans DO2 ouvert avant"}},
      // Columns count characters: one for a character outside the BMP, one for a tab.
      {"columns in characters", "\xF0\x9F\x98\x80 END2\n\téEND3",
       {"FE04 Error 1 2-5 END2 sans DO2 ouvert avant", "FE04 Error 2 2-5 END3 sans DO3 ouvert avant"}},
      {"block skip", "/END2", {"FE04 Error 1 1-4 END2 sans DO2 ouvert avant"}},
      {"empty program", "", {}},
  });
}

// Thousands of loops left open: each reported once, oldest first.
TEST(FanucRules, ManyOpenLoops) {
  std::string source;
  // Cycles through the numbers 0 to 6, so 5000 blocks hold DO3 714 times.
  for (int i = 0; i < 5000; ++i) source += "DO" + std::to_string(i % 7) + "\n";
  // With 714 DO3 open, each of these 100 finds a loop to close.
  for (int i = 0; i < 100; ++i) source += "END3\n";  // a few close, the rest find none
  const auto issues = check_fanuc_rules(parser::parse_fanuc(source));
  std::size_t open = 0, stray = 0;
  // Starts below the first line number, which is 1, so the first comparison holds.
  std::uint64_t last_line = 0;
  for (const auto& issue : issues) {
    if (issue.message.starts_with("END3")) ++stray;
    if (issue.message.starts_with("DO")) {
      ++open;
      // Each line holds one DO, so strictly rising lines prove both the order and that no loop is
      // reported twice.
      EXPECT_GT(issue.line, last_line);
      last_line = issue.line;
    }
  }
  EXPECT_EQ(stray, 0u);
  // Each END3 removes exactly one loop, which leaves 4900.
  EXPECT_EQ(open, 5000u - 100u);
}

}  // namespace
}  // namespace tornivex::validator
