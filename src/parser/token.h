#pragma once

// The records both dialect parsers produce: one block per program line, each
// holding its tokens with their place. Checks and tool paths read only these.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/writer.h"

namespace tornivex::parser {

enum class TokenKind : std::uint8_t {
  BlockNumber,
  GCode,
  MCode,
  Address,
  NumericValue,
  Variable,
  Assignment,
  Comment,
  Label,
  Keyword,
  Function,
  Cycle,
  StringLiteral,
  Operator,
  Punctuation,
  Axis,
  BlockSkip,
  Newline,
  Unknown,
};

std::string_view written_name(TokenKind kind);

// 1-based line; 0-based columns in Unicode scalar values, end exclusive.
struct Span {
  std::uint64_t line = 0;
  std::uint64_t col_start = 0;
  std::uint64_t col_end = 0;
};

struct Token {
  TokenKind kind;
  std::string text;  // exactly as written
  Span span;
};

struct ParsedBlock {
  std::uint64_t line_number = 0;
  std::optional<std::uint32_t> block_number;  // the N number, when it fits 32 bits
  std::vector<Token> tokens;
  bool is_skip = false;
  std::string raw_text;  // the line without its terminator
};

struct ParseResult {
  std::string name;  // always empty
  std::vector<ParsedBlock> blocks;
  std::uint64_t total_lines = 0;
  // Parsing stopped past kMaxSourceWords tokens; the commands refuse such a
  // result, so it is never written.
  bool beyond_word_limit = false;
};

void write_json(json::Writer& w, const Span& s);
void write_json(json::Writer& w, const Token& t);
void write_json(json::Writer& w, const ParsedBlock& b);
void write_json(json::Writer& w, const ParseResult& r);

// Whether the token says something to the control: no block number,
// comment, block skip or newline.
bool is_significant(const Token& t);

// Whether the block holds a significant token.
bool says_something(const ParsedBlock& block);

// The tokens of a block without block numbers, comments, block skips and
// newlines, in their order.
std::vector<const Token*> significant_tokens(const std::vector<Token>& tokens);

}  // namespace tornivex::parser
