#pragma once

// Carries the per-user data folders of the previous application identifier
// over to the current one, once, before anything else uses them. The old
// folders are never changed.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tornivex::migration {

// The folders that hold per-user data folders, in order: the user's data
// folder, then the user's configuration folder (each left out when unknown).
std::vector<std::filesystem::path> bases_migration();

// Copies, under each of `bases_migration()`, the previous identifier's folder
// to `identifiant`'s when that one does not exist yet; returns one French
// message per attempted base, in base order. Never fails.
std::vector<std::string> migrer_donnees_identifiant(std::string_view identifiant);

// The same over the given bases.
std::vector<std::string> migrer_donnees_identifiant(std::string_view identifiant,
                                                    const std::vector<std::filesystem::path>& bases);

// Copies the tree `source` into `cible`, leaving out the web view's cache
// folders at any depth; the error is the system's text of the first failure.
Status copier_dossier_sans_caches(const std::filesystem::path& source, const std::filesystem::path& cible);

}  // namespace tornivex::migration
