/*
 * Strict conversions between text and numbers, plus small text helpers, with no dependence on the
 * locale.
 */
#include "toolpath/valeurs.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tornivex::toolpath {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<double> read_decimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    // The sign is taken off by hand because std::from_chars refuses a leading "+".
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // Checking the characters first rejects what from_chars could otherwise accept, such as "inf",
  // and text without a digit, such as "." or "-".
  bool digit = false;
  bool point = false;
  for (char c : text) {
    if (is_digit(c)) {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
  if (ec == std::errc::result_out_of_range) {
    // Out of range with a non-zero digit before the point is an overflow;
    // otherwise the value is too small to be told from zero.
    const auto integer = text.substr(0, text.find('.'));
    // A 1 followed by 400 zeros gives infinity; a point, 400 zeros and a 1 gives 0.
    v = integer.find_first_not_of('0') != std::string_view::npos ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return negative ? -v : v;
}

std::uint32_t clamp_to_u32(double v) {
  constexpr double max = 4294967295.0;
  // Written as a negation so that NaN, which fails any comparison, also gives 0.
  if (!(v > 0)) return 0;
  // Tested before the cast, as converting a double out of range is undefined behaviour.
  if (v >= max) return 4294967295u;
  return static_cast<std::uint32_t>(v);
}

std::string plain_decimal(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char buf[400];  // the longest fixed form of a double is under 330 characters
  const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed).ptr;
  return std::string(buf, end);
}

std::string fill(std::string_view pattern, std::string_view value) {
  const auto at = pattern.find("{}");
  if (at == std::string_view::npos) return std::string(pattern);
  std::string out;
  out.reserve(pattern.size() + value.size());
  out.append(pattern.substr(0, at));
  out.append(value);
  // Only the first "{}" is replaced, and braces inside the value are left alone.
  out.append(pattern.substr(at + 2));
  return out;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

}  // namespace tornivex::toolpath
