#include "parser/lignes.h"

#include <algorithm>

#include "core/ascii.h"

namespace tornivex::parser {

std::size_t count_lines(std::string_view source) {
  if (source.empty()) return 0;
  std::size_t feeds = static_cast<std::size_t>(std::count(source.begin(), source.end(), '\n'));
  return source.back() == '\n' ? feeds : feeds + 1;
}

void LineChars::assign(std::string_view line) {
  line_ = line;
  ascii_ = ascii::only_ascii(line);
  if (ascii_) {
    size_ = line.size();
    return;
  }
  // Sized once for the line: a line of millions of characters grows no buffer
  // by copies (the lists keep their room from line to line).
  chars_.clear();
  offsets_.clear();
  chars_.reserve(line.size());
  offsets_.reserve(line.size() + 1);
  const char* begin = line.data();
  const char* p = begin;
  const char* end = p + line.size();
  while (p < end) {
    Decoded d = decode_utf8(p, end);
    chars_.push_back(d.c);
    offsets_.push_back(static_cast<std::size_t>(p - begin));
    p += d.length;
  }
  offsets_.push_back(line.size());
  size_ = chars_.size();
}

std::optional<std::uint32_t> block_number_value(std::string_view text) {
  std::uint64_t value = 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace tornivex::parser
