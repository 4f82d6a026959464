#pragma once

// The command that draws a program: decides its dialect, parses it and runs
// the matching walker.

#include <optional>
#include <string>
#include <string_view>

#include "toolpath/model.h"

namespace tornivex::toolpath {

// The tool path of `source`; `dialect` and `chemin` help decide the dialect,
// `systeme` is the Fanuc G-code system ("A", "B" or "C"). Never fails.
Toolpath compute_toolpath(std::string_view source, const std::optional<std::string>& dialect,
                          const std::optional<std::string>& chemin, const std::optional<std::string>& systeme);

}  // namespace tornivex::toolpath
