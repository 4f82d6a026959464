#pragma once

// Text helpers of the family comparisons: the line split, file names as
// text, and the conversion of the page's columns into byte offsets.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tornivex::skeleton {

// Lines of `text`: cut at each line feed, a carriage return just before it
// dropped with it; a final line feed opens no empty line; "" has no lines.
std::vector<std::string_view> split_lines(std::string_view text);

// Length of `line` in UTF-16 code units, as the page's editor counts.
std::uint64_t utf16_length(std::string_view line);

// The byte offset of UTF-16 column `column` in `line`; none when the column
// lies inside a character or past the end.
std::optional<std::size_t> byte_of_utf16(std::string_view line, std::uint64_t column);

}  // namespace tornivex::skeleton
