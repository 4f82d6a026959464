/*
 * Runs single Siemens lines through parse_siemens_840d and compares tokens, skip flag and block
 * number with fixed tables, using the same helpers as the Fanuc tests. The rules differ from that
 * dialect in ways the cases pin down: parentheses are punctuation and a comment starts at a
 * semicolon, letters are read as whole words before they are classified, and a block number counts
 * just at the start of the line or after a slash. Text that fits no rule still gives tokens, of
 * kind Unknown, so a line is never rejected here.
 */
#include "parser/siemens_840d.h"

#include <gtest/gtest.h>

#include "parser/token_forms.h"

namespace tornivex::parser {
namespace {

using testing::line_forms;
using testing::LineCase;

// Columns count characters with an exclusive end. In the MSG case the string "𝄞é" with its quotes
// is four characters, 4-8, although it takes more bytes.
TEST(Siemens840d, TokensOfOneLine) {
  // A word is taken whole, so "G90G1" is one Unknown token, not two codes. An axis or address
  // letter is split off when a number follows directly: "X10Y20" gives four tokens, while the X of
  // "X=IC(10)" is Unknown. A minus belongs to the number after "=" or an axis letter, as in "R1 =
  // -5", and is an Operator after a value, a variable or a closing parenthesis, as in "R3=R1-2". A
  // plus after "=" stays an Operator. A semicolon inside quotes does not start a comment, and a
  // string left open runs to the end of the line.
  const LineCase cases[] = {
      {"N10 G1 X10 Z-5 F0.2",
       "BlockNumber N10 0-3 | GCode G1 4-6 | Axis X 7-8 | NumericValue 10 8-10 | Axis Z 11-12 | "
       "NumericValue -5 12-14 | Address F 15-16 | NumericValue 0.2 16-19"},
      {"\tG1", "GCode G1 1-3"},
      {"é G1", "Unknown é 0-1 | GCode G1 2-4"},
      {"MSG(\"𝄞é\") G1", "Keyword MSG 0-3 | Punctuation ( 3-4 | StringLiteral \"𝄞é\" 4-8 | Punctuation ) 8-9 | "
                         "GCode G1 10-12"},
      {"/N20 G0", "BlockSkip / 0-1 | BlockNumber N20 1-4 | GCode G0 5-7"},
      {"/1N20", "BlockSkip / 0-1 | NumericValue 1 1-2 | Unknown N20 2-5"},
      {"(TEST) N30", "Punctuation ( 0-1 | Unknown TEST 1-5 | Punctuation ) 5-6 | Unknown N30 7-10"},
      {"G1 N10", "GCode G1 0-2 | Unknown N10 3-6"},
      {"N10: G1", "Label N10: 0-4 | GCode G1 5-7"},
      {"R1=R2+10",
       "Variable R1 0-2 | Assignment = 2-3 | Variable R2 3-5 | Operator + 5-6 | NumericValue 10 6-8"},
      {"R1 = -5", "Variable R1 0-2 | Assignment = 3-4 | NumericValue -5 5-7"},
      {"R3=R1-2", "Variable R3 0-2 | Assignment = 2-3 | Variable R1 3-5 | Operator - 5-6 | NumericValue 2 6-7"},
      {"X=(A)-2", "Unknown X 0-1 | Assignment = 1-2 | Punctuation ( 2-3 | Unknown A 3-4 | Punctuation ) 4-5 | "
                  "Operator - 5-6 | NumericValue 2 6-7"},
      {"R250=+1", "Variable R250 0-4 | Assignment = 4-5 | Operator + 5-6 | NumericValue 1 6-7"},
      {"IF R1>=10 GOTOF MARKE1",
       "Keyword IF 0-2 | Variable R1 3-5 | Operator >= 5-7 | NumericValue 10 7-9 | Keyword GOTOF 10-15 | "
       "Unknown MARKE1 16-22"},
      {"MARKE1:", "Label MARKE1: 0-7"},
      {"_MARK: _SUB1", "Label _MARK: 0-6 | Unknown _SUB1 7-12"},
      {"MSG(\"a;b\") ; fin", "Keyword MSG 0-3 | Punctuation ( 3-4 | StringLiteral \"a;b\" 4-9 | Punctuation ) 9-10 | "
                             "Comment ; fin 11-16"},
      {"G0 X10 ; approche", "GCode G0 0-2 | Axis X 3-4 | NumericValue 10 4-6 | Comment ; approche 7-17"},
      {"MSG(\"open", "Keyword MSG 0-3 | Punctuation ( 3-4 | StringLiteral \"open 4-9"},
      {"CYCLE95(1,2)", "Cycle CYCLE95 0-7 | Punctuation ( 7-8 | NumericValue 1 8-9 | Punctuation , 9-10 | "
                       "NumericValue 2 10-11 | Punctuation ) 11-12"},
      {"cycle95 pocket3 slot1", "Cycle cycle95 0-7 | Cycle pocket3 8-15 | Cycle slot1 16-21"},
      {"$AC_TIME>5", "Variable $AC_TIME 0-8 | Operator > 8-9 | NumericValue 5 9-10"},
      {"$AA_IM[X] $R[1] $P_TOOLNO $", "Variable $AA_IM[X] 0-9 | Variable $R[1] 10-15 | Variable $P_TOOLNO 16-25 | "
                                      "Variable $ 26-27"},
      {"a<>b", "Unknown a 0-1 | Operator <> 1-3 | Unknown b 3-4"},
      {"1<=2==3<4", "NumericValue 1 0-1 | Operator <= 1-3 | NumericValue 2 3-4 | Operator == 4-6 | "
                    "NumericValue 3 6-7 | Operator < 7-8 | NumericValue 4 8-9"},
      {"G90G1", "Unknown G90G1 0-5"},
      {"G90 G1 G01 M30", "GCode G90 0-3 | GCode G1 4-6 | GCode G01 7-10 | MCode M30 11-14"},
      {"G64.1", "GCode G64 0-3 | NumericValue .1 3-5"},
      {".5", "NumericValue .5 0-2"},
      {". 5", "Unknown . 0-1 | NumericValue 5 2-3"},
      {"1.2.3", "NumericValue 1.2 0-3 | NumericValue .3 3-5"},
      {"X10Y20", "Axis X 0-1 | NumericValue 10 1-3 | Axis Y 3-4 | NumericValue 20 4-6"},
      {"T1 D1 S1000 L100 H1", "Address T 0-1 | NumericValue 1 1-2 | Address D 3-4 | NumericValue 1 4-5 | "
                              "Address S 6-7 | NumericValue 1000 7-11 | Address L 12-13 | NumericValue 100 13-16 | "
                              "Address H 17-18 | NumericValue 1 18-19"},
      {"X-5 X.5", "Axis X 0-1 | NumericValue -5 1-3 | Axis X 4-5 | NumericValue .5 5-7"},
      {"E5 O1 MYVAR M3S1000", "Unknown E5 0-2 | Unknown O1 3-5 | Unknown MYVAR 6-11 | Unknown M3S1000 12-19"},
      {"X=IC(10)", "Unknown X 0-1 | Assignment = 1-2 | Keyword IC 2-4 | Punctuation ( 4-5 | NumericValue 10 5-7 | "
                   "Punctuation ) 7-8"},
      {"NOT b_and DEF", "Operator NOT 0-3 | Operator b_and 4-9 | Keyword DEF 10-13"},
      {"ATAN2(1) sqrt", "Function ATAN2 0-5 | Punctuation ( 5-6 | NumericValue 1 6-7 | Punctuation ) 7-8 | "
                        "Function sqrt 9-13"},
      {"#%'?\\\v", "Unknown # 0-1 | Unknown % 1-2 | Unknown ' 2-3 | Unknown ? 3-4 | Unknown \\ 4-5 | Unknown \v 5-6"},
      {"X1\u00A0", "Axis X 0-1 | NumericValue 1 1-2 | Unknown \u00A0 2-3"},
      {"X\rY1", "Unknown X 0-1 | Axis Y 2-3 | NumericValue 1 3-4"},
      {"A/B", "Unknown A 0-1 | Operator / 1-2 | Unknown B 2-3"},
      {"X-.", "Axis X 0-1 | NumericValue -. 1-3"},
      {"N99999999999 G1", "BlockNumber N99999999999 0-12 | GCode G1 13-15"},
  };
  // Prints the input line on failure, since the token strings alone may not show where the parser
  // went astray.
  for (const LineCase& c : cases) EXPECT_EQ(line_forms(parse_siemens_840d(c.line)), c.tokens) << c.line;
}

// A number too large for 32 bits leaves the field empty, but the line still parses and its first
// token stays a BlockNumber.
TEST(Siemens840d, BlockStartAndNumber) {
  // The "(TEST) N30" row is the contrast with Fanuc: here the parenthesis is ordinary content, so
  // N30 comes too late to number the block and the field stays empty. A small n is accepted, and
  // leading zeros are dropped by the conversion, so "N0010" gives 10.
  const testing::BlockCase cases[] = {
      {"N0010 G1", false, 10},
      {"N99999999999 G1", false, std::nullopt},
      {"/N20 G1", true, 20},
      {"(TEST) N30", false, std::nullopt},
      {"n7", false, 7},
  };
  testing::expect_blocks(parse_siemens_840d, cases);
}

}  // namespace
}  // namespace tornivex::parser
