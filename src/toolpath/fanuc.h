#pragma once

// The tool path of a Fanuc lathe program in the ZX plane, read once from top
// to bottom up to its end: subprograms, macros, loops and canned cycles are
// reported, never executed.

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

// The address words of one block, found in one pass: for each letter the
// first token that gives it a value (",C" and ",R" are never C or R words).
class Words {
 public:
  explicit Words(const std::vector<parser::Token>& tokens);
  // The value of the word `letter` (either case).
  WordValue value(char letter) const;

 private:
  const std::vector<parser::Token>& tokens_;
  int at_[26];  // index of the deciding letter token, -1 when none
};

// The value of the word `letter` in a block's tokens.
WordValue word_value(const std::vector<parser::Token>& tokens, char letter);

// The tool path of a parsed Fanuc program in G-code system `system`.
Toolpath compute_toolpath_fanuc(const parser::ParseResult& program, parser::CodeSystem system);

}  // namespace tornivex::toolpath
