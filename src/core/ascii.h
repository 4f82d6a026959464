#pragma once

// ASCII letter case: only the 26 letters change, every other byte (UTF-8
// included) is left as it is.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tornivex::ascii {

// Whether every byte of `text` is ASCII. Inline: the parser asks it of every
// line.
inline bool only_ascii(std::string_view text) {
  // Eight bytes at a time: any high bit means a non-ASCII byte.
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    if (word & 0x8080808080808080ull) return false;
  }
  for (; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  return true;
}

// `c` in capitals when it is an ASCII small letter, else `c` as a byte.
inline char upper(char32_t c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); }

// `c` in small letters when it is an ASCII capital, else `c`.
inline char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// `text` with its ASCII small letters made capitals.
std::string upper(std::string_view text);

// `text` with its ASCII capitals made small letters.
std::string lower(std::string_view text);

// Makes the ASCII capitals of `text` small letters, in place.
void make_lower(std::string& text);

// Whether `text` with its ASCII letters in capitals is exactly `upper`.
inline bool equals_upper(std::string_view text, std::string_view upper_text) {
  if (text.size() != upper_text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (upper(text[i]) != upper_text[i]) return false;
  return true;
}

// Whether `a` and `b` are the same text but for the case of ASCII letters.
inline bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace tornivex::ascii
