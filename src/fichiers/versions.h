#pragma once

// Version snapshots: before a program is replaced or deleted, its bytes are
// kept in a private history, five per file at most.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_handle.h"
#include "core/result.h"
#include "fichiers/disque.h"
#include "json/writer.h"

namespace tornivex::fichiers {

struct VersionFichier {
  std::string id;
  std::uint64_t taille;  // bytes of the snapshot file; 0 when unreadable
};

void write_json(json::Writer& w, const VersionFichier& v);

// How many snapshots each file keeps.
inline constexpr std::size_t kVersionsGardees = 5;

// "historique" under the data folder (not created here).
Result<std::string> dossier_historique(const AppHandle& app);

// The per-file folder: FNV-1a of the path exactly as given, "_", its last
// component (shortened to fit one folder name). Touches no disk.
std::string dossier_historique_fichier(const std::string& racine, std::string_view chemin);

// The id of a snapshot taken at `millisecondes` since 1970, in local time.
std::string id_version(std::int64_t millisecondes);

// Keeps `octets` as the newest snapshot of `chemin`, then prunes the oldest.
// The new id is later than every id already there, whatever the clock says.
Status sauver_version(const std::string& chemin, std::string_view octets, const std::string& racine,
                      Disque& disque);

// The snapshot ids of a per-file folder, oldest first; empty when unreadable.
std::vector<std::string> lister_versions(const std::string& dossier, Disque& disque);

// The snapshots of `chemin`, newest first.
std::vector<VersionFichier> versions_du_fichier(const std::string& chemin, const std::string& racine, Disque& disque);

// Puts snapshot `id` back at `chemin`, keeping the current content as a snapshot first.
Status restaurer_version(const std::string& chemin, const std::string& id, const std::string& racine,
                         Disque& disque);

// The command bodies.
Result<std::vector<VersionFichier>> file_versions(const AppHandle& app, const std::string& path, Disque& disque);
Status restore_file_version(const AppHandle& app, const std::string& path, const std::string& id, Disque& disque);

}  // namespace tornivex::fichiers
