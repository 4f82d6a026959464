#include "core/app_handle.h"

#include <cstdlib>
#include <system_error>

#include "core/identity.h"

namespace tornivex {

std::optional<std::filesystem::path> resolve_local_data_dir() {
  namespace fs = std::filesystem;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / identity::kIdentifier;
  const char* home = std::getenv("HOME");
  if (home && fs::path(home).is_absolute())
    return fs::path(home) / ".local" / "share" / identity::kIdentifier;
  return std::nullopt;
}

Result<std::filesystem::path> data_path(const AppHandle& app, std::string_view name) {
  if (!app.data_dir) return error("Dossier de données de l'application introuvable");
  return *app.data_dir / name;
}

Result<std::filesystem::path> data_subdir(const AppHandle& app, std::string_view name) {
  auto path = data_path(app, name);
  if (!path) return path;
  const std::filesystem::path& dir = *path;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return error("Impossible de créer " + dir.string() + " : " + ec.message());
  return dir;
}

}  // namespace tornivex
