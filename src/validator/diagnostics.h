#pragma once

// The findings that both rule sets produce, and the small text helpers they
// share to read numbers and write messages.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/writer.h"
#include "parser/token.h"

namespace tornivex::validator {

enum class Severity : std::uint8_t { Error, Warning, Info };

// "Error", "Warning" or "Info".
std::string_view written_name(Severity s);

// One finding: where (the token's span, or a whole line with both columns 0),
// how heavy, the French sentence and the rule's code.
struct ValidationIssue {
  std::uint64_t line = 0;
  std::uint64_t col_start = 0;
  std::uint64_t col_end = 0;
  Severity severity = Severity::Error;
  std::string message;
  std::string code;
};

void write_json(json::Writer& w, const ValidationIssue& issue);

// A finding at the span of a token.
ValidationIssue issue_at(const parser::Span& span, Severity severity, std::string message, std::string_view code);

// A finding about a whole line: both columns 0.
ValidationIssue issue_on_line(std::uint64_t line, Severity severity, std::string message, std::string_view code);

// `pattern` with each "{}" replaced by the next of `values`, in order.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values);

// The value of a decimal number text: an optional sign, then digits with an
// optional point and fraction (at least one digit). A value beyond the float
// range is infinite, one below it is zero; anything else is absent.
std::optional<double> read_decimal(std::string_view text);

// The value of the token after `tokens[i]` (the number a keyword or an
// address letter carries): absent when there is no next token, when it is no
// NumericValue or when its text does not read as a decimal.
std::optional<double> number_after(const std::vector<parser::Token>& tokens, std::size_t i);

// A value as a program reads it: the shortest decimal text that reads back
// as the same value, without exponent and without fraction when whole
// (0.0005, 120000, 2.5).
std::string decimal_text(double value);

// `value` without its fraction, in 0 to 4294967295: negative values give 0,
// larger ones 4294967295.
std::uint32_t clamp_to_u32(double value);

// Whether `text` with its ASCII letters in capitals is exactly `upper`.
inline bool equals_upper(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c) != upper[i]) return false;
  }
  return true;
}

// `text` with its ASCII letters in capitals, everything else unchanged.
std::string to_upper(std::string_view text);

}  // namespace tornivex::validator
