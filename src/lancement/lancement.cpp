/*
 * Gathers the existing files named on the command line and hands them over at start-up, once the
 * journal is open. Each argument is filtered against the current folder, and what fails the filter
 * is dropped without an error.
 */
#include "lancement/lancement.h"

#include <system_error>

#include "core/identity.h"
#include "core/path_text.h"
#include "journal/journal.h"

namespace tornivex::lancement {

namespace fs = std::filesystem;

std::optional<fs::path> filtrer_fichiers_lancement(std::string_view argument, const fs::path& base) {
  if (argument.starts_with('-')) return std::nullopt;
  // With base "/a", "b/c" gives "/a/b/c"; an empty base leaves "b/c" relative.
  const fs::path chemin = argument.starts_with('/') ? fs::path(argument) : base / argument;
  std::error_code ec;
  // Follows symbolic links, so a link to a folder is refused like the folder itself.
  const fs::file_status statut = fs::status(chemin, ec);
  if (ec || !fs::exists(statut) || fs::is_directory(statut)) return std::nullopt;
  return chemin;
}

std::vector<std::string> collecter_fichiers_lancement(const std::vector<std::string>& arguments,
                                                      const fs::path& base) {
  std::vector<std::string> fichiers;
  for (std::size_t i = 1; i < arguments.size(); ++i)
    if (auto chemin = filtrer_fichiers_lancement(arguments[i], base)) fichiers.push_back(path_text(*chemin));
  return fichiers;
}

fs::path dossier_courant() {
  std::error_code ec;
  fs::path dossier = fs::current_path(ec);
  return ec ? fs::path() : dossier;
}

void on_setup(const AppHandle& app, const std::vector<std::string>& messages_migration,
              const std::vector<std::string>& arguments, FichiersLancement& etat) {
  // Without a data folder the journal stays closed and these entries are lost.
  if (app.data_dir) journal::demarrer_journal(*app.data_dir / "journal", identity::kVersion);
  for (const std::string& message : messages_migration)
    journal::journal_ecrire(message.find("impossible") != std::string::npos ? "ERROR" : "INFO", message);

  etat.remplacer(collecter_fichiers_lancement(arguments, dossier_courant()));
}

}  // namespace tornivex::lancement
