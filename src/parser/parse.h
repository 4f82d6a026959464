#pragma once

// The one entry that checks and tool paths call to read a program.

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "parser/dialecte.h"
#include "parser/token.h"

namespace tornivex::parser {

// Parses `source` with the tokenizer of `dialect`.
ParseResult parse(Dialect dialect, std::string_view source);

// A program as the language commands read it: its decided dialect and its blocks.
struct ParsedProgram {
  Dialect dialect;
  ParseResult result;
};

// Refuses a text beyond the limits of limites.h, else decides the dialect
// (an explicit one wins, else the content and the path's extension) and
// parses.
Result<ParsedProgram> parse_program(std::string_view source, const std::optional<std::string>& dialect,
                                    const std::optional<std::string>& chemin);

// The body of the command parse_gcode.
Result<ParseResult> parse_gcode(std::string_view source, const std::optional<std::string>& dialect,
                                const std::optional<std::string>& chemin);

}  // namespace tornivex::parser
