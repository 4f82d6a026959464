#pragma once

// UTF-8 for every module: the one decoder of characters (program lines,
// files, HTTP answers, file names), repair of invalid bytes, white space and
// Unicode lower-casing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tornivex::utf8 {

// The character that stands for every byte sequence that is not UTF-8.
inline constexpr char32_t kRemplacement = 0xFFFD;

// One character read from UTF-8.
struct Caractere {
  char32_t point;          // U+FFFD when the bytes are no valid sequence
  std::uint32_t longueur;  // bytes of the sequence, else of its longest valid prefix (at least 1)
  bool valide;
};

// The character starting at `p` (before `fin`), strictly: no overlong form,
// no surrogate, nothing above U+10FFFF. Inline: the readers of whole files
// and of program lines call it per character.
inline Caractere decoder(const char* p, const char* fin) {
  const auto* o = reinterpret_cast<const unsigned char*>(p);
  const unsigned char b0 = o[0];
  if (b0 < 0x80) return {b0, 1, true};
  std::uint32_t n;
  char32_t c;
  // The second byte's range depends on the first.
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    c = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;       // overlong
    else if (b0 == 0xED) hi = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    c = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;       // overlong
    else if (b0 == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    return {kRemplacement, 1, false};
  }
  // Bytes before `fin`, at most the sequence's.
  const std::uint32_t lus = fin - p < n ? static_cast<std::uint32_t>(fin - p) : n;
  for (std::uint32_t k = 1; k < lus; ++k) {
    if (o[k] < lo || o[k] > hi) return {kRemplacement, k, false};
    c = (c << 6) | (o[k] & 0x3F);
    lo = 0x80;
    hi = 0xBF;
  }
  if (lus < n) return {kRemplacement, lus, false};
  return {c, n, true};
}

// The character starting at byte `i`, advancing `i` past it; a byte that does
// not start a valid sequence gives U+FFFD and advances by the longest
// prefix of a valid sequence (at least one byte).
inline char32_t lire_point(std::string_view s, std::size_t& i) {
  const Caractere c = decoder(s.data() + i, s.data() + s.size());
  i += c.longueur;
  return c.point;
}

// Appends the UTF-8 form of `c`.
void ajouter_point(std::string& out, char32_t c);

// `octets` with every invalid sequence replaced by U+FFFD (one per maximal
// ill-formed subsequence, as ICU and the web's decoders do).
std::string remplacer_invalides(std::string_view octets);

// The Unicode White_Space property.
inline bool is_white_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  switch (c) {
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// `s` without White_Space at its start, or at both ends. A byte that starts
// no valid sequence is a character of its own, never white space.
std::string_view trim_start(std::string_view s);
std::string_view trim(std::string_view s);

// True when `s` holds nothing but White_Space.
inline bool is_blank(std::string_view s) { return trim_start(s).empty(); }

// `texte` lower-cased by the full Unicode rules (root locale: final sigma
// included, a character may lengthen); invalid bytes read as U+FFFD.
std::string minuscules(std::string_view texte);

}  // namespace tornivex::utf8
