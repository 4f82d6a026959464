#pragma once

// The manual folders: the user's PDF manuals in "Manuels" of the master
// folder, their indexes in "manuels-index" of the data folder; the listing
// of the manuals with their index state, and the reading of one manual.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_handle.h"
#include "core/result.h"
#include "fichiers/disque.h"
#include "json/writer.h"
#include "manuels/index.h"

namespace tornivex::manuels {

// One PDF of the Manuels folder as the listing gives it.
struct FichierPdf {
  std::string nom;
  std::filesystem::path chemin;
  std::uint64_t taille = 0;
  std::uint64_t modifie = 0;  // whole Unix seconds
};

struct ManuelInfo {
  std::string nom;
  std::string chemin;
  std::uint64_t taille = 0;
  bool indexe = false;
  std::uint64_t passages = 0;
  bool vecteurs = false;
};
void write_json(json::Writer& w, const ManuelInfo& m);

struct ManuelsEtat {
  std::string dossier;
  std::vector<ManuelInfo> manuels;
};
void write_json(json::Writer& w, const ManuelsEtat& e);

// The master folder's "Manuels", created when missing.
Result<std::filesystem::path> dossier_manuels(fichiers::Disque& disque);

// The data folder's "manuels-index", created when missing.
Result<std::filesystem::path> dossier_index(const AppHandle& app, fichiers::Disque& disque);

// The entries of `dossier` whose extension is "pdf" in any case, sorted by
// their lower-cased names; a folder that cannot be listed gives none.
std::vector<FichierPdf> lister_pdf(const std::filesystem::path& dossier, fichiers::Disque& disque);

// The metadata of the manual's index when it was built from this very file
// (same name, size and last-write time).
std::optional<MetaIndex> index_valide(const std::filesystem::path& dossier_index, const FichierPdf& pdf,
                                      fichiers::Disque& disque);

// Each manual with the state of its index, in the same order.
std::vector<ManuelInfo> infos_manuels(std::vector<FichierPdf> pdfs, const std::filesystem::path& dossier_index,
                                      fichiers::Disque& disque);

// The command `manuels_etat`.
Result<ManuelsEtat> manuels_etat(const AppHandle& app, fichiers::Disque& disque);

// What keeps `octets` from being read as a PDF, if anything: no "%PDF-"
// header in its first 1024 bytes, or no "%%EOF" end mark in its last 1024
// (a file cut short, such as an interrupted download filled with zero bytes,
// which sends PDF readers scanning the whole file).
std::optional<std::string> defaut_pdf(std::string_view octets);

// The command `manuels_lire_pdf`: the bytes of a regular file lying directly
// in the Manuels folder, at most 1 Gio, refused unless it has a PDF's
// header and end mark.
Result<std::string> manuels_lire_pdf(const std::string& chemin, fichiers::Disque& disque);

}  // namespace tornivex::manuels
