/*
 * Cuts a text into line views and maps UTF-16 columns to byte offsets, decoding UTF-8 character by
 * character so that both column functions count alike.
 */
#include "skeleton/text.h"

#include "parser/lignes.h"

namespace tornivex::skeleton {

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  parser::for_each_line(text, [&](std::string_view line) { lines.push_back(line); });
  return lines;
}

namespace {

// UTF-16 units of a character: two above the Basic Multilingual Plane.
std::uint64_t units(char32_t c) { return c >= 0x10000 ? 2 : 1; }

}  // namespace

std::uint64_t utf16_length(std::string_view line) {
  std::uint64_t count = 0;
  const char* end = line.data() + line.size();
  for (const char* p = line.data(); p < end;) {
    const parser::Decoded d = parser::decode_utf8(p, end);
    count += units(d.c);
    p += d.length;
  }
  return count;
}

std::optional<std::size_t> byte_of_utf16(std::string_view line, std::uint64_t column) {
  std::uint64_t count = 0;
  const char* end = line.data() + line.size();
  const char* p = line.data();
  while (count < column && p < end) {
    const parser::Decoded d = parser::decode_utf8(p, end);
    count += units(d.c);
    p += d.length;
  }
  // The loop overshoots when the column falls inside a two-unit character and falls short past the
  // end of the line. With a letter, a four-byte character and a letter, column 1 gives byte 1,
  // column 2 none, column 3 byte 5.
  if (count != column) return std::nullopt;
  return static_cast<std::size_t>(p - line.data());
}

}  // namespace tornivex::skeleton
