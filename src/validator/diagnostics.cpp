#include "validator/diagnostics.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace tornivex::validator {

std::string_view written_name(Severity s) {
  switch (s) {
    case Severity::Error:
      return "Error";
    case Severity::Warning:
      return "Warning";
    case Severity::Info:
      return "Info";
  }
  return "Error";
}

void write_json(json::Writer& w, const ValidationIssue& issue) {
  w.begin_object();
  w.field("line", issue.line);
  w.field("col_start", issue.col_start);
  w.field("col_end", issue.col_end);
  w.field("severity", issue.severity);
  w.field("message", issue.message);
  w.field("code", issue.code);
  w.end_object();
}

ValidationIssue issue_at(const parser::Span& span, Severity severity, std::string message, std::string_view code) {
  return {span.line, span.col_start, span.col_end, severity, std::move(message), std::string(code)};
}

ValidationIssue issue_on_line(std::uint64_t line, Severity severity, std::string message, std::string_view code) {
  return {line, 0, 0, severity, std::move(message), std::string(code)};
}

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

std::optional<double> number_after(const std::vector<parser::Token>& tokens, std::size_t i) {
  if (i + 1 >= tokens.size() || tokens[i + 1].kind != parser::TokenKind::NumericValue) return std::nullopt;
  return read_decimal(tokens[i + 1].text);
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

std::string to_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

}  // namespace tornivex::validator
