#pragma once

// Readable one-line forms of findings for the rule-set tables.

#include <string>
#include <vector>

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

}  // namespace tornivex::validator::testing
