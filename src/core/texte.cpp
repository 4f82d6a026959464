#include "core/texte.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace tornivex::texte {

std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(pattern.size() + 16);
  auto next = values.begin();
  std::size_t i = 0;
  while (i < pattern.size()) {
    if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}' && next != values.end()) {
      out += *next++;
      i += 2;
    } else {
      out += pattern[i++];
    }
  }
  return out;
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<double> read_decimal(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t body = i;
  std::size_t digits = 0;
  bool whole_part_nonzero = false;
  while (i < text.size() && is_digit(text[i])) {
    whole_part_nonzero = whole_part_nonzero || text[i] != '0';
    ++i, ++digits;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  }
  if (digits == 0 || i != text.size()) return std::nullopt;

  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data() + body, text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Only a whole part of more than 308 digits overflows; anything else that
    // falls out of range is too small to tell from zero.
    value = whole_part_nonzero ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::string decimal_text(double value) {
  // The longest fixed form of a finite double (the smallest subnormal) has
  // under 330 characters.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

std::uint32_t clamp_to_u32(double value) {
  constexpr double kMax = 4294967295.0;
  if (!(value > 0.0)) return 0;  // negative, zero or not a number
  if (value >= kMax) return 4294967295u;
  return static_cast<std::uint32_t>(value);  // in range: the conversion drops the fraction
}

}  // namespace tornivex::texte
