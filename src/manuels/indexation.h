#pragma once

// The command `manuels_indexer`: a manual's page texts cut into passages,
// embedded when a model is named, written as the manual's index files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app_handle.h"
#include "core/result.h"
#include "fichiers/disque.h"

namespace tornivex::manuels {

// The refusal of a manual whose pages give no passage.
inline constexpr const char* kAucunTexte = "aucun texte dans ce PDF (document scanné ?)";

// Cuts, embeds (when `modele` is not empty), writes the index pair of `cle`
// and drops the search cache; the number of passages written. Nothing is
// written when the pages give no passage or the embedding fails. Blocking.
Result<std::uint64_t> construire_index_manuel(const std::string& nom, const std::vector<std::string>& pages,
                                              const std::string& modele, const std::filesystem::path& dossier_index,
                                              const std::string& cle, std::uint64_t taille, std::uint64_t modifie,
                                              fichiers::Disque& disque);

// The command: the file name, size and last-write time come from `chemin`.
Result<std::uint64_t> manuels_indexer(const AppHandle& app, const std::string& chemin,
                                      const std::vector<std::string>& pages, const std::string& modele,
                                      fichiers::Disque& disque);

}  // namespace tornivex::manuels
