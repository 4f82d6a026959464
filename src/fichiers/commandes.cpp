#include "fichiers/commandes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "core/path_text.h"
#include "core/systeme.h"
#include "core/utf8.h"

namespace tornivex::fichiers {

void write_json(json::Writer& w, const FileCheck& c) {
  w.begin_object();
  w.field("exists", c.exists);
  w.field("modified_at", c.modified_at);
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

std::optional<std::string> extension_de(std::string_view nom) {
  const auto point = nom.rfind('.');
  if (point == std::string_view::npos || point == 0 || nom == "..") return std::nullopt;
  return utf8::minuscules(nom.substr(point + 1));
}

Result<FileCheck> check_file(const std::string& path) {
  if (auto refus = verifier_chemin(path); !refus) return error(refus.error());
  struct stat infos;
  if (::stat(path.c_str(), &infos) != 0) return FileCheck{false, 0};
  if (infos.st_mtim.tv_sec < 0) return error("Date de modification antérieure à 1970 : " + path);
  return FileCheck{true, static_cast<std::uint64_t>(infos.st_mtim.tv_sec)};
}

Status rename_file(const std::string& old_path, const std::string& new_path, Disque& disque) {
  if (auto refus = verifier_chemin(old_path); !refus) return refus;
  if (auto refus = verifier_chemin(new_path); !refus) return refus;
  struct stat infos;
  if (disque.examiner(old_path, infos)) return error("Fichier introuvable : " + old_path);
  const Error existe = error("Un fichier existe déjà : " + new_path);
  if (!disque.examiner(new_path, infos)) return existe;
  if (auto ec = disque.renommer(old_path, new_path, false)) {
    // Something took the name between the look and the move.
    if (ec == std::errc::file_exists) return existe;
    return error(ec.message());
  }
  return {};
}

Result<std::vector<DirEntryInfo>> list_directory(const std::string& path) {
  if (auto refus = verifier_chemin(path); !refus) return error(refus.error());
  struct stat infos;
  if (::stat(path.c_str(), &infos) != 0 || !S_ISDIR(infos.st_mode)) return error("Pas un dossier : " + path);
  DIR* d = ::opendir(path.c_str());
  auto erreur_systeme = [] { return error(message_systeme(errno)); };
  if (!d) return erreur_systeme();
  const std::string prefixe = path.ends_with('/') ? path : path + "/";
  struct Rangee {
    DirEntryInfo info;
    std::string cle;
  };
  std::vector<Rangee> rangees;
  while (true) {
    errno = 0;
    const dirent* entree = ::readdir(d);
    if (!entree) break;
    const std::string_view brut = entree->d_name;
    if (brut == "." || brut == "..") continue;
    bool dossier = entree->d_type == DT_DIR;
    if (entree->d_type == DT_UNKNOWN) {
      struct stat lien;
      if (::fstatat(::dirfd(d), entree->d_name, &lien, AT_SYMLINK_NOFOLLOW) != 0) {
        auto e = erreur_systeme();
        ::closedir(d);
        return e;
      }
      dossier = S_ISDIR(lien.st_mode);
    }
    std::string nom = path_text(brut);
    DirEntryInfo info{nom, prefixe + nom, dossier, dossier ? std::nullopt : extension_de(nom)};
    rangees.push_back({std::move(info), utf8::minuscules(nom)});
  }
  if (errno != 0) {
    auto e = erreur_systeme();
    ::closedir(d);
    return e;
  }
  ::closedir(d);
  std::stable_sort(rangees.begin(), rangees.end(), [](const Rangee& a, const Rangee& b) {
    if (a.info.is_dir != b.info.is_dir) return a.info.is_dir;
    return a.cle < b.cle;
  });
  std::vector<DirEntryInfo> entrees;
  entrees.reserve(rangees.size());
  for (auto& r : rangees) entrees.push_back(std::move(r.info));
  return entrees;
}

}  // namespace tornivex::fichiers
