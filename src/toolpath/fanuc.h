#pragma once

// The tool path of a Fanuc lathe program in the ZX plane, read once from top
// to bottom: subprograms, macros, loops and canned cycles are reported, never
// executed.

#include <string>
#include <string_view>
#include <vector>

#include "parser/dialecte.h"
#include "parser/token.h"
#include "toolpath/model.h"

namespace tornivex::toolpath {

// The value of one address word of a block.
struct WordValue {
  enum class Form { Absent, Number, Unevaluated };
  Form form = Form::Absent;
  double number = 0;  // when Number
  std::string text;   // when Unevaluated: the word as written ("X#101")
};

// The first usable word `letter` of the block (",C" and ",R" are never C or R
// words).
WordValue word_value(const std::vector<parser::Token>& tokens, char letter);

// The normal forms of the block's tokens of `kind` (G or M codes), in order.
std::vector<std::string> normalized_codes(const std::vector<parser::Token>& tokens, parser::TokenKind kind);

// The tool path of a parsed Fanuc program in G-code system `system`.
Toolpath compute_toolpath_fanuc(const parser::ParseResult& program, parser::CodeSystem system);

}  // namespace tornivex::toolpath
