#pragma once

// Text helpers of the family comparisons: the line split, Unicode white
// space, and the conversions between the columns the page counts and the
// byte offsets of the core.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tornivex::skeleton {

// Lines of `text`: cut at each line feed, a carriage return just before it
// dropped with it; a final line feed opens no empty line; "" has no lines.
std::vector<std::string_view> split_lines(std::string_view text);

// The code point starting at `text[i]` and its length in bytes; an ill-formed
// byte reads as U+FFFD of length 1.
struct Decoded {
  char32_t c;
  std::size_t length;
};
Decoded decode_at(std::string_view text, std::size_t i);

// True for the characters of the Unicode White_Space property.
bool is_white_space(char32_t c);

// True when `a` and `b` are equal with ASCII letters compared without case.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

// `bytes` as valid UTF-8, each ill-formed sequence replaced by U+FFFD.
std::string lossy_text(std::string_view bytes);

// Length of `line` in UTF-16 code units, as the page's editor counts.
std::uint64_t utf16_length(std::string_view line);

// The byte offset of UTF-16 column `column` in `line`; none when the column
// lies inside a character or past the end.
std::optional<std::size_t> byte_of_utf16(std::string_view line, std::uint64_t column);

// The byte offset of character (code point) position `position`, or the
// line's length when the line has fewer characters.
std::size_t byte_of_char(std::string_view line, std::uint64_t position);

}  // namespace tornivex::skeleton
