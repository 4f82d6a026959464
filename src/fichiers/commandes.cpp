/*
 * Answers the questions a file explorer asks of the disk and writes the answers as JSON. The
 * operations check their paths with verifier_chemin before touching the disk, and a true error
 * code from Disque means failure. A listing is read whole, given lower-cased sort keys and sorted;
 * the column form then splits that same result, so both forms share one order.
 */
#include "fichiers/commandes.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "core/path_text.h"
#include "core/utf8.h"

namespace tornivex::fichiers {

void write_json(json::Writer& w, const FileCheck& c) {
  w.begin_object();
  w.field("exists", c.exists);
  w.field("modified_at", c.modified_at);
  w.field("modified_ns", c.modified_ns);
  w.field("size", c.size);
  w.end_object();
}

void write_json(json::Writer& w, const DirEntryInfo& e) {
  w.begin_object();
  w.field("name", e.name);
  w.field("path", e.path);
  w.field("is_dir", e.is_dir);
  w.field("extension", e.extension);
  w.end_object();
}

void write_json(json::Writer& w, const DirColumns& c) {
  w.begin_object();
  w.field("folders", c.folders);
  w.field("files", c.files);
  w.field("extensions", c.extensions);
  w.end_object();
}

std::optional<std::string> extension_de(std::string_view nom) {
  const auto point = nom.rfind('.');
  // ".." needs its own test because its last dot is at index 1, not 0. "PROG.NC" gives "nc", ".nc"
  // gives none, and "a." gives an extension that is present but empty.
  if (point == std::string_view::npos || point == 0 || nom == "..") return std::nullopt;
  return utf8::minuscules(nom.substr(point + 1));
}

Result<FileCheck> check_file(const std::string& path, Disque& disque) {
  if (auto refus = verifier_chemin(path); !refus) return error(refus.error());
  struct stat infos;
  // Any failed examination reads as a missing file, not only an absent name.
  if (disque.examiner(path, infos)) return FileCheck{false, 0, 0, 0};
  // A negative time would wrap to a huge value in the unsigned field below.
  if (infos.st_mtim.tv_sec < 0) return error("Date de modification antérieure à 1970 : " + chemin_message(path));
  return FileCheck{true, static_cast<std::uint64_t>(infos.st_mtim.tv_sec),
                   static_cast<std::uint32_t>(infos.st_mtim.tv_nsec), static_cast<std::uint64_t>(infos.st_size)};
}

Status rename_file(const std::string& old_path, const std::string& new_path, Disque& disque) {
  if (auto refus = verifier_chemin(old_path); !refus) return refus;
  if (auto refus = verifier_chemin(new_path); !refus) return refus;
  struct stat infos;
  if (disque.examiner(old_path, infos)) return error("Fichier introuvable : " + chemin_message(old_path));
  const Error existe = error("Un fichier existe déjà : " + chemin_message(new_path));
  // Renaming a file to its own path is refused here as well, since the target then exists.
  if (!disque.examiner(new_path, infos)) return existe;
  if (auto ec = disque.renommer(old_path, new_path, false)) {
    // Something took the name between the look and the move.
    if (ec == std::errc::file_exists) return existe;
    return error("Impossible de renommer " + chemin_message(old_path) + " en " + chemin_message(new_path) + " : " +
                 ec.message());
  }
  return {};
}

Result<std::vector<DirEntryInfo>> list_directory(const std::string& path, Disque& disque) {
  if (auto refus = verifier_chemin(path); !refus) return error(refus.error());
  const Error pas_un_dossier = error("Pas un dossier : " + chemin_message(path));
  struct stat infos;
  if (disque.examiner(path, infos) || !S_ISDIR(infos.st_mode)) return pas_un_dossier;
  std::vector<EntreeDossier> lues;
  if (auto ec = disque.lister(path, lues)) return error(ec.message());
  // Avoids a doubled slash: "/" gives "/a.nc", and "/data" gives "/data/a.nc".
  const std::string prefixe = path.ends_with('/') ? path : path + "/";
  struct Rangee {
    DirEntryInfo info;
    std::string cle;
  };
  std::vector<Rangee> rangees;
  for (const auto& entree : lues) {
    bool dossier = entree.type == DT_DIR;
    // Some file systems do not report the type while listing, so the entry is then examined by
    // itself. If that fails, for instance because the entry has just vanished, the whole listing
    // fails.
    if (entree.type == DT_UNKNOWN) {
      struct stat lien;
      // Uses the raw name: the repaired text of a name with invalid bytes would not find the
      // entry.
      if (auto ec = disque.examiner_lien(prefixe + entree.nom, lien)) return error(ec.message());
      dossier = S_ISDIR(lien.st_mode);
    }
    std::string nom = path_text(entree.nom);
    DirEntryInfo info{nom, prefixe + nom, dossier, dossier ? std::nullopt : extension_de(nom)};
    // The key is computed once per entry rather than at each comparison. `info` received a copy of
    // `nom`, so the name is still intact after the move.
    rangees.push_back({std::move(info), utf8::minuscules(nom)});
  }
  // Keys compare byte by byte, so "prog10" comes before "prog2". "A.nc" and "a.nc" have equal keys
  // and keep the order in which the disk listed them.
  std::stable_sort(rangees.begin(), rangees.end(), [](const Rangee& a, const Rangee& b) {
    if (a.info.is_dir != b.info.is_dir) return a.info.is_dir;
    return a.cle < b.cle;
  });
  std::vector<DirEntryInfo> entrees;
  entrees.reserve(rangees.size());
  for (auto& r : rangees) entrees.push_back(std::move(r.info));
  return entrees;
}

Result<DirColumns> list_directory_columns(const std::string& path, Disque& disque) {
  auto entrees = list_directory(path, disque);
  if (!entrees) return error(entrees.error());
  DirColumns colonnes;
  for (auto& e : *entrees) {
    if (e.is_dir) {
      colonnes.folders.push_back(std::move(e.name));
    } else {
      colonnes.files.push_back(std::move(e.name));
      // Pushed together with the name, even when there is no extension, so that index i means the
      // same file in both columns.
      colonnes.extensions.push_back(std::move(e.extension));
    }
  }
  return colonnes;
}

}  // namespace tornivex::fichiers
