#include "parser/token.h"

namespace tornivex::parser {

std::string_view written_name(TokenKind kind) {
  static constexpr std::string_view names[] = {
      "BlockNumber", "GCode",   "MCode",         "Address",  "NumericValue", "Variable", "Assignment",
      "Comment",     "Label",   "Keyword",       "Function", "Cycle",        "StringLiteral",
      "Operator",    "Punctuation", "Axis",      "BlockSkip", "Newline",     "Unknown",
  };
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

std::vector<const Token*> significant_tokens(const std::vector<Token>& tokens) {
  std::vector<const Token*> kept;
  kept.reserve(tokens.size());
  for (const auto& t : tokens) {
    switch (t.kind) {
      case TokenKind::BlockNumber:
      case TokenKind::Comment:
      case TokenKind::BlockSkip:
      case TokenKind::Newline:
        break;
      default:
        kept.push_back(&t);
    }
  }
  return kept;
}

}  // namespace tornivex::parser
