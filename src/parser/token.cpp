/*
 * Two jobs share this file: writing parse results as JSON and deciding which tokens matter to the
 * control. The writers nest, from the result through blocks and tokens down to spans, each
 * emitting one object. The filters all rest on is_significant, so changing it changes them
 * together.
 */
#include "parser/token.h"

#include <algorithm>

namespace tornivex::parser {

std::string_view written_name(TokenKind kind) {
  static constexpr std::string_view names[] = {
      "BlockNumber", "GCode",   "MCode",         "Address",  "NumericValue", "Variable", "Assignment",
      "Comment",     "Label",   "Keyword",       "Function", "Cycle",        "StringLiteral",
      "Operator",    "Punctuation", "Axis",      "BlockSkip", "Newline",     "Unknown",
  };
  // The value indexes the table, so names must keep the enum's order and count: MCode is 2 and
  // gives "MCode".
  return names[static_cast<std::size_t>(kind)];
}

void write_json(json::Writer& w, const Span& s) {
  w.begin_object();
  w.field("line", s.line);
  w.field("col_start", s.col_start);
  w.field("col_end", s.col_end);
  w.end_object();
}

void write_json(json::Writer& w, const Token& t) {
  w.begin_object();
  w.field("kind", t.kind);
  w.field("text", t.text);
  w.field("span", t.span);
  w.end_object();
}

void write_json(json::Writer& w, const ParsedBlock& b) {
  w.begin_object();
  w.field("line_number", b.line_number);
  w.field("block_number", b.block_number);
  w.field("tokens", b.tokens);
  w.field("is_skip", b.is_skip);
  w.field("raw_text", b.raw_text);
  w.end_object();
}

void write_json(json::Writer& w, const ParseResult& r) {
  w.begin_object();
  w.field("name", r.name);
  w.field("blocks", r.blocks);
  w.field("total_lines", r.total_lines);
  w.end_object();
}

bool is_significant(const Token& t) {
  switch (t.kind) {
    case TokenKind::BlockNumber:
    case TokenKind::Comment:
    case TokenKind::BlockSkip:
    case TokenKind::Newline:
      return false;
    // Unknown counts as significant, as will a kind added later unless it is listed above.
    default:
      return true;
  }
}

bool says_something(const ParsedBlock& block) {
  return std::any_of(block.tokens.begin(), block.tokens.end(), is_significant);
}

// The pointers refer into `tokens`, so they last only while that vector lives and is not
// reallocated.
std::vector<const Token*> significant_tokens(const std::vector<Token>& tokens) {
  std::vector<const Token*> kept;
  kept.reserve(tokens.size());
  for (const auto& t : tokens)
    if (is_significant(t)) kept.push_back(&t);
  return kept;
}

}  // namespace tornivex::parser
