#pragma once

// The Fanuc tokenizer of one line, for the parser and the renumbering.

#include <vector>

#include "parser/lignes.h"

namespace tornivex::parser {

// Appends the tokens of one line to `out`, at most `room` of them.
void tokenize_fanuc(const LineChars& chars, std::vector<RawToken>& out, std::size_t room = SIZE_MAX);

}  // namespace tornivex::parser
