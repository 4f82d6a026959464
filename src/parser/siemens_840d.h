#pragma once

// Siemens 840D part programs: ISO words with the control's high-level language.

#include <string_view>

#include "parser/token.h"

namespace tornivex::parser {

// One block per line; never fails.
ParseResult parse_siemens_840d(std::string_view source);

// The number of a G or M code as the control reads it, as the digits after
// the letter without leading zeros: "G17" gives "17", "M03" gives "3", "G00"
// gives "0".
std::string_view code_digits(std::string_view code);

}  // namespace tornivex::parser
