#pragma once

// The one entry that checks and tool paths call to read a program.

#include <optional>
#include <string>
#include <string_view>

#include "parser/dialecte.h"
#include "parser/token.h"

namespace tornivex::parser {

// Parses `source` with the tokenizer of `dialect`.
ParseResult parse(Dialect dialect, std::string_view source);

// The body of the command parse_gcode: decides the dialect, then parses.
ParseResult parse_gcode(std::string_view source, const std::optional<std::string>& dialect,
                        const std::optional<std::string>& chemin);

}  // namespace tornivex::parser
