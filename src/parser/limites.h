#pragma once

// How much program the language commands read. Their answers weigh tens of
// bytes per line and per word (a 3 MB program of 100,000 lines already gives
// about 95 MB of parsed JSON), so a hostile text (millions of empty lines, a
// line of millions of one-character words) would need gigabytes that no page
// can hold. Beyond these limits a command is refused with a text that says
// which limit; ordinary programs stay far below them.

#include <cstddef>
#include <string_view>

#include "core/result.h"

namespace tornivex::parser {

inline constexpr std::size_t kMaxSourceBytes = 16u << 20;  // 16 MiB
inline constexpr std::size_t kMaxSourceLines = 1'000'000;
inline constexpr std::size_t kMaxSourceWords = 4'000'000;  // tokens of the whole program

inline constexpr std::string_view kTooLarge =
    "Programme trop grand pour être analysé : plus de 16 Mo de texte (limite qui garde l'analyse dans la mémoire de la page)";
inline constexpr std::string_view kTooManyLines =
    "Programme trop long pour être analysé : plus d'un million de lignes (limite qui garde l'analyse dans la mémoire de la page)";
inline constexpr std::string_view kTooManyWords =
    "Programme trop dense pour être analysé : plus de 4 millions de mots (limite qui garde l'analyse dans la mémoire de la page)";

// Refuses a text beyond kMaxSourceBytes or kMaxSourceLines.
Status check_source_size(std::string_view source);

}  // namespace tornivex::parser
