#pragma once

// The command that checks the program shown in the editor.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "validator/diagnostics.h"

namespace tornivex::validator {

// Decides the dialect (an explicit one wins, else the content and the path's
// extension), parses `source` and runs that dialect's rule set. Never fails.
std::vector<ValidationIssue> validate(std::string_view source, const std::optional<std::string>& dialect,
                                      const std::optional<std::string>& chemin);

}  // namespace tornivex::validator
