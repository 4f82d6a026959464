// Invariants of both parsers over random input: one block per line, tokens
// inside their line, in order and without overlap, texts matching columns.

#include <gtest/gtest.h>

#include <random>

#include "parser/fanuc.h"
#include "parser/lignes.h"
#include "parser/renumerotation.h"
#include "parser/siemens_840d.h"

namespace tornivex::parser {
namespace {

// Random bytes drawn mostly from characters the tokenizers treat specially.
std::string random_text(std::mt19937& rng, std::size_t size) {
  // Some pieces are broken UTF-8 on purpose, such as a character cut short or an encoded
  // surrogate. Whole words like "GOTOF N" and "G71 " reach jump and cycle handling that single
  // letters would seldom spell out.
  static constexpr std::string_view pieces[] = {
      "N", "n", "G", "M", "O", "R", "X", "x", "P", "Q", "T", "$", "#", "%", "(", ")", ";", ":", "\"", "/",
      "+", "-", ".", "=", "<", ">", "[", "]", ",", "_", "0", "1", "9", " ", "\t", "\r", "\n", "\r\n",
      "\x1A", "\v", "é", "𝄞", "\u00A0", "\u3000", "GOTO", "GOTOF N", "IF", "CYCLE81", "SIN", "\xFF", "\xC3",
      "\xE2\x82", "\xF0\x9F\x98", "\xED\xA0\x80", "G71 ", "M99 ",
  };
  // Both bounds are inclusive, hence the minus one.
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string text;
  // The last piece may run past the requested size, so size is a minimum.
  while (text.size() < size) {
    if (rng() % 8 == 0)
      text += static_cast<char>(byte(rng));
    else
      text += pieces[pick(rng)];
  }
  return text;
}

// Cuts the source again with for_each_line and walks the blocks in step with it. A failed ASSERT
// inside the lambda leaves the lambda alone, so each call checks the index again before using it.
void check_invariants(std::string_view source, const ParseResult& r) {
  ASSERT_EQ(r.total_lines, r.blocks.size());
  std::size_t index = 0;
  for_each_line(source, [&](std::string_view line) {
    ASSERT_LT(index, r.blocks.size());
    const ParsedBlock& b = r.blocks[index];
    ASSERT_EQ(b.line_number, index + 1);
    ASSERT_EQ(b.raw_text, line);
    LineChars chars;
    // Token columns count characters, not bytes, so the line is converted before texts are
    // compared.
    chars.assign(line);
    std::uint64_t end = 0;
    for (const Token& t : b.tokens) {
      ASSERT_EQ(t.span.line, b.line_number);
      // Gaps between tokens are allowed, overlaps are not.
      ASSERT_GE(t.span.col_start, end);
      ASSERT_LT(t.span.col_start, t.span.col_end);
      ASSERT_LE(t.span.col_end, chars.size());
      ASSERT_EQ(t.text, chars.text(t.span.col_start, t.span.col_end));
      end = t.span.col_end;
    }
    ASSERT_EQ(b.is_skip, !b.tokens.empty() && b.tokens[0].kind == TokenKind::BlockSkip);
    if (is_blank(line)) {
      ASSERT_TRUE(b.tokens.empty());
    }
    ++index;
  });
  // Catches blocks left over after the last line.
  ASSERT_EQ(index, r.blocks.size());
}

TEST(Properties, RandomInputKeepsTheInvariants) {
  // A fixed seed repeats the same inputs on every run, so a failure can be reproduced.
  std::mt19937 rng(20261217);
  for (int round = 0; round < 400; ++round) {
    const std::string source = random_text(rng, 1 + rng() % 600);
    check_invariants(source, parse_fanuc(source));
    check_invariants(source, parse_siemens_840d(source));
    // The text operations accept every input too.
    (void)remove_line_numbers(source);
    (void)renumber_lines(source, 10, 10);
  }
}

}  // namespace
}  // namespace tornivex::parser
