#pragma once

// Test helpers of the file layer: a private folder per test with text paths,
// file dates, and a file system that fails one chosen step.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "dossier_temporaire.h"
#include "fichiers/disque.h"

namespace tornivex::fichiers::test {

// A fresh folder whose paths are the texts the file functions take.
class Dossier : public tornivex::test::DossierTemporaire {
 public:
  // `nom` inside the folder.
  std::string operator/(std::string_view nom) const { return (DossierTemporaire::operator/(nom)).string(); }
  std::string chemin() const { return DossierTemporaire::chemin().string(); }
};

using tornivex::test::ecrire_fichier;
using tornivex::test::lire_fichier;

inline bool existe(const std::string& chemin) {
  struct stat infos;
  return ::lstat(chemin.c_str(), &infos) == 0;
}

// Sets the last-write time of `chemin`, in seconds and nanoseconds since 1970.
inline void dater(const std::string& chemin, long secondes, long nanosecondes = 0) {
  const struct timespec temps[2] = {{secondes, nanosecondes}, {secondes, nanosecondes}};
  ::utimensat(AT_FDCWD, chemin.c_str(), temps, AT_SYMLINK_NOFOLLOW);
}

inline struct timespec date_de(const std::string& chemin) {
  struct stat infos {};
  ::stat(chemin.c_str(), &infos);
  return infos.st_mtim;
}

// The names in a folder, sorted.
inline std::vector<std::string> contenu(const std::string& dossier) {
  std::vector<std::string> noms;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dossier, ec)) noms.push_back(e.path().filename().string());
  std::sort(noms.begin(), noms.end());
  return noms;
}

// The steps a save can fail at.
enum class Etape {
  Aucune,
  Examiner,
  Lire,
  CreerDossiers,
  CreerVersion,
  CreerTemporaire,
  Ecrire,
  Synchroniser,
  Droits,
  Fermer,
  Renommer,
  SynchroniserDossier,
  Supprimer,
};

// The real file system, except that step `panne` fails with `code`. The
// steps on an open file fail only for the temporary file of a save, and
// only for one whose name ends with `temporaire` when it is given.
class DisquePiege : public DisqueSysteme {
 public:
  DisquePiege(Etape panne, int code, std::string temporaire = ".tornivex-tmp")
      : panne_(panne), code_(code), suffixe_(std::move(temporaire)) {}

  // How many calls changed something on disk.
  int ecritures = 0;

  std::error_code examiner(const std::string& chemin, struct stat& infos) override {
    if (panne_ == Etape::Examiner) return echec();
    return DisqueSysteme::examiner(chemin, infos);
  }
  std::error_code lire(const std::string& chemin, std::string& octets, std::size_t limite) override {
    if (panne_ == Etape::Lire) return echec();
    return DisqueSysteme::lire(chemin, octets, limite);
  }
  std::error_code creer(const std::string& chemin, bool exclusif, mode_t mode, int& fd) override {
    ++ecritures;
    if (panne_ == Etape::CreerTemporaire && chemin.ends_with(suffixe_)) return echec();
    if (panne_ == Etape::CreerVersion && chemin.ends_with(".version")) return echec();
    auto ec = DisqueSysteme::creer(chemin, exclusif, mode, fd);
    if (!ec && chemin.ends_with(suffixe_)) temporaire_ = fd;
    return ec;
  }
  std::error_code ecrire(int fd, std::string_view octets) override {
    if (panne_ == Etape::Ecrire && fd == temporaire_) return echec();
    return DisqueSysteme::ecrire(fd, octets);
  }
  std::error_code synchroniser(int fd) override {
    if (panne_ == Etape::Synchroniser && fd == temporaire_) return echec();
    return DisqueSysteme::synchroniser(fd);
  }
  std::error_code donner_droits(int fd, const struct stat& modele) override {
    if (panne_ == Etape::Droits && fd == temporaire_) return echec();
    return DisqueSysteme::donner_droits(fd, modele);
  }
  std::error_code fermer(int fd) override {
    auto ec = DisqueSysteme::fermer(fd);
    if (panne_ == Etape::Fermer && fd == temporaire_) return echec();
    return ec;
  }
  std::error_code renommer(const std::string& de, const std::string& vers, bool remplacer) override {
    ++ecritures;
    if (panne_ == Etape::Renommer) return echec();
    return DisqueSysteme::renommer(de, vers, remplacer);
  }
  std::error_code supprimer(const std::string& chemin) override {
    ++ecritures;
    if (panne_ == Etape::Supprimer) return echec();
    return DisqueSysteme::supprimer(chemin);
  }
  std::error_code synchroniser_dossier(const std::string& dossier) override {
    if (panne_ == Etape::SynchroniserDossier) return echec();
    return DisqueSysteme::synchroniser_dossier(dossier);
  }
  std::error_code creer_dossiers(const std::string& dossier) override {
    ++ecritures;
    if (panne_ == Etape::CreerDossiers) return echec();
    return DisqueSysteme::creer_dossiers(dossier);
  }

 private:
  std::error_code echec() const { return {code_, std::generic_category()}; }
  Etape panne_;
  int code_;
  std::string suffixe_;
  int temporaire_ = -1;
};

}  // namespace tornivex::fichiers::test
