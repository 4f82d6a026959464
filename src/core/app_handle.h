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

// $XDG_DATA_HOME (or ~/.local/share) joined with the application identifier;
// nothing when neither variable gives an absolute folder.
std::optional<std::filesystem::path> resolve_local_data_dir();

// `name` under the data folder, without touching the disk.
Result<std::filesystem::path> data_path(const AppHandle& app, std::string_view name);

// `name` under the data folder, created with its parents when missing.
Result<std::filesystem::path> data_subdir(const AppHandle& app, std::string_view name);

}  // namespace tornivex
