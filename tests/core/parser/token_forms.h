#pragma once

// Readable one-line forms of tokens for the parser tests.

#include <gtest/gtest.h>

#include <string>

#include "parser/token.h"

namespace tornivex::parser::testing {

// "BlockNumber N10 0-3 | GCode G1 4-6": kind, text, columns.
inline std::string forms(const std::vector<Token>& tokens) {
  std::string out;
  for (const Token& t : tokens) {
    if (!out.empty()) out += " | ";
    out += std::string(written_name(t.kind)) + " " + t.text + " " + std::to_string(t.span.col_start) + "-" +
           std::to_string(t.span.col_end);
  }
  return out;
}

// The tokens of the only line of `result`.
inline std::string line_forms(const ParseResult& result) {
  return result.blocks.empty() ? "<no line>" : forms(result.blocks.front().tokens);
}

// A line and the forms of its tokens.
struct LineCase {
  const char* line;
  const char* tokens;
};

struct BlockCase {
  const char* line;
  bool is_skip;
  std::optional<std::uint32_t> block_number;
};

// Checks is_skip and block_number of each one-line case.
template <std::size_t N>
void expect_blocks(ParseResult (*parse)(std::string_view), const BlockCase (&cases)[N]) {
  for (const BlockCase& c : cases) {
    const ParseResult r = parse(c.line);
    ASSERT_EQ(r.blocks.size(), 1u) << c.line;
    EXPECT_EQ(r.blocks[0].is_skip, c.is_skip) << c.line;
    EXPECT_EQ(r.blocks[0].block_number, c.block_number) << c.line;
  }
}

}  // namespace tornivex::parser::testing
