/*
 * Fixes how a program's dialect is chosen. Detection adds up points for Fanuc and for Siemens from
 * the text and the file extension, and Siemens wins unless Fanuc has strictly more. An explicit
 * dialect name goes before detection, which remains the fallback for an unknown name. Two smaller
 * readers are covered as well: the search for a code word in a line and the letter of the code
 * system. Changing the weight of one rule can flip rows that look unrelated, since many rest on a
 * difference of one or two points.
 */
#include "parser/dialecte.h"

#include <gtest/gtest.h>

namespace tornivex::parser {
namespace {

constexpr Dialect F = Dialect::Fanuc;
constexpr Dialect S = Dialect::Siemens840d;

TEST(Dialecte, Detection) {
  struct Case {
    const char* source;
    // Without a path, the text alone decides. A ";" that ends the line counts for Fanuc, while one
    // followed by text opens a Siemens comment, even when that text itself ends in ";".
    std::optional<std::string> chemin;
    Dialect expected;
  } cases[] = {
      {"", std::nullopt, S},             // 0 against 0
      {"", "PIECE.SPF", S},              // 0 against 5
      {"O1000", "PIECE.MPF", S},         // 4 against 5
      {"O1000", "prog.mpf.bak", F},      // the extension is the last one
      {"O1000", "prog.mpfx", F},
      {"O1000", std::nullopt, F},        // 4 against 0
      {"%", std::nullopt, F},
      {" % ", std::nullopt, F},
      {"G0 X10 ; approche", std::nullopt, S},
      {"G1 X10;", std::nullopt, F},
      {"G1 X10 ; FIN;", std::nullopt, S},
      {"N10 (OUTIL 1)", std::nullopt, F},
      {"/N10 (A);", std::nullopt, F},
      {"G0 (A)", std::nullopt, S},
      {"R1 =5", "p.nc", S},
      {"T0101", std::nullopt, F},
      {"T01010", std::nullopt, S},
      {"T1", std::nullopt, S},
      {"#1=5", std::nullopt, F},
      {"G71 U1 R0.5", std::nullopt, F},  // G71 and U1: 2 against 0
      {"G99", std::nullopt, F},
      {"G95", std::nullopt, S},
      {"M98 P100", std::nullopt, F},
      {"G1 X1 ,C1", std::nullopt, F},
      {"IF [#1 GT 0]", std::nullopt, F},
      {"T=\"ROUGH\"", std::nullopt, S},
      {"CYCLE95 ; x", std::nullopt, S},
      {"G20", std::nullopt, F},
      {"G21 ; metrique", std::nullopt, F},  // 3 against 2
      {"G121", std::nullopt, S},
      {"G1 X20 Z-5 F0.2\nM99", std::nullopt, F},
      {"G1 X20 Z-5 F0.2\nM17", std::nullopt, S},
      // G94 alone would make it Siemens.
      {"G21\nG18\nG00 X13.5 Z1 S1000 M3\nG94 G01 X-1 F50\nM2", std::nullopt, F},
  };
  for (const auto& c : cases)
    EXPECT_EQ(written_name(detect_dialect(c.source, c.chemin)), written_name(c.expected))
        << c.source << " " << c.chemin.value_or("-");
}

TEST(Dialecte, TieGoesToSiemens) {
  // "%" (F + 2) against a Siemens comment (S + 2).
  EXPECT_EQ(detect_dialect("%\n; commentaire", std::nullopt), S);
  // One more Fanuc point breaks the tie.
  EXPECT_EQ(detect_dialect("%\n; commentaire\nG1;", std::nullopt), F);
}

TEST(Dialecte, OnlyTheFirst400LinesCount) {
  std::string lines(399, '\n');
  EXPECT_EQ(detect_dialect(lines + "O1000", std::nullopt), F);
  EXPECT_EQ(detect_dialect(lines + "\nO1000", std::nullopt), S);
}

TEST(Dialecte, RAssignments) {
  // Each line scores only the R assignment rule, or nothing.
  EXPECT_EQ(detect_dialect("%\nR1 =5", std::nullopt), S);    // 2 against 3
  // The "%" line gives Fanuc 2 points, so the result turns to Siemens just when the assignment
  // rule adds its 3. A letter or digit before the R, or a decimal number after it, keeps the rule
  // from matching.
  EXPECT_EQ(detect_dialect("%\nAR1=5", std::nullopt), F);    // 2 against 0
  EXPECT_EQ(detect_dialect("%\nR1.5=2", std::nullopt), F);
  EXPECT_EQ(detect_dialect("%\n1R1=2", std::nullopt), F);
}

TEST(Dialecte, Resolve) {
  const char* fanuc_text = "O1000";
  EXPECT_EQ(resolve_dialect("  FANUC ", "", std::nullopt), F);
  // The text alone would be detected as Fanuc, so this result shows that the given name wins.
  EXPECT_EQ(resolve_dialect("Siemens840D", fanuc_text, std::nullopt), S);
  EXPECT_EQ(resolve_dialect("siemens", fanuc_text, std::nullopt), S);
  // Trimming covers Unicode blanks too, here a no-break space and an ideographic space.
  EXPECT_EQ(resolve_dialect("\u00A0fanuc\u3000", "", std::nullopt), F);
  // These names are not recognised, not even the empty one; the answer comes from the text.
  for (const char* other : {"siemens 840d", "840d", ""})
    EXPECT_EQ(resolve_dialect(other, fanuc_text, std::nullopt), F) << other;
  EXPECT_EQ(resolve_dialect(std::nullopt, fanuc_text, std::nullopt), F);
  EXPECT_EQ(resolve_dialect(std::nullopt, fanuc_text, "a.SPF"), S);
}

TEST(Dialecte, HasGWord) {
  struct Case {
    const char* line;
    // Codes are compared by number, so G098 matches G98 but G980 does not. A word may follow a
    // digit directly, as in G0G98, but not a letter, and a decimal part makes it another code. A
    // number too large simply fails to match.
    const char* code;
    bool expected;
  } cases[] = {
      {"G0G98", "G98", true}, {"G098", "G98", true},  {"G980", "G98", false}, {"G98.1", "G98", false},
      {"XG98", "G98", false}, {"G", "G98", false},    {"G98 X", "G98", true}, {"M17", "M17", true},
      {"G99999999999", "G98", false},
  };
  for (const auto& c : cases) EXPECT_EQ(has_g_word(c.line, c.code), c.expected) << c.line << " " << c.code;
}

TEST(Dialecte, CodeSystem) {
  EXPECT_EQ(parse_code_system(" c"), CodeSystem::C);
  EXPECT_EQ(parse_code_system("b"), CodeSystem::B);
  // Anything other than B or C, after trimming and ignoring case, means system A, as does an
  // absent value.
  for (const char* other : {"D", "AB", "", "A"}) EXPECT_EQ(parse_code_system(other), CodeSystem::A) << other;
  EXPECT_EQ(parse_code_system(std::nullopt), CodeSystem::A);
}

}  // namespace
}  // namespace tornivex::parser
