#pragma once

// Readable one-line forms of findings for the rule-set tables.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser/token.h"
#include "validator/diagnostics.h"

namespace tornivex::validator::testing {

// "FE04 Error 3 0-3 END2 sans DO2 ouvert avant": code, severity, line,
// columns, message.
inline std::vector<std::string> forms(const std::vector<ValidationIssue>& issues) {
  std::vector<std::string> out;
  for (const ValidationIssue& i : issues)
    out.push_back(i.code + " " + std::string(written_name(i.severity)) + " " + std::to_string(i.line) + " " +
                  std::to_string(i.col_start) + "-" + std::to_string(i.col_end) + " " + i.message);
  return out;
}

// One row of a rule table: a program text and the forms of its findings.
struct Case {
  const char* name;
  std::string source;
  std::vector<std::string> expected;
};

// Parses each program with `parse` and checks it with `check`.
template <class Parse, class Check>
void expect_findings(const std::vector<Case>& cases, Parse parse, Check check) {
  for (const Case& c : cases) EXPECT_EQ(forms(check(parse(c.source))), c.expected) << c.name;
}

}  // namespace tornivex::validator::testing
