#pragma once

// Siemens 840D part programs: ISO words with the control's high-level language.

#include <string_view>

#include "parser/token.h"

namespace tornivex::parser {

// One block per line; never fails.
ParseResult parse_siemens_840d(std::string_view source);

}  // namespace tornivex::parser
