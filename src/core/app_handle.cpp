/*
 * Finds the per-user folders from the environment and derives the application's data folder from
 * them. A missing base travels as an empty optional up to resolved_data_dir, which turns it into a
 * message. Only data_subdir creates anything on disk.
 */
#include "core/app_handle.h"

#include <cstdlib>
#include <system_error>

#include "core/identity.h"
#include "core/path_text.h"

namespace tornivex {

namespace {

// A relative value of an XDG variable is ignored, as the base-directory rules say.
std::optional<std::filesystem::path> xdg_base(const char* variable, std::string_view under_home) {
  namespace fs = std::filesystem;
  const char* value = std::getenv(variable);
  // An unset, empty or relative value falls through to HOME, which must be absolute too.
  if (value && fs::path(value).is_absolute()) return fs::path(value);
  const char* home = std::getenv("HOME");
  if (home && fs::path(home).is_absolute()) return fs::path(home) / under_home;
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> xdg_data_home() { return xdg_base("XDG_DATA_HOME", ".local/share"); }

std::optional<std::filesystem::path> xdg_config_home() { return xdg_base("XDG_CONFIG_HOME", ".config"); }

std::optional<std::filesystem::path> resolve_local_data_dir() {
  auto base = xdg_data_home();
  if (!base) return std::nullopt;
  return *base / identity::kIdentifier;
}

Result<std::filesystem::path> resolved_data_dir(const AppHandle& app) {
  if (!app.data_dir) return error("Dossier de données de l'application introuvable");
  return *app.data_dir;
}

Result<std::filesystem::path> data_subdir(const AppHandle& app, std::string_view name) {
  auto data_dir = resolved_data_dir(app);
  if (!data_dir) return data_dir;
  std::filesystem::path dir = *data_dir / name;
  std::error_code ec;
  // A folder that already exists is no error, so ec alone tells a failure; the boolean result
  // would be false in that case as well.
  std::filesystem::create_directories(dir, ec);
  if (ec) return error("Impossible de créer " + path_text(dir) + " : " + ec.message());
  return dir;
}

}  // namespace tornivex
