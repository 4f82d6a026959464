/*
 * Builds a variable record for tests by assigning name, position, default value and end line; the
 * members not assigned here, such as id, var_type, min and max, keep what default initialisation
 * gives them.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "skeleton/records.h"

namespace tornivex::testing_support {

// A variable named `name` on `line`, columns `start` to `end`.
inline skeleton::ModelVariable placed(std::string name, std::uint64_t line, std::uint64_t start, std::uint64_t end,
                                      std::string default_value = "",
                                      std::optional<std::uint64_t> end_line = std::nullopt) {
  skeleton::ModelVariable v;
  v.name = std::move(name);
  v.line = line;
  v.col_start = start;
  v.col_end = end;
  v.default_value = std::move(default_value);
  v.end_line = end_line;
  return v;
}

}  // namespace tornivex::testing_support
