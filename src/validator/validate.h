#pragma once

// The command that checks the program shown in the editor.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "validator/diagnostics.h"

namespace tornivex::validator {

// Reads `source` as parse_program does and runs its dialect's rule set;
// refused beyond the program limits or past kMaxFindings findings.
Result<std::vector<ValidationIssue>> validate(std::string_view source, const std::optional<std::string>& dialect,
                                              const std::optional<std::string>& chemin);

}  // namespace tornivex::validator
