/*
 * Copies a file to a name that must be free, and deletes a file only if its text is still the
 * expected one. Both read the whole content into memory before changing anything on disk. Deletion
 * follows a fixed order: read, compare, save a version, remove; a failure at any step leaves the
 * later ones undone.
 */
#include "fichiers/copie.h"

#include <sys/stat.h>

#include "core/path_text.h"
#include "fichiers/decodage.h"
#include "fichiers/versions.h"

namespace tornivex::fichiers {

Status copier_fichier_nouveau(const std::string& source, const std::string& cible, Disque& disque) {
  if (auto refus = verifier_chemin(source); !refus) return refus;
  if (auto refus = verifier_chemin(cible); !refus) return refus;
  const Error existe = error(chemin_message(cible) + " existe déjà : rien n'a été copié");
  struct stat infos;
  if (!disque.examiner(cible, infos)) return existe;
  const std::string parent = dossier_parent(cible);
  if (parent.empty() || disque.examiner(parent, infos) || !S_ISDIR(infos.st_mode))
    return error("Dossier introuvable pour " + chemin_message(cible));
  // Read before the target is created, so an unreadable source leaves no empty file behind.
  auto octets = lire_octets(disque, source);
  if (!octets) return error(octets.error());
  // Created exclusively: a file that appeared meanwhile (or a dangling link) is never replaced.
  if (auto ec = ecrire_nouveau(disque, cible, *octets, true, false)) {
    if (ec == std::errc::file_exists) return existe;
    return erreur_ecriture(cible, ec);
  }
  return {};
}

Status supprimer_si_inchange(const std::string& chemin, std::string_view attendu, const std::string& racine,
                             Disque& disque) {
  if (auto refus = verifier_chemin(chemin); !refus) return refus;
  auto octets = lire_octets(disque, chemin);
  if (!octets) return error(octets.error());
  // Both sides get the same line-ending treatment, so a difference in line endings alone does not
  // count as a change.
  if (normaliser_fins_ligne(decoder_texte(*octets).texte) != normaliser_fins_ligne(attendu))
    return error(chemin_message(chemin) + " a été modifié depuis : laissé en place");
  // The version keeps the raw bytes, not the decoded text, and if it cannot be saved the file
  // stays.
  if (auto sauvee = sauver_version(chemin, *octets, racine, disque); !sauvee) return sauvee;
  if (auto ec = disque.supprimer(chemin)) return error("Suppression impossible de " + chemin_message(chemin) + " : " + ec.message());
  return {};
}

Status supprimer_fichier_inchange(const AppHandle& app, const std::string& path, const std::string& attendu,
                                  Disque& disque) {
  // Without a history folder nothing is deleted, as there would be nowhere to keep the version.
  auto racine = dossier_historique(app);
  if (!racine) return error(racine.error());
  return supprimer_si_inchange(path, attendu, *racine, disque);
}

}  // namespace tornivex::fichiers
