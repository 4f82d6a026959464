#pragma once

// Small UTF-8 helpers shared by the modules that read texts from the outside
// (HTTP answers, file names) and cut or scan them by characters.

#include <cstddef>
#include <string>
#include <string_view>

namespace tornivex::utf8 {

// The character that stands for every byte sequence that is not UTF-8.
inline constexpr char32_t kRemplacement = 0xFFFD;

// The character starting at byte `i`, advancing `i` past it; a byte that does
// not start a valid sequence gives U+FFFD and advances by the longest
// prefix of a valid sequence (at least one byte).
char32_t lire_point(std::string_view s, std::size_t& i);

// Appends the UTF-8 form of `c`.
void ajouter_point(std::string& out, char32_t c);

// `octets` with every invalid sequence replaced by U+FFFD (one per maximal
// ill-formed subsequence, as ICU and the web's decoders do).
std::string remplacer_invalides(std::string_view octets);

// The Unicode White_Space property.
bool est_espace(char32_t c);

// `s` without leading and trailing Unicode white space.
std::string_view rogner(std::string_view s);

}  // namespace tornivex::utf8
