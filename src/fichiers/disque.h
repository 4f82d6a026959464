#pragma once

// The one door through which program files, snapshots and backups are read
// and written. Tests put a double in its place to fail any single step and
// check that the user's file is left as it was.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/result.h"

namespace tornivex::fichiers {

// The most a file is read to: far above any program, family, backup or index
// file, so that a file that never ends (some of /proc) stops there.
inline constexpr std::size_t kTailleLueMax = std::size_t{256} << 20;

// The most a manual is read to.
inline constexpr std::size_t kTaillePdfMax = std::size_t{1} << 30;

// An entry of a folder as the listing gives it.
struct EntreeDossier {
  std::string nom;
  unsigned char type;  // DT_DIR, DT_REG, DT_LNK...; DT_UNKNOWN when the file system does not tell
};

// The primitive steps, each answering the system's error (empty on success).
class Disque {
 public:
  virtual ~Disque() = default;

  // Metadata of `chemin`, links followed.
  virtual std::error_code examiner(const std::string& chemin, struct stat& infos) = 0;
  // Metadata of `chemin` itself, a final link not followed.
  virtual std::error_code examiner_lien(const std::string& chemin, struct stat& infos) = 0;
  // The entries of a folder, "." and ".." left out, in the system's order.
  virtual std::error_code lister(const std::string& dossier, std::vector<EntreeDossier>& entrees) = 0;
  // The whole content of a regular file; anything else is refused at once,
  // and a file longer than `limite` bytes fails with trop_volumineux.
  virtual std::error_code lire(const std::string& chemin, std::string& octets, std::size_t limite) = 0;
  // The first `taille` bytes of a regular file, all of it when it is shorter.
  virtual std::error_code lire_debut(const std::string& chemin, std::string& octets, std::size_t taille) = 0;
  // Opens a new file for writing: exclusively, or created-or-truncated.
  virtual std::error_code creer(const std::string& chemin, bool exclusif, mode_t mode, int& fd) = 0;
  virtual std::error_code ecrire(int fd, std::string_view octets) = 0;
  virtual std::error_code synchroniser(int fd) = 0;
  // Owner (when allowed) and permission bits of `modele`.
  virtual std::error_code donner_droits(int fd, const struct stat& modele) = 0;
  virtual std::error_code fermer(int fd) = 0;
  // Moves `de` to `vers`; without `remplacer`, never replaces an existing entry.
  virtual std::error_code renommer(const std::string& de, const std::string& vers, bool remplacer) = 0;
  virtual std::error_code supprimer(const std::string& chemin) = 0;
  virtual std::error_code synchroniser_dossier(const std::string& dossier) = 0;
  // One new folder; fails when the name is taken.
  virtual std::error_code creer_dossier(const std::string& dossier) = 0;
  // The folder and its missing parents.
  virtual std::error_code creer_dossiers(const std::string& dossier) = 0;
  // The folder and everything in it.
  virtual std::error_code supprimer_tout(const std::string& dossier) = 0;
};

// The real file system.
class DisqueSysteme : public Disque {
 public:
  std::error_code examiner(const std::string& chemin, struct stat& infos) override;
  std::error_code examiner_lien(const std::string& chemin, struct stat& infos) override;
  std::error_code lister(const std::string& dossier, std::vector<EntreeDossier>& entrees) override;
  std::error_code lire(const std::string& chemin, std::string& octets, std::size_t limite) override;
  std::error_code lire_debut(const std::string& chemin, std::string& octets, std::size_t taille) override;
  std::error_code creer(const std::string& chemin, bool exclusif, mode_t mode, int& fd) override;
  std::error_code ecrire(int fd, std::string_view octets) override;
  std::error_code synchroniser(int fd) override;
  std::error_code donner_droits(int fd, const struct stat& modele) override;
  std::error_code fermer(int fd) override;
  std::error_code renommer(const std::string& de, const std::string& vers, bool remplacer) override;
  std::error_code supprimer(const std::string& chemin) override;
  std::error_code synchroniser_dossier(const std::string& dossier) override;
  std::error_code creer_dossier(const std::string& dossier) override;
  std::error_code creer_dossiers(const std::string& dossier) override;
  std::error_code supprimer_tout(const std::string& dossier) override;
};

// The real file system, as the dispatcher's context holds it unless a test
// puts a double there; every module receives its disk from the command.
Disque& disque_systeme();

// True when `chemin` is a folder, links followed.
bool est_dossier(Disque& disque, const std::string& chemin);

// The error of reading something that is not a regular file (a FIFO, a device).
std::error_code pas_un_fichier_ordinaire();

// The error of reading a file longer than `limite` bytes; its text states
// the limit ("fichier trop volumineux (plus de 256 Mio)").
std::error_code trop_volumineux(std::size_t limite);

// Refuses a path or name holding a NUL character, which the system would cut short.
Status verifier_chemin(std::string_view chemin);

// "Impossible de lire {} : {}" for `chemin` as passed in.
Result<std::string> lire_octets(Disque& disque, const std::string& chemin, std::size_t limite = kTailleLueMax);

// "Erreur d'écriture {} : {}", the system's message followed by " — rien n'a
// été écrit": every write that fails leaves the file as it was.
Error erreur_ecriture(std::string_view chemin, const std::error_code& ec);

// The last component of a path ("" for a root or a path ending in "..").
std::string dernier_composant(std::string_view chemin);

// The folder part of a path ("" for a bare name).
std::string dossier_parent(std::string_view chemin);

// `nom` cut at a character boundary so that it takes at most `max` bytes.
std::string_view tronquer_nom(std::string_view nom, std::size_t max);

// The longest name a folder entry may have.
inline constexpr std::size_t kNomMax = 255;

// `chemin` with its final links followed, so that writing there keeps them.
Result<std::string> resoudre_liens(const std::string& chemin);

// A file about to be replaced: where its content really lives and what it holds.
struct Cible {
  std::string reel;  // the path with its final links followed
  bool existe = false;  // false: the file is new
  struct stat infos {};
  std::string octets;  // the current content
};

// Examines the file at `chemin`, leaving `octets` empty. Only "not found"
// makes it new; any other failure is answered with the system's message alone.
Result<Cible> examiner_cible(Disque& disque, const std::string& chemin);

// Examines and reads the file at `chemin`, failing as examiner_cible does.
Result<Cible> lire_cible(Disque& disque, const std::string& chemin);

// Writes `octets` to a new file directly; a file it could not finish is removed.
std::error_code ecrire_nouveau(Disque& disque, const std::string& chemin, std::string_view octets, bool exclusif,
                               bool synchroniser);

// Replaces (or creates) `chemin` in one step: a temporary file beside it is
// created exclusively, written, synced, given `modele`'s owner and
// permissions when there is one, moved over the target, and the folder synced.
// A target the user may not write is refused. On failure the target is as
// it was and the temporary file is gone.
std::error_code remplacer_fichier(Disque& disque, const std::string& chemin, std::string_view octets,
                                  const struct stat* modele);

// "O1000.mpf" gives "O1000.mpf.tornivex-tmp", "O1000" gives "O1000..tornivex-tmp".
std::string nom_temporaire(std::string_view chemin);

}  // namespace tornivex::fichiers
