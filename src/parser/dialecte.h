#pragma once

// Which dialect a program is written in, and the Fanuc G-code system.

#include <optional>
#include <string>
#include <string_view>

namespace tornivex::parser {

enum class Dialect { Siemens840d, Fanuc };

// "siemens840d" or "fanuc".
std::string_view written_name(Dialect d);

// The Fanuc lathe G-code system.
enum class CodeSystem { A, B, C };

// An explicit "fanuc", "siemens" or "siemens840d" (trimmed, any case) wins;
// anything else lets the content decide.
Dialect resolve_dialect(const std::optional<std::string>& dialect, std::string_view source,
                        const std::optional<std::string>& chemin);

// The content detection: scores marks of each dialect on the first 400
// lines; a tie gives Siemens 840D.
Dialect score_dialect(std::string_view source, const std::optional<std::string>& chemin);

// The body of the command detect_dialect.
Dialect detect_dialect(std::string_view source, const std::optional<std::string>& chemin);

// True when `line` holds the word `code` (a letter and a number such as
// "G98"), leading zeros allowed, not after a letter nor before a ".".
bool has_g_word(std::string_view line, std::string_view code);

// "B" and "C" (trimmed, any case) give B and C; anything else gives A.
CodeSystem parse_code_system(const std::optional<std::string>& systeme);

}  // namespace tornivex::parser
