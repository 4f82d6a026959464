#pragma once

// Readable one-line forms of tokens for the parser tests.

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

}  // namespace tornivex::parser::testing
