/*
 * Reads, lists, creates and replaces files through Linux system calls. Failures travel as an
 * error_code built from errno, or from one of two local categories for a refused file type or
 * size. DisqueSysteme supplies the single steps, and the free functions after it chain them
 * through a Disque reference, so the same sequence can run on another implementation. To replace a
 * file, examiner_cible or lire_cible follows its links and fills a Cible; remplacer_fichier can
 * then take that resolved path and metadata. A descriptor opened by creer passes through ecrire
 * and synchroniser, and its holder must end with fermer.
 */
#include "fichiers/disque.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>

#include "core/path_text.h"

namespace tornivex::fichiers {

namespace {

// Must run right after the failing call, since a later call such as close may change errno. The
// generic category lets callers compare the result with std::errc values.
std::error_code derniere_erreur() { return {errno, std::generic_category()}; }

// Errors of our own, worded for the user.
class CategorieFichiers : public std::error_category {
 public:
  const char* name() const noexcept override { return "fichiers"; }
  std::string message(int) const override { return "ce n'est pas un fichier ordinaire (tube ou périphérique)"; }
};

// A file past the reading limit; the value is the limit in Mio.
class CategorieTaille : public std::error_category {
 public:
  const char* name() const noexcept override { return "taille"; }
  std::string message(int mio) const override {
    return "fichier trop volumineux (plus de " + std::to_string(mio) + " Mio)";
  }
};

constexpr std::string_view kSuffixeTemporaire = ".tornivex-tmp";

}  // namespace

std::error_code pas_un_fichier_ordinaire() {
  // Static because an error_code keeps only a pointer to its category, and two codes are equal
  // only when they share the same category object.
  static const CategorieFichiers categorie;
  return {1, categorie};
}

std::error_code trop_volumineux(std::size_t limite) {
  static const CategorieTaille categorie;
  // The value is the limit in whole Mio: 256 << 20 gives 256. An error_code counts as a failure
  // only when its value is not zero, so the limit has to be at least 1 Mio.
  return {static_cast<int>(limite >> 20), categorie};
}

std::error_code DisqueSysteme::examiner(const std::string& chemin, struct stat& infos) {
  return ::stat(chemin.c_str(), &infos) == 0 ? std::error_code() : derniere_erreur();
}

std::error_code DisqueSysteme::examiner_lien(const std::string& chemin, struct stat& infos) {
  return ::lstat(chemin.c_str(), &infos) == 0 ? std::error_code() : derniere_erreur();
}

std::error_code DisqueSysteme::lister(const std::string& dossier, std::vector<EntreeDossier>& entrees) {
  entrees.clear();
  DIR* d = ::opendir(dossier.c_str());
  if (!d) return derniere_erreur();
  std::error_code ec;
  while (true) {
    // readdir answers null both at the end and on failure; only errno tells them apart, so it is
    // cleared before each call.
    errno = 0;
    const dirent* entree = ::readdir(d);
    if (!entree) {
      if (errno != 0) ec = derniere_erreur();
      break;
    }
    const std::string_view nom = entree->d_name;
    // The name is copied because the next readdir may reuse the entry's memory.
    if (nom != "." && nom != "..") entrees.push_back({std::string(nom), entree->d_type});
  }
  ::closedir(d);
  return ec;
}

namespace {

// Opened without waiting, then examined through the open file: a FIFO or a
// device is refused at once instead of holding the window. The open file,
// or -1 with the reason.
int ouvrir_ordinaire(const std::string& chemin, struct stat& infos, std::error_code& ec) {
  // O_NONBLOCK keeps the opening of a FIFO without a writer from waiting; O_NOCTTY keeps a
  // terminal from becoming the controlling one.
  const int fd = ::open(chemin.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    ec = derniere_erreur();
    return -1;
  }
  // fstat describes the very file that is open, even if another one takes over the path in the
  // meantime.
  if (::fstat(fd, &infos) != 0) ec = derniere_erreur();
  else if (S_ISDIR(infos.st_mode)) ec = std::make_error_code(std::errc::is_a_directory);
  else if (!S_ISREG(infos.st_mode)) ec = pas_un_fichier_ordinaire();
  // Relies on `ec` being empty on entry: an error already there would close a good file.
  if (!ec) return fd;
  ::close(fd);
  return -1;
}

}  // namespace

std::error_code DisqueSysteme::lire(const std::string& chemin, std::string& octets, std::size_t limite) {
  std::error_code ec;
  struct stat infos;
  const int fd = ouvrir_ordinaire(chemin, infos, ec);
  if (fd < 0) return ec;
  // Refuses on the announced size before any memory is reserved; the loop below checks again,
  // because that size may be wrong or out of date.
  if (static_cast<std::uint64_t>(infos.st_size) > limite) {
    ec = trop_volumineux(limite);
  } else {
    octets.clear();
    octets.resize(static_cast<std::size_t>(infos.st_size));
    std::size_t lu = 0;
    char suite[16 * 1024];
    while (true) {
      // Past the size fstat gave, through a small buffer: a file that grew
      // meanwhile is read to its end, and the usual end costs no reallocation.
      const bool plein = lu == octets.size();
      // For a file announced at 10 bytes that grew to 14, the first read fills `octets`, the
      // second brings 4 bytes into `suite`, and the third answers 0 and ends the loop.
      const ssize_t n = plein ? ::read(fd, suite, sizeof suite) : ::read(fd, octets.data() + lu, octets.size() - lu);
      if (n < 0) {
        if (errno == EINTR) continue;
        ec = derniere_erreur();
        break;
      }
      if (n == 0) break;
      const auto recus = static_cast<std::size_t>(n);
      // A file that says it is empty and never ends (/proc/self/pagemap)
      // stops at the limit.
      if (lu + recus > limite) {
        ec = trop_volumineux(limite);
        break;
      }
      // Bytes read straight into `octets` are already in place. After an append `lu` equals the
      // size again, so the following reads keep going through `suite`.
      if (plein) octets.append(suite, recus);
      lu += recus;
    }
    // A failed read hands back no partial content and frees the buffer; a file that shrank is cut
    // to the bytes really received.
    if (ec)
      std::string().swap(octets);
    else
      octets.resize(lu);
  }
  ::close(fd);
  return ec;
}

std::error_code DisqueSysteme::lire_debut(const std::string& chemin, std::string& octets, std::size_t taille) {
  std::error_code ec;
  struct stat infos;
  const int fd = ouvrir_ordinaire(chemin, infos, ec);
  if (fd < 0) return ec;
  octets.assign(taille, '\0');
  std::size_t lu = 0;
  while (lu < taille) {
    const ssize_t n = ::read(fd, octets.data() + lu, taille - lu);
    if (n < 0) {
      if (errno == EINTR) continue;
      ec = derniere_erreur();
      break;
    }
    if (n == 0) break;
    lu += static_cast<std::size_t>(n);
  }
  // The buffer was filled with zeros up to `taille`, so it is cut to what was read, or emptied on
  // failure.
  octets.resize(ec ? 0 : lu);
  ::close(fd);
  return ec;
}

std::error_code DisqueSysteme::creer(const std::string& chemin, bool exclusif, mode_t mode, int& fd) {
  // O_EXCL refuses a name that is already taken, even by a dangling link; O_TRUNC empties the
  // existing file instead. The process umask still reduces `mode`.
  const int drapeaux = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | (exclusif ? O_EXCL : O_TRUNC);
  fd = ::open(chemin.c_str(), drapeaux, mode);
  return fd >= 0 ? std::error_code() : derniere_erreur();
}

std::error_code DisqueSysteme::ecrire(int fd, std::string_view octets) {
  while (!octets.empty()) {
    const ssize_t n = ::write(fd, octets.data(), octets.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return derniere_erreur();
    }
    // write may accept only part of the bytes: if it takes 4 of 10, the next turn offers the
    // remaining 6.
    octets.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::error_code DisqueSysteme::synchroniser(int fd) {
  return ::fsync(fd) == 0 ? std::error_code() : derniere_erreur();
}

std::error_code DisqueSysteme::donner_droits(int fd, const struct stat& modele) {
  // Only a privileged user may give the file to its former owner; anyone else
  // keeps the file as theirs, as any editor does.
  if (::fchown(fd, modele.st_uid, modele.st_gid) != 0 && errno != EPERM) return derniere_erreur();
  // Comes after fchown, which may clear the set-user-ID and set-group-ID bits. The mask drops the
  // file type: 0100644 becomes 0644.
  return ::fchmod(fd, modele.st_mode & 07777) == 0 ? std::error_code() : derniere_erreur();
}

std::error_code DisqueSysteme::fermer(int fd) {
  // The result matters, because some file systems report a failed write only at close.
  return ::close(fd) == 0 ? std::error_code() : derniere_erreur();
}

std::error_code DisqueSysteme::renommer(const std::string& de, const std::string& vers, bool remplacer) {
  if (remplacer) return ::rename(de.c_str(), vers.c_str()) == 0 ? std::error_code() : derniere_erreur();
  if (::renameat2(AT_FDCWD, de.c_str(), AT_FDCWD, vers.c_str(), RENAME_NOREPLACE) == 0) return {};
  // Any other error, a taken name included, is final; only a missing feature leads to the
  // fallback.
  if (errno != EINVAL && errno != ENOSYS) return derniere_erreur();
  // A file system without the no-replace move: a new link fails when the name
  // is taken, then the old name goes.
  if (::link(de.c_str(), vers.c_str()) != 0) return derniere_erreur();
  if (::unlink(de.c_str()) != 0) {
    // Saved before the new link is removed, as that unlink may change errno. Removing it leaves
    // the file under its old name alone.
    const std::error_code ec = derniere_erreur();
    ::unlink(vers.c_str());
    return ec;
  }
  return {};
}

std::error_code DisqueSysteme::supprimer(const std::string& chemin) {
  return ::unlink(chemin.c_str()) == 0 ? std::error_code() : derniere_erreur();
}

std::error_code DisqueSysteme::synchroniser_dossier(const std::string& dossier) {
  // An empty folder is what dossier_parent gives for a bare name, hence the current folder.
  const int fd = ::open(dossier.empty() ? "." : dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return derniere_erreur();
  std::error_code ec;
  if (::fsync(fd) != 0) ec = derniere_erreur();
  ::close(fd);
  return ec;
}

std::error_code DisqueSysteme::creer_dossier(const std::string& dossier) {
  return ::mkdir(dossier.c_str(), 0777) == 0 ? std::error_code() : derniere_erreur();
}

std::error_code DisqueSysteme::creer_dossiers(const std::string& dossier) {
  std::error_code ec;
  // A folder that already exists is not an error.
  std::filesystem::create_directories(dossier, ec);
  return ec;
}

std::error_code DisqueSysteme::supprimer_tout(const std::string& dossier) {
  std::error_code ec;
  std::filesystem::remove_all(dossier, ec);
  return ec;
}

Disque& disque_systeme() {
  static DisqueSysteme disque;
  return disque;
}

bool est_dossier(Disque& disque, const std::string& chemin) {
  struct stat infos;
  return !disque.examiner(chemin, infos) && S_ISDIR(infos.st_mode);
}

Status verifier_chemin(std::string_view chemin) {
  if (chemin.find('\0') != std::string_view::npos) return error("Chemin refusé : il contient un caractère nul");
  return {};
}

Result<std::string> lire_octets(Disque& disque, const std::string& chemin, std::size_t limite) {
  std::string octets;
  if (auto ec = disque.lire(chemin, octets, limite))
    return error("Impossible de lire " + chemin_message(chemin) + " : " + ec.message());
  return octets;
}

Error erreur_ecriture(std::string_view chemin, const std::error_code& ec) {
  return error("Erreur d'écriture " + chemin_message(chemin) + " : " + ec.message() + " — rien n'a été écrit");
}

// "/x/a/./" loses its slash, then "/.", and gives "a". A lone "/" is kept by the size test and
// ends up as an empty name.
std::string dernier_composant(std::string_view chemin) {
  while (chemin.size() > 1 && chemin.back() == '/') chemin.remove_suffix(1);
  // "a/." names the folder a.
  while (chemin.size() >= 2 && chemin.substr(chemin.size() - 2) == "/.") {
    chemin.remove_suffix(2);
    while (chemin.size() > 1 && chemin.back() == '/') chemin.remove_suffix(1);
  }
  const auto barre = chemin.rfind('/');
  std::string_view nom = barre == std::string_view::npos ? chemin : chemin.substr(barre + 1);
  if (nom == ".." || nom == "." || nom == "/") return {};
  return std::string(nom);
}

std::string dossier_parent(std::string_view chemin) {
  return std::filesystem::path(chemin).parent_path().string();
}

std::string_view tronquer_nom(std::string_view nom, std::size_t max) {
  if (nom.size() <= max) return nom;
  // nom[max] exists because the name is longer than `max`. With "abé" (4 bytes) and max 3,
  // position 3 is the second byte of "é", so the cut moves back to 2 and gives "ab".
  std::size_t n = max;
  // Never cut inside a UTF-8 sequence.
  while (n > 0 && (static_cast<unsigned char>(nom[n]) & 0xC0) == 0x80) --n;
  return nom.substr(0, n);
}

Result<std::string> resoudre_liens(const std::string& chemin) {
  std::string courant = chemin;
  // The bound ends a loop of links; a chain of 40 links already fails, one of 39 still resolves.
  for (int sauts = 0; sauts < 40; ++sauts) {
    struct stat infos;
    // A path that cannot be examined also ends the search, so a link to a missing file gives the
    // place where that file would be created.
    if (::lstat(courant.c_str(), &infos) != 0 || !S_ISLNK(infos.st_mode)) return courant;
    std::string cible(PATH_MAX, '\0');
    const ssize_t n = ::readlink(courant.c_str(), cible.data(), cible.size());
    if (n < 0) return error(derniere_erreur().message());
    // readlink adds no terminating NUL; its result is the only sign of where the target ends.
    cible.resize(static_cast<std::size_t>(n));
    if (!cible.empty() && cible.front() == '/') {
      courant = cible;
    } else {
      const std::string dossier = dossier_parent(courant);
      // A relative target counts from the folder of the link: "/a/lien" pointing to "../b/x" gives
      // "/a/../b/x".
      courant = dossier.empty() ? cible : dossier + "/" + cible;
    }
  }
  return error(std::make_error_code(std::errc::too_many_symbolic_link_levels).message());
}

Result<Cible> examiner_cible(Disque& disque, const std::string& chemin) {
  Cible cible;
  auto reel = resoudre_liens(chemin);
  if (!reel) return error(reel.error());
  cible.reel = std::move(*reel);
  if (auto ec = disque.examiner(cible.reel, cible.infos)) {
    // `reel` is already set here, so the caller knows where to create the file; `infos` is not to
    // be used while `existe` is false.
    if (ec == std::errc::no_such_file_or_directory) return cible;
    return error(ec.message());
  }
  cible.existe = true;
  return cible;
}

Result<Cible> lire_cible(Disque& disque, const std::string& chemin) {
  auto cible = examiner_cible(disque, chemin);
  if (!cible || !cible->existe) return cible;
  if (auto ec = disque.lire(cible->reel, cible->octets, kTailleLueMax)) return error(ec.message());
  return cible;
}

std::error_code ecrire_nouveau(Disque& disque, const std::string& chemin, std::string_view octets, bool exclusif,
                               bool synchroniser) {
  int fd = -1;
  // Returns before the cleanup below, so a file that made an exclusive creation fail is not
  // deleted.
  if (auto ec = disque.creer(chemin, exclusif, 0666, fd)) return ec;
  std::error_code ec = disque.ecrire(fd, octets);
  if (!ec && synchroniser) ec = disque.synchroniser(fd);
  // Closed whether or not the write succeeded; the earliest error is the one reported.
  const std::error_code fermeture = disque.fermer(fd);
  if (!ec) ec = fermeture;
  if (ec) disque.supprimer(chemin);
  return ec;
}

std::string nom_temporaire(std::string_view chemin) {
  const auto barre = chemin.rfind('/');
  const std::string_view dossier = barre == std::string_view::npos ? "" : chemin.substr(0, barre + 1);
  const std::string_view nom = barre == std::string_view::npos ? chemin : chemin.substr(barre + 1);
  // The extension is the text after the last dot that is not the leading one.
  const auto point = nom.rfind('.');
  const bool extension = point != std::string_view::npos && point > 0;
  // The suffix is 13 bytes long, 14 with the extra dot, which leaves 242 or 241 bytes of the name
  // within kNomMax. ".abc" has only a leading dot, so it counts as having no extension.
  const std::size_t suffixe = kSuffixeTemporaire.size() + (extension ? 0 : 1);
  std::string resultat(dossier);
  resultat += tronquer_nom(nom, kNomMax - suffixe);
  if (!extension) resultat += '.';
  resultat += kSuffixeTemporaire;
  return resultat;
}

// `chemin` should be a resolved path such as Cible::reel: the final move replaces a link itself,
// not the file it points to.
std::error_code remplacer_fichier(Disque& disque, const std::string& chemin, std::string_view octets,
                                  const struct stat* modele) {
  // A file the user may not write keeps its protection, even though the
  // folder would let a new file take its place.
  if (modele && ::access(chemin.c_str(), W_OK) != 0) return derniere_erreur();
  // In the same folder as the target, because rename cannot move a file across file systems.
  const std::string temporaire = nom_temporaire(chemin);
  // Private until it has the target's permissions.
  const mode_t mode = modele ? 0600 : 0666;
  int fd = -1;
  std::error_code ec = disque.creer(temporaire, true, mode, fd);
  if (ec == std::errc::file_exists) {
    // Left behind by an earlier save that was cut short: ours to replace.
    if (!disque.supprimer(temporaire)) ec = disque.creer(temporaire, true, mode, fd);
  }
  if (ec) return ec;
  ec = disque.ecrire(fd, octets);
  // Synced before the move, so that after a crash the target's name does not lead to content that
  // never reached the disk.
  if (!ec) ec = disque.synchroniser(fd);
  // Done before the move too, so the target never appears with the temporary 0600 permissions.
  if (!ec && modele) ec = disque.donner_droits(fd, *modele);
  const std::error_code fermeture = disque.fermer(fd);
  if (!ec) ec = fermeture;
  if (!ec) ec = disque.renommer(temporaire, chemin, true);
  if (ec) {
    // Reached only once the temporary file was created here; the target has not been touched,
    // since the move is the last step that can fail.
    disque.supprimer(temporaire);
    return ec;
  }
  // The move is done and visible; a folder that cannot be synced does not undo it.
  disque.synchroniser_dossier(dossier_parent(chemin));
  return {};
}

}  // namespace tornivex::fichiers
