#include "skeleton/text.h"

namespace tornivex::skeleton {

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t feed = text.find('\n', start);
    if (feed == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    std::size_t end = feed;
    if (end > start && text[end - 1] == '\r') --end;
    lines.push_back(text.substr(start, end - start));
    start = feed + 1;
  }
  return lines;
}

// Strict UTF-8; on an ill-formed sequence the length is that of its maximal
// valid prefix (at least one byte), so each bad run becomes one U+FFFD.
Decoded decode_at(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80) return {c, 1};
  int extra;
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t value;
  if (c >= 0xC2 && c <= 0xDF) {
    extra = 1, value = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    extra = 2, value = c & 0x0F;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    extra = 3, value = c & 0x07;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return {0xFFFD, 1};
  }
  std::size_t k = i + 1;
  for (int n = 0; n < extra; ++n, ++k) {
    if (k >= text.size()) return {0xFFFD, k - i};
    const unsigned char b = byte(k);
    if (b < lo || b > hi) return {0xFFFD, k - i};
    lo = 0x80, hi = 0xBF;
    value = (value << 6) | (b & 0x3F);
  }
  return {value, k - i};
}

bool is_white_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

std::string lossy_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const Decoded d = decode_at(bytes, i);
    if (d.c == 0xFFFD && !(d.length == 3 && bytes.substr(i, 3) == "\xEF\xBF\xBD"))
      out += "\xEF\xBF\xBD";
    else
      out.append(bytes.substr(i, d.length));
    i += d.length;
  }
  return out;
}

std::uint64_t utf16_length(std::string_view line) {
  std::uint64_t units = 0;
  for (std::size_t i = 0; i < line.size();) {
    const Decoded d = decode_at(line, i);
    units += d.c >= 0x10000 ? 2 : 1;
    i += d.length;
  }
  return units;
}

std::optional<std::size_t> byte_of_utf16(std::string_view line, std::uint64_t column) {
  std::uint64_t units = 0;
  std::size_t i = 0;
  while (units < column && i < line.size()) {
    const Decoded d = decode_at(line, i);
    units += d.c >= 0x10000 ? 2 : 1;
    i += d.length;
  }
  if (units != column) return std::nullopt;
  return i;
}

std::size_t byte_of_char(std::string_view line, std::uint64_t position) {
  std::size_t i = 0;
  for (std::uint64_t n = 0; n < position && i < line.size(); ++n) i += decode_at(line, i).length;
  return i;
}

}  // namespace tornivex::skeleton
