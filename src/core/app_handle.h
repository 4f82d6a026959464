#pragma once

#include <filesystem>
#include <optional>

#include "core/result.h"

namespace tornivex {

// What a command body may know of the running application.
struct AppHandle {
  // The per-user data folder; empty when it could not be resolved.
  std::optional<std::filesystem::path> data_dir;
};

// $XDG_DATA_HOME, else ~/.local/share; nothing when neither variable gives an
// absolute folder.
std::optional<std::filesystem::path> xdg_data_home();

// $XDG_CONFIG_HOME, else ~/.config; nothing when neither variable gives an
// absolute folder.
std::optional<std::filesystem::path> xdg_config_home();

// The user's data folder (`xdg_data_home`) joined with the application
// identifier.
std::optional<std::filesystem::path> resolve_local_data_dir();

// The data folder, or the text of why it could not be resolved.
Result<std::filesystem::path> resolved_data_dir(const AppHandle& app);

// `name` under the data folder, created with its parents when missing.
Result<std::filesystem::path> data_subdir(const AppHandle& app, std::string_view name);

}  // namespace tornivex
