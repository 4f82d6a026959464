// The finding record's JSON form.

#include "validator/diagnostics.h"

#include <gtest/gtest.h>

#include <vector>

namespace tornivex::validator {
namespace {

// Fixes the key order and the escaping, since the output is compared as exact text.
TEST(Diagnostics, JsonForm) {
  const ValidationIssue issue{3, 4, 7, Severity::Info, "Arrosage « M8 »\t\"x\"", "W010"};
  // In the raw strings a backslash is a real output character: the tab and quotes must come out
  // escaped, while « and » stay as they are.
  EXPECT_EQ(json::to_json(std::vector<ValidationIssue>{issue, {1, 0, 0, Severity::Warning, "", "W013"}}),
            R"([{"line":3,"col_start":4,"col_end":7,"severity":"Info","message":"Arrosage « M8 »\t\"x\"","code":"W010"},)"
            R"({"line":1,"col_start":0,"col_end":0,"severity":"Warning","message":"","code":"W013"}])");
  EXPECT_EQ(json::to_json(std::vector<ValidationIssue>{}), "[]");
  EXPECT_EQ(written_name(Severity::Error), "Error");
}

}  // namespace
}  // namespace tornivex::validator
