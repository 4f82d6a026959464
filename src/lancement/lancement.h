#pragma once

// The files named on the command line, and the core half of the setup hook
// that journals the start and gathers them.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_handle.h"
#include "lancement/fichiers_lancement.h"

namespace tornivex::lancement {

// The path `argument` names when it is an existing file that is not a folder
// (relative arguments joined to `base`); nothing for an option ("-" first),
// a folder, a missing or unreadable path.
std::optional<std::filesystem::path> filtrer_fichiers_lancement(std::string_view argument,
                                                                const std::filesystem::path& base);

// The kept paths of `arguments` after the first (the program), in order,
// duplicates included, as text.
std::vector<std::string> collecter_fichiers_lancement(const std::vector<std::string>& arguments,
                                                      const std::filesystem::path& base);

// The process's current folder; empty when it cannot be determined, so that
// relative arguments are then tested as written.
std::filesystem::path dossier_courant();

// Run once after the application is built: starts the journal in the data
// folder when it resolved, journals the migration messages, then puts the
// launch files of `arguments` (program path first) into `etat`.
void on_setup(const AppHandle& app, const std::vector<std::string>& messages_migration,
              const std::vector<std::string>& arguments, FichiersLancement& etat);

}  // namespace tornivex::lancement
