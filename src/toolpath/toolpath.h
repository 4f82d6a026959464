#pragma once

// The command that draws a program: decides its dialect, parses it and runs
// the matching walker.

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "toolpath/model.h"

namespace tornivex::toolpath {

// The tool path of `source`, read as parse_program does (refused beyond the
// program limits); `systeme` is the Fanuc G-code system ("A", "B" or "C").
Result<Toolpath> compute_toolpath(std::string_view source, const std::optional<std::string>& dialect,
                          const std::optional<std::string>& chemin, const std::optional<std::string>& systeme);

}  // namespace tornivex::toolpath
