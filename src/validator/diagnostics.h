#pragma once

// The findings that both rule sets produce.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ascii.h"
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

// The most findings a check answers: a hostile line of millions of codes
// would give one finding per code, gigabytes that no page can show. An
// ordinary program stays far below.
inline constexpr std::size_t kMaxFindings = 1'000'000;
inline constexpr std::string_view kTooManyFindings =
    "Trop de constats pour être affichés : plus d'un million, le programme n'est pas vérifié";

// What each rule set keeps while it runs over a parsed program: the program
// and the findings so far, at most one past kMaxFindings.
class RuleRun {
 protected:
  explicit RuleRun(const parser::ParseResult& result) : result_(result) {}

  void add(ValidationIssue issue) {
    if (issues_.size() <= kMaxFindings) issues_.push_back(std::move(issue));
  }
  // A finding at the span of `t`.
  void add(const parser::Token& t, Severity severity, std::string message, std::string_view code) {
    add(issue_at(t.span, severity, std::move(message), code));
  }

  const parser::ParseResult& result_;
  std::vector<ValidationIssue> issues_;
};

// The value of the token after `tokens[i]` (the number a keyword or an
// address letter carries): absent when there is no next token, when it is no
// NumericValue or when its text does not read as a decimal.
std::optional<double> number_after(const std::vector<parser::Token>& tokens, std::size_t i);

// Whether `t` is an address whose letter is `upper`, in either case.
inline bool is_address(const parser::Token& t, std::string_view upper) {
  return t.kind == parser::TokenKind::Address && ascii::equals_upper(t.text, upper);
}

}  // namespace tornivex::validator
