/*
 * Builds the findings the rule sets collect, writes them as JSON objects and reads the number that
 * follows a token.
 */
#include "validator/diagnostics.h"

#include "core/texte.h"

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
  // Reached only when `s` holds none of the three enumerators, which then reads as an error.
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
  // The code is copied, so the finding does not depend on the storage behind the view.
  return {span.line, span.col_start, span.col_end, severity, std::move(message), std::string(code)};
}

ValidationIssue issue_on_line(std::uint64_t line, Severity severity, std::string message, std::string_view code) {
  return {line, 0, 0, severity, std::move(message), std::string(code)};
}

std::optional<double> number_after(const std::vector<parser::Token>& tokens, std::size_t i) {
  // The size test comes first: with 3 tokens and `i` = 2, 3 >= 3 returns before `tokens[3]` is
  // read.
  if (i + 1 >= tokens.size() || tokens[i + 1].kind != parser::TokenKind::NumericValue) return std::nullopt;
  return texte::read_decimal(tokens[i + 1].text);
}

}  // namespace tornivex::validator
