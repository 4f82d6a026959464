/*
 * Checks how source text is cut into lines, how the resulting blocks are serialized, and which
 * characters trim removes. The splitting cases run through both the Fanuc and the Siemens parser,
 * because the two must agree on line count, raw text and line numbers whatever their tokens are.
 * The JSON cases use the Fanuc parser alone.
 */
#include "parser/lignes.h"

#include <gtest/gtest.h>

#include "parser/fanuc.h"
#include "parser/siemens_840d.h"

namespace tornivex::parser {
namespace {

TEST(Lines, ParseResultJson) {
  // An empty source has no lines at all, while a single line feed ends one empty line and starts
  // no second one. Line numbers count from 1 and columns from 0.
  const std::pair<const char*, const char*> cases[] = {
      {"", R"({"name":"","blocks":[],"total_lines":0})"},
      {"\n",
       R"({"name":"","blocks":[{"line_number":1,"block_number":null,"tokens":[],"is_skip":false,"raw_text":""}],"total_lines":1})"},
      {"   ",
       R"({"name":"","blocks":[{"line_number":1,"block_number":null,"tokens":[],"is_skip":false,"raw_text":"   "}],"total_lines":1})"},
      {"\n\nN3 G01 X-5.",
       R"({"name":"","blocks":[)"
       R"({"line_number":1,"block_number":null,"tokens":[],"is_skip":false,"raw_text":""},)"
       R"({"line_number":2,"block_number":null,"tokens":[],"is_skip":false,"raw_text":""},)"
       R"({"line_number":3,"block_number":3,"tokens":[)"
       R"({"kind":"BlockNumber","text":"N3","span":{"line":3,"col_start":0,"col_end":2}},)"
       R"({"kind":"GCode","text":"G01","span":{"line":3,"col_start":3,"col_end":6}},)"
       R"({"kind":"Axis","text":"X","span":{"line":3,"col_start":7,"col_end":8}},)"
       R"({"kind":"NumericValue","text":"-5.","span":{"line":3,"col_start":8,"col_end":11}}],)"
       R"("is_skip":false,"raw_text":"N3 G01 X-5."}],"total_lines":3})"},
  };
  for (const auto& [source, expected] : cases) EXPECT_EQ(json::to_json(parse_fanuc(source)), expected) << source;
}

TEST(Lines, SplitAndRawText) {
  // A carriage return is dropped when it stands directly before the line feed, and then just one:
  // "G1\r\r\n" keeps "G1\r". U+2028 does not split a line.
  struct Case {
    const char* source;
    std::vector<std::string> raw;
  } cases[] = {
      {"G1\r\nX2\r\n", {"G1", "X2"}},
      {"G1\rX2", {"G1\rX2"}},
      {"G1\r\r\nX2\n\n", {"G1\r", "X2", ""}},
      {"a\n\u2028\n \t\v\f", {"a", "\u2028", " \t\v\f"}},
      {"\r", {"\r"}},
  };
  for (const auto& c : cases) {
    for (auto parse : {parse_fanuc, parse_siemens_840d}) {
      const ParseResult r = parse(c.source);
      // Both sizes must match before the loop below indexes the blocks.
      ASSERT_EQ(r.total_lines, c.raw.size()) << c.source;
      ASSERT_EQ(r.blocks.size(), c.raw.size()) << c.source;
      for (std::size_t i = 0; i < c.raw.size(); ++i) {
        EXPECT_EQ(r.blocks[i].raw_text, c.raw[i]) << c.source;
        EXPECT_EQ(r.blocks[i].line_number, i + 1) << c.source;
      }
    }
  }
  // Blank lines (White_Space only, a lone carriage return included) hold no tokens.
  EXPECT_TRUE(parse_siemens_840d("\r").blocks[0].tokens.empty());
  EXPECT_TRUE(parse_siemens_840d("\u3000\v").blocks[0].tokens.empty());
  // Inside a line the carriage return separates tokens without ending the line: G1, X and 2.
  EXPECT_EQ(parse_fanuc("G1\rX2").blocks[0].tokens.size(), 3u);
}

TEST(Lines, Trim) {
  EXPECT_EQ(trim(" \u00A0 ab c\u2009\t"), "ab c");
  EXPECT_EQ(trim("\u3000"), "");
  // A0 or 85 alone is not a valid UTF-8 sequence, so it stays. The pair C2 85 encodes U+0085,
  // which is white space and goes.
  EXPECT_EQ(trim("\xA0x\xA0"), "\xA0x\xA0");  // stray bytes are not white space
  EXPECT_EQ(trim("x\x85"), "x\x85");
  EXPECT_EQ(trim("x\xC2\x85"), "x");
}

}  // namespace
}  // namespace tornivex::parser
