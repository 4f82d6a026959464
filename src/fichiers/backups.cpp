/*
 * Keeps text copies as files directly inside one folder, which each operation obtains through
 * dossier_backups and so creates if needed. Reading and writing one file also pass its name
 * through chemin_backup first. The Disque calls answer an error code that is false on success, so
 * `if (disque...)` is the failure branch. Failures come back as text, except that the clean-up
 * skips the files it cannot examine or remove.
 */
#include "fichiers/backups.h"

#include <sys/stat.h>

#include <set>

#include "core/path_text.h"
#include "fichiers/decodage.h"

namespace tornivex::fichiers {

namespace {

constexpr auto kAgeMaximal = std::chrono::hours(48);

// A plain name directly inside the folder: no separator, no "." or "..".
Result<std::string> chemin_backup(const AppHandle& app, const std::string& nom, Disque& disque) {
  // The explicit length 3 keeps the NUL in the searched set. A NUL inside a name would end the
  // path early in system calls that take C strings.
  if (nom.empty() || nom == "." || nom == ".." || nom.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
    return error("Nom de sauvegarde refusé : " + chemin_message(path_text(nom)));
  auto dossier = dossier_backups(app, disque);
  if (!dossier) return dossier;
  return *dossier + "/" + nom;
}

}  // namespace

Result<std::string> dossier_backups(const AppHandle& app, Disque& disque) {
  auto donnees = resolved_data_dir(app);
  if (!donnees) return error(donnees.error());
  const std::string dossier = (*donnees / "backups").string();
  struct stat infos;
  if (disque.examiner(dossier, infos)) {
    if (auto ec = disque.creer_dossiers(dossier))
      return error("Impossible de créer " + chemin_message(dossier) + " : " + ec.message());
  }
  return dossier;
}

Result<std::string> read_backup(const AppHandle& app, const std::string& filename, Disque& disque) {
  auto chemin = chemin_backup(app, filename, disque);
  if (!chemin) return chemin;
  auto texte = lire_octets(disque, *chemin);
  if (!texte) return texte;
  // Invalid text is refused rather than repaired, so the caller never takes altered content for
  // the saved one.
  if (!est_utf8_valide(*texte)) return error("le fichier ne contient pas de l'UTF-8 valide");
  return texte;
}

Status write_backup(const AppHandle& app, const std::string& filename, const std::string& content, Disque& disque) {
  auto chemin = chemin_backup(app, filename, disque);
  if (!chemin) return error(chemin.error());
  struct stat infos;
  // `infos` is filled only when the examination succeeds, so a new file passes null instead of
  // unset data.
  const bool existe = !disque.examiner(*chemin, infos);
  if (auto ec = remplacer_fichier(disque, *chemin, content, existe ? &infos : nullptr))
    return erreur_ecriture(*chemin, ec);
  return {};
}

Result<std::vector<std::string>> list_backups(const AppHandle& app, Disque& disque) {
  auto dossier = dossier_backups(app, disque);
  if (!dossier) return error(dossier.error());
  std::vector<EntreeDossier> entrees;
  if (auto ec = disque.lister(*dossier, entrees)) return error(ec.message());
  std::vector<std::string> noms;
  noms.reserve(entrees.size());
  // Invalid bytes in a name show as U+FFFD, so such an entry is listed under a text that differs
  // from its name on disk.
  for (const auto& entree : entrees) noms.push_back(path_text(entree.nom));
  return noms;
}

Status clear_backups(const AppHandle& app, Disque& disque) {
  auto dossier = dossier_backups(app, disque);
  if (!dossier) return error(dossier.error());
  if (auto ec = disque.supprimer_tout(*dossier)) return error(ec.message());
  // Created again after the removal, so success leaves the folder present and empty.
  if (auto ec = disque.creer_dossiers(*dossier)) return error(ec.message());
  return {};
}

Result<std::uint64_t> nettoyer_backups(const AppHandle& app, const std::vector<std::string>& garder,
                                       std::chrono::system_clock::time_point maintenant, Disque& disque) {
  std::set<std::string, std::less<>> gardes;
  // `garder` holds identifiers without extension: "tab-3" protects the file "tab-3.txt".
  for (const auto& id : garder) gardes.insert(id + ".txt");
  auto dossier = dossier_backups(app, disque);
  if (!dossier) return error(dossier.error());
  std::vector<EntreeDossier> entrees;
  // A folder that cannot be listed counts as nothing removed, not as a failure.
  if (disque.lister(*dossier, entrees)) return std::uint64_t{0};
  std::uint64_t retires = 0;
  for (const auto& entree : entrees) {
    const std::string& nom = entree.nom;
    // Files with another prefix or ending are left alone, whatever their age.
    if (!nom.starts_with("tab-") || !nom.ends_with(".txt") || gardes.contains(nom)) continue;
    const std::string chemin = *dossier + "/" + nom;
    struct stat infos;
    if (disque.examiner_lien(chemin, infos)) continue;
    const auto ecrit = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(infos.st_mtim.tv_sec) + std::chrono::nanoseconds(infos.st_mtim.tv_nsec)));
    // A file exactly 48 hours old stays, and so does one dated after `maintenant`, whose age is
    // negative.
    if (maintenant - ecrit <= kAgeMaximal) continue;
    // Only successful removals are counted; a file that resists does not stop the others.
    if (!disque.supprimer(chemin)) ++retires;
  }
  return retires;
}

}  // namespace tornivex::fichiers
