#pragma once

// Session backup files: the page's copy of its open tabs, in the "backups"
// folder of the data folder.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/app_handle.h"
#include "core/result.h"
#include "fichiers/disque.h"

namespace tornivex::fichiers {

// The backups folder, created with its parents when it cannot be examined.
Result<std::string> dossier_backups(const AppHandle& app, Disque& disque);

// The text of backup `filename`.
Result<std::string> read_backup(const AppHandle& app, const std::string& filename, Disque& disque);

// Writes backup `filename` through a temporary file moved over it.
Status write_backup(const AppHandle& app, const std::string& filename, const std::string& content,
                    Disque& disque);

// The names of every entry of the backups folder, as the system lists them.
Result<std::vector<std::string>> list_backups(const AppHandle& app, Disque& disque);

// Empties the backups folder.
Status clear_backups(const AppHandle& app, Disque& disque);

// Removes the tab copies ("tab-*.txt") not named in `garder` and last written
// more than 48 hours before `maintenant`; answers how many went.
Result<std::uint64_t> nettoyer_backups(const AppHandle& app, const std::vector<std::string>& garder,
                                       std::chrono::system_clock::time_point maintenant, Disque& disque);

}  // namespace tornivex::fichiers
