/*
 * Runs single Fanuc lines through parse_fanuc and compares the tokens, the skip flag and the block
 * number with fixed tables. The token table goes through line_forms, which writes kind, text and
 * columns as one string, and the block table goes through expect_blocks. Two helpers are tested on
 * their own: normalize_code, which works on a bare code string, and significant_tokens, which
 * filters the tokens of a parsed block. A change in how a line is cut into tokens can therefore
 * show up in several of these tests.
 */
#include "parser/fanuc.h"

#include <gtest/gtest.h>

#include "parser/token_forms.h"

namespace tornivex::parser {
namespace {

using testing::line_forms;
using testing::LineCase;

// Columns start at 0 and the end is exclusive, so "N10" covers 0-3 and the blank at column 3
// belongs to no token.
TEST(Fanuc, TokensOfOneLine) {
  // An N word is a BlockNumber while just comments, a skip mark or punctuation such as ";" come
  // before it: "(ENTETE) N30" gives one, but "G1 N20" gives an Address. The same holds for O, a
  // Label in "%O0001" and an Address in "G1 O5". A slash is a BlockSkip at the start of the block
  // and an Operator after a value or block number, as in "N10/2". Letters without a known word
  // fall apart one by one, so "ABSX" makes four tokens.
  const LineCase cases[] = {
      {"N10 G01 X-5.", "BlockNumber N10 0-3 | GCode G01 4-7 | Axis X 8-9 | NumericValue -5. 9-12"},
      // Columns count characters: a tab, a two-byte letter, a character outside the BMP.
      {"\tG1", "GCode G1 1-3"},
      {"é G1", "Unknown é 0-1 | GCode G1 2-4"},
      {"(𝄞) G1 X5", "Comment (𝄞) 0-3 | GCode G1 4-6 | Axis X 7-8 | NumericValue 5 8-9"},
      {"O0001", "Label O0001 0-5"},
      {"%O0001", "Punctuation % 0-1 | Label O0001 1-6"},
      {"G1 O5", "GCode G1 0-2 | Address O5 3-5"},
      {"N10 G1 N20", "BlockNumber N10 0-3 | GCode G1 4-6 | Address N20 7-10"},
      {"(ENTETE) N30 G0", "Comment (ENTETE) 0-8 | BlockNumber N30 9-12 | GCode G0 13-15"},
      {"/1N10G1X5.",
       "BlockSkip /1 0-2 | BlockNumber N10 2-5 | GCode G1 5-7 | Axis X 7-8 | NumericValue 5. 8-10"},
      {"N10/2", "BlockNumber N10 0-3 | Operator / 3-4 | NumericValue 2 4-5"},
      {"(X) /N10", "Comment (X) 0-3 | BlockSkip / 4-5 | BlockNumber N10 5-8"},
      {"; N10", "Punctuation ; 0-1 | BlockNumber N10 2-5"},
      {"IF[#1GT10]GOTO100",
       "Keyword IF 0-2 | Punctuation [ 2-3 | Variable #1 3-5 | Operator GT 5-7 | NumericValue 10 7-9 | "
       "Punctuation ] 9-10 | Keyword GOTO 10-14 | NumericValue 100 14-17"},
      {"g01 x10", "GCode g01 0-3 | Axis x 4-5 | NumericValue 10 5-7"},
      {"ABC", "Axis A 0-1 | Axis B 1-2 | Axis C 2-3"},
      {"ABSX", "Axis A 0-1 | Axis B 1-2 | Address S 2-3 | Axis X 3-4"},
      {"SIN[30]", "Function SIN 0-3 | Punctuation [ 3-4 | NumericValue 30 4-6 | Punctuation ] 6-7"},
      {"ATAN[1]/[2]",
       "Function ATAN 0-4 | Punctuation [ 4-5 | NumericValue 1 5-6 | Punctuation ] 6-7 | Operator / 7-8 | "
       "Punctuation [ 8-9 | NumericValue 2 9-10 | Punctuation ] 10-11"},
      {"END1 DO2 WHILE", "Keyword END 0-3 | NumericValue 1 3-4 | Keyword DO 5-7 | NumericValue 2 7-8 | Keyword WHILE 9-14"},
      {"G1 X5\x1A", "GCode G1 0-2 | Axis X 3-4 | NumericValue 5 4-5"},
      {":1000", "Unknown : 0-1 | NumericValue 1000 1-5"},
      {"(NO CLOSE", "Comment (NO CLOSE 0-9"},
      {"(A (B) C)", "Comment (A (B) 0-6 | Axis C 7-8 | Unknown ) 8-9"},
      // Signs: a number after a letter or "=", an operator after a value.
      {"#1=-1", "Variable #1 0-2 | Assignment = 2-3 | NumericValue -1 3-5"},
      {"#1-2", "Variable #1 0-2 | Operator - 2-3 | NumericValue 2 3-4"},
      {"5-2", "NumericValue 5 0-1 | Operator - 1-2 | NumericValue 2 2-3"},
      {"[#1]-2", "Punctuation [ 0-1 | Variable #1 1-3 | Punctuation ] 3-4 | Operator - 4-5 | NumericValue 2 5-6"},
      {"X+1. Z-.5", "Axis X 0-1 | NumericValue +1. 1-4 | Axis Z 5-6 | NumericValue -.5 6-9"},
      {"X -5", "Axis X 0-1 | NumericValue -5 2-4"},
      {"#[#1+1]", "Variable # 0-1 | Punctuation [ 1-2 | Variable #1 2-4 | Operator + 4-5 | NumericValue 1 5-6 | "
                  "Punctuation ] 6-7"},
      {"X*-", "Axis X 0-1 | Operator * 1-2 | Operator - 2-3"},
      // A G code keeps one decimal place only.
      {"G12.1", "GCode G12.1 0-5"},
      {"G12.15", "GCode G12.1 0-5 | NumericValue 5 5-6"},
      {"G12.", "GCode G12 0-3 | NumericValue . 3-4"},
      {"M12.1", "MCode M12 0-3 | NumericValue .1 3-5"},
      {"1.2.3", "NumericValue 1.2 0-3 | NumericValue .3 3-5"},
      {"F0.2 T0101", "Address F 0-1 | NumericValue 0.2 1-4 | Address T 5-6 | NumericValue 0101 6-10"},
      {"M98P1000", "MCode M98 0-3 | Address P 3-4 | NumericValue 1000 4-8"},
      {"G M N O", "Address G 0-1 | Address M 2-3 | Address N 4-5 | Address O 6-7"},
      {"N99999999999 G1", "BlockNumber N99999999999 0-12 | GCode G1 13-15"},
      {"\"$_&<>?@", "Unknown \" 0-1 | Unknown $ 1-2 | Unknown _ 2-3 | Unknown & 3-4 | Unknown < 4-5 | "
                    "Unknown > 5-6 | Unknown ? 6-7 | Unknown @ 7-8"},
      {"G1\u00A0X1\u3000Z2", "GCode G1 0-2 | Axis X 3-4 | NumericValue 1 4-5 | Axis Z 6-7 | NumericValue 2 7-8"},
  };
  // line_forms shows the first block alone, so a case must stay on one line; tokens after a line
  // feed would go unnoticed.
  for (const LineCase& c : cases) EXPECT_EQ(line_forms(parse_fanuc(c.line)), c.tokens) << c.line;
}

// The block number has to fit 32 bits. 4294967295 is kept, while 4294967296 leaves the field empty
// without failing the parse; the token table shows that such an overlong N word is still a
// BlockNumber token.
TEST(Fanuc, BlockStartAndNumber) {
  const testing::BlockCase cases[] = {
      {"N0010 G1", false, 10},
      {"N99999999999 G1", false, std::nullopt},
      {"N4294967295", false, 4294967295u},
      {"N4294967296", false, std::nullopt},
      {"/N20 G1", true, 20},
      {"(TEST) N30", false, 30},
      {"(X) /N10", false, 10},
      {"G1 N20", false, std::nullopt},
      {"/", true, std::nullopt},
  };
  testing::expect_blocks(parse_fanuc, cases);
}

// The letter becomes a capital and leading zeros of the whole part go, but decimals stay as
// written: "G01.10" gives "G1.10". A missing whole part becomes 0, so "G" gives "G0" and "G.5"
// gives "G0.5". In "X-05" the sign follows the letter and the text stays unchanged. "é01" shows
// that the first character may take more than one byte.
TEST(Fanuc, NormalizeCode) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},           {"g01", "G1"},     {"G00", "G0"},       {"M03", "M3"},        {"G12.1", "G12.1"},
      {"G01.10", "G1.10"}, {"G", "G0"},      {"G.5", "G0.5"},     {"X-05", "X-05"},     {"m5", "M5"},
      {"G0100.50", "G100.50"}, {"g000", "G0"}, {"é01", "é1"},
  };
  for (const auto& [code, normal] : cases) EXPECT_EQ(normalize_code(code), normal) << code;
}

TEST(Fanuc, SignificantTokens) {
  const ParseResult r = parse_fanuc("N10 G1 X5 (FIN)");
  std::string texts;
  for (const Token* t : significant_tokens(r.blocks[0].tokens)) texts += t->text + " ";
  // The block number and the comment are gone. X and 5 are separate tokens, hence the blank
  // between them.
  EXPECT_EQ(texts, "G1 X 5 ");
}

}  // namespace
}  // namespace tornivex::parser
