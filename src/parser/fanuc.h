#pragma once

// Fanuc lathe programs: ISO words with the custom-macro language.

#include <string>
#include <string_view>

#include "parser/token.h"

namespace tornivex::parser {

// One block per line; never fails.
ParseResult parse_fanuc(std::string_view source);

// The normal form used to compare Fanuc codes: capitals, leading zeros of
// the number removed, a decimal part kept as written ("g01" gives "G1").
std::string normalize_code(std::string_view code);

}  // namespace tornivex::parser
