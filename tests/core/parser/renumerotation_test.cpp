/*
 * Renumbers and strips block numbers in whole programs and compares the resulting text, including
 * the references that jumps and cycles make to those numbers. Renumbering must rewrite a reference
 * together with its target, while removal must keep the number of any block that is still referred
 * to. The last test calls the two building blocks directly: collect_goto_targets, which gathers
 * the referenced numbers, and replace_goto_target, which swaps old numbers for new ones.
 */
#include "parser/renumerotation.h"

#include <gtest/gtest.h>

namespace tornivex::parser {
namespace {

struct Case {
  const char* name;
  const char* source;
  const char* expected;
};

// Folds success and failure into one string, so a table row or a single comparison can expect
// either.
std::string renumbered(const char* source, std::uint32_t start = 10, std::uint32_t step = 10) {
  auto r = renumber_lines(source, start, step);
  return r ? *r : "error " + r.error();
}

TEST(Renumbering, Cases) {
  // New numbers must be known before references are rewritten, since a jump may point forward: in
  // "N5 GOTOF N7" the target is the third line, so the jump becomes N30. If two blocks carry the
  // same number, the first one is the target. A reference without a matching block stays as it is.
  // Lines that receive no number, such as comments, "%", DEF and program numbers, do not use up a
  // step.
  const Case cases[] = {
      {"two lines, final line ending kept", "N5 G0 X0\nG1 X10\n", "N10 G0 X0\nN20 G1 X10\n"},
      {"no final line ending", "N5 G0 X0\nG1 X10", "N10 G0 X0\nN20 G1 X10"},
      {"one empty line", "\n", "\n"},
      {"number alone", "N5", "N10 "},
      {"blanks after the number", "N5    G1", "N10 G1"},
      {"small letters", "  n5 g1", "  N10 g1"},
      {"no blank after the digits", "N5G1", "N10 G1"},
      {"lines without a number",
       "N1 G0\n; GOTOF N20\n%\nDEF REAL R1\n\n  \nproc X\nG1",
       "N10 G0\n; GOTOF N20\n%\nDEF REAL R1\n\n  \nproc X\nN20 G1"},
      {"block skip", "G0\nG0\nG0\n/N30 G0\nGOTOF N30", "N10 G0\nN20 G0\nN30 G0\nN40 /N30 G0\nN50 GOTOF N30"},
      {"DEFINE is numbered", "DEFINE A AS G1", "N10 DEFINE A AS G1"},
      {"Fanuc program numbers and comment lines",
       "%\nO1000\nG0\n(TITRE)\n  (A) (B);\nO1000 (TITRE)\no2000;\n(X) G1\n(sans fin\nOFFSET=1\nM30\n%\n",
       "%\nO1000\nN10 G0\n(TITRE)\n  (A) (B);\nO1000 (TITRE)\no2000;\nN20 (X) G1\n(sans fin\nN30 OFFSET=1\nN40 M30\n%\n"},
      // A leader before the first "%" is a title the control skips, not a block.
      {"leader", "PART 1\n%\nO1000\nG0 X10\nM30\n%", "PART 1\n%\nO1000\nN10 G0 X10\nN20 M30\n%"},
      {"leader of several lines, a mark with the program number",
       "\xE7\x8E\x8B 35\n\n  ARBRE D35 L120 GOTOF N20\n%O8010;\nN20 G0 X10\nGOTOF N20",
       "\xE7\x8E\x8B 35\n\n  ARBRE D35 L120 GOTOF N20\n%O8010;\nN10 G0 X10\nN20 GOTOF N10"},
      {"no leader: a code before the first mark", "PART 1\nG0 X10\n%", "N10 PART 1\nN20 G0 X10\n%"},
      {"no leader without a mark", "PART 1\nX10", "N10 PART 1\nN20 X10"},
      {"jump forward", "N5 GOTOF N7\nG1\nN7 M30", "N10 GOTOF N30\nN20 G1\nN30 M30"},
      {"first of two equal numbers", "GOTOB N7\nN7 G1\nN7 G2", "N10 GOTOB N20\nN20 G1\nN30 G2"},
      {"leading zeros name the same block", "N010 G1\nGOTOB N10", "N10 G1\nN20 GOTOB N10"},
      {"unknown target", "GOTOB N999", "N10 GOTOB N999"},
      {"jump in small letters", "N1 G1\ngotof   n1", "N10 G1\nN20 gotof   N10"},
      {"jump on a comment line", "N1 G1\n  ; GOTOF N1", "N10 G1\n  ; GOTOF N1"},
      {"jump inside a word", "N1 G1\nXGOTOF N1\nGOTOF N1X", "N10 G1\nN20 XGOTOF N1\nN30 GOTOF N1X"},
      {"jump after a letter outside ASCII", "N1 G1\néGOTOF N1\nGOTOF N1é", "N10 G1\nN20 éGOTOF N1\nN30 GOTOF N1é"},
      {"every jump of a line", "N1 G1\nN2 G1\nIF R1 GOTOB N1 ELSE GOTOB N2", "N10 G1\nN20 G1\nN30 IF R1 GOTOB N10 ELSE GOTOB N20"},
      {"carriage returns", "N1 G0\r\nG1\r\n", "N10 G0\nN20 G1\n"},
      {"unicode white space", "\u00A0N5\u2003G1", "\u00A0N10 G1"},
      {"empty text", "", ""},
      // Fanuc references to bare numbers.
      {"contour cycle",
       "G71 U1 R0.5\nG71 P100 Q200 U0.4 W0.1 F0.2\nN100 G0 X20\nG1 Z-10\nN200 X40\nG70 P100 Q200",
       "N10 G71 U1 R0.5\nN20 G71 P30 Q50 U0.4 W0.1 F0.2\nN30 G0 X20\nN40 G1 Z-10\nN50 X40\nN60 G70 P30 Q50"},
      {"run-together cycle", "G71P100Q200\nN100 G1\nN200 G1", "N10 G71P20Q30\nN20 G1\nN30 G1"},
      {"cycle codes with zeros", "G073 P100 Q100 (P100)\nN100 G1", "N10 G073 P20 Q20 (P100)\nN20 G1"},
      {"GOTO without N", "N100 G1\nGOTO100\nIF[#1GT0]GOTO 100\nGOTO#100", "N10 G1\nN20 GOTO10\nN30 IF[#1GT0]GOTO 10\nN40 GOTO#100"},
      {"M99 P", "N100 G1\nM99 P100\nM98 P100", "N10 G1\nN20 M99 P10\nN30 M98 P100"},
      {"other P and Q stay", "N100 G1\nG76 P100 Q100\nG65 P100\nG71.1 P100", "N10 G1\nN20 G76 P100 Q100\nN30 G65 P100\nN40 G71.1 P100"},
      {"P of a decimal or signed value stays", "N100 G1\nG71 P100. Q-100", "N10 G1\nN20 G71 P100. Q-100"},
      {"M99 and G70 reference on one line", "N5 G1\nN7 G1\nG70 P5 Q7 M99 P7", "N10 G1\nN20 G1\nN30 G70 P10 Q20 M99 P20"},
  };
  // Sources and results span several lines, so the case name identifies the failing row.
  for (const Case& c : cases) EXPECT_EQ(renumbered(c.source), c.expected) << c.name;
}

TEST(Renumbering, StartAndStep) {
  // Zero for start and step falls back to 10 for each.
  EXPECT_EQ(renumbered("G0\nG1", 0, 0), "N10 G0\nN20 G1");
  EXPECT_EQ(renumbered("G0\nG1\nG2", 100, 5), "N100 G0\nN105 G1\nN110 G2");
  // 4294967295 is the largest 32-bit value. The second line would need 4294967295 + 10 =
  // 4294967305, so the whole call fails and the message names the line.
  EXPECT_EQ(renumbered("G0\nG1", 4294967295u, 10), "error numéro de bloc trop grand : la ligne 2 recevrait "
                                                     "N4294967305, au-delà de 4294967295");
  // Past the last line the running number may pass the limit.
  EXPECT_EQ(renumbered("G0\n;", 4294967295u, 10), "N4294967295 G0\n;");
  // The limit itself is still a valid number: 4294967290 + 5 lands exactly on it.
  EXPECT_EQ(renumbered("G0\nG1", 4294967290u, 5), "N4294967290 G0\nN4294967295 G1");
}

// Removal is stricter than renumbering: it takes a capital N at the start of the line, after
// optional indentation, whose digits are followed by white space or the line end. It eats one
// white space character after the digits, so "N10  G0" keeps a blank.
TEST(Removal, Cases) {
  // References are gathered from the whole text, comments included, so "(GOTO N40)" protects block
  // N40. They are compared as numbers, which is why GOTOF N10 keeps "N010". In the contour cycle
  // P100 and Q200 protect N100 and N200, while N150 in between loses its number. M98 P3 protects
  // nothing, because that P is not a block reference.
  const Case cases[] = {
      {"jump target kept", "N10 G0\nN20 GOTOB N10", "N10 G0\nGOTOB N10"},
      {"no white space after the digits", "N10G0", "N10G0"},
      {"small n", "n10 G0", "n10 G0"},
      {"block skip", "/N10 G0", "/N10 G0"},
      {"number alone", "N10", ""},
      {"one blank goes", "N10  G0", " G0"},
      {"indentation kept", "  N10 G0", "  G0"},
      {"jump in a comment protects", "N40 G0\n(GOTO N40)\nN50 G1\n; GOTOF N50", "N40 G0\n(GOTO N40)\nN50 G1\n; GOTOF N50"},
      {"carriage returns", "N1 G0\r\nN2 G1\r\n", "G0\nG1\n"},
      {"unicode white space", "N1\u00A0G0", "G0"},
      {"leading zeros", "N010 G0\nGOTOF N10", "N010 G0\nGOTOF N10"},
      // Fanuc references keep their blocks.
      {"contour cycle",
       "N10 G71 P100 Q200\nN100 G0 X20\nN150 G1 Z-10\nN200 X40\nN210 G70 P100 Q200",
       "G71 P100 Q200\nN100 G0 X20\nG1 Z-10\nN200 X40\nG70 P100 Q200"},
      {"GOTO and M99", "N1 GOTO2\nN2 G1\nN3 M99 P1\nN4 M98 P3", "N1 GOTO2\nN2 G1\nM99 P1\nM98 P3"},
  };
  for (const Case& c : cases) EXPECT_EQ(remove_line_numbers(c.source).value(), c.expected) << c.name;
}

TEST(Removal, Targets) {
  // Keywords match in either case and "n020" counts as 20. The twenty-digit number does not fit 64
  // bits and is left out, as are "N3x", where the word goes on after the digits, and "XGOTO",
  // where the keyword is the tail of another word.
  EXPECT_EQ(collect_goto_targets("GOTOF N10 gotob  n020 GOTOC N99999999999999999999 GOTO N3x XGOTO N4"),
            (std::unordered_set<std::uint64_t>{10, 20}));
  // The map goes from old to new number. 8 has no entry, so its jump is left alone.
  EXPECT_EQ(replace_goto_target("GOTOF N7 GOTOB N8", {{7, 20}}), "GOTOF N20 GOTOB N8");
}

}  // namespace
}  // namespace tornivex::parser
