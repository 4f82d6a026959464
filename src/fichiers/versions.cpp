/*
 * Keeps earlier contents of a file as snapshots in a folder of its own, each named by an id whose
 * text order is its time order. sauver_version writes a snapshot and then prunes;
 * restaurer_version reads one, snapshots the current content and only then replaces the file. No
 * index is held in memory: the folder listing supplies the ids, and the newest of them also bounds
 * the next id.
 */
#include "fichiers/versions.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/hachage.h"
#include "core/path_text.h"

namespace tornivex::fichiers {

namespace {

// Tells snapshots apart from other entries of the folder, so chemin.txt is neither listed nor
// pruned.
constexpr std::string_view kSuffixeVersion = ".version";

// "YYYYMMDD-HHMMSS-mmm" from calendar fields.
std::string formater_id(const struct tm& t, int ms) {
  char texte[96];  // room for any int the fields could hold
  // The zero-padded fixed widths make string comparison agree with time order, which sorting,
  // pruning and nouvel_id rely on.
  std::snprintf(texte, sizeof texte, "%04d%02d%02d-%02d%02d%02d-%03d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec, ms);
  return texte;
}

// Checks the shape only: 8 digits, a dash, 6 digits, a dash and 3 digits make 19 characters.
// Calendar ranges are not tested.
bool est_id_date(std::string_view id) {
  if (id.size() != 19 || id[8] != '-' || id[15] != '-') return false;
  for (std::size_t i = 0; i < id.size(); ++i)
    if (i != 8 && i != 15 && (id[i] < '0' || id[i] > '9')) return false;
  return true;
}

// The id one millisecond after `id` (of the date form), by calendar arithmetic.
std::string id_suivant(std::string_view id) {
  auto nombre = [&](std::size_t debut, std::size_t longueur) {
    int n = 0;
    for (std::size_t i = debut; i < debut + longueur; ++i) n = n * 10 + (id[i] - '0');
    return n;
  };
  struct tm t {};
  t.tm_year = nombre(0, 4) - 1900;
  t.tm_mon = nombre(4, 2) - 1;
  t.tm_mday = nombre(6, 2);
  t.tm_hour = nombre(9, 2);
  t.tm_min = nombre(11, 2);
  t.tm_sec = nombre(13, 2);
  int ms = nombre(16, 3) + 1;
  // The fields are local time; counting them as UTC keeps the arithmetic free of time-zone shifts.
  time_t secondes = timegm(&t);
  // The carry goes through the seconds count, so an id ending in 235959-999 becomes 000000-000 of
  // the next day, across month and year ends too.
  if (ms == 1000) {
    ms = 0;
    ++secondes;
  }
  struct tm suivant {};
  gmtime_r(&secondes, &suivant);
  return formater_id(suivant, ms);
}

// The id for a new snapshot in `dossier`: now, or just after the newest one.
std::string nouvel_id(const std::string& dossier, Disque& disque) {
  const auto maintenant = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  std::string id = id_version(maintenant.count());
  const auto ids = lister_versions(dossier, disque);
  // Looks from the newest end for an id of the date form. Another name with the suffix, such as
  // notes.version, would sort after the digits, and id_suivant could not compute from it.
  const auto dernier = std::find_if(ids.rbegin(), ids.rend(), [](const std::string& i) { return est_id_date(i); });
  // The equal case is two saves within one millisecond, the greater one a clock that was set back.
  // The new id has to sort last, or pruning would take the new snapshot for an old one.
  if (dernier != ids.rend() && id <= *dernier) id = id_suivant(*dernier);
  return id;
}

}  // namespace

void write_json(json::Writer& w, const VersionFichier& v) {
  w.begin_object();
  w.field("id", v.id);
  w.field("taille", v.taille);
  w.end_object();
}

Result<std::string> dossier_historique(const AppHandle& app) {
  auto donnees = resolved_data_dir(app);
  if (!donnees) return error(donnees.error());
  return (*donnees / "historique").string();
}

std::string dossier_historique_fichier(const std::string& racine, std::string_view chemin) {
  char hache[17];
  std::snprintf(hache, sizeof hache, "%016llx", static_cast<unsigned long long>(fnv1a(path_text(chemin))));
  // Hash, "_" and the name must fit in one folder name.
  const std::string nom = path_text(dernier_composant(chemin));
  // The 17 characters set aside are the 16 hex digits and the underscore.
  return racine + "/" + hache + "_" + std::string(tronquer_nom(nom, kNomMax - 17));
}

std::string id_version(std::int64_t millisecondes) {
  const time_t secondes = static_cast<time_t>(millisecondes / 1000);
  struct tm local {};
  localtime_r(&secondes, &local);
  return formater_id(local, static_cast<int>(millisecondes % 1000));
}

std::vector<std::string> lister_versions(const std::string& dossier, Disque& disque) {
  std::vector<std::string> ids;
  std::vector<EntreeDossier> entrees;
  if (disque.lister(dossier, entrees)) return ids;
  for (const auto& entree : entrees) {
    std::string nom = path_text(entree.nom);
    if (nom.ends_with(kSuffixeVersion)) {
      nom.resize(nom.size() - kSuffixeVersion.size());
      ids.push_back(std::move(nom));
    }
  }
  // Callers depend on this order: nouvel_id searches from the back, and sauver_version deletes
  // from the front.
  std::stable_sort(ids.begin(), ids.end());
  return ids;
}

// Both callers replace the file only after this succeeds, so an error from here leaves the file as
// it was. Failures while pruning are ignored, since the new snapshot is already written by then.
Status sauver_version(const std::string& chemin, std::string_view octets, const std::string& racine, Disque& disque) {
  const std::string dossier = dossier_historique_fichier(racine, chemin);
  if (auto ec = disque.creer_dossiers(dossier))
    return error("Historique impossible (" + chemin_message(dossier) + ") : " + ec.message() + " — rien n'a été écrit");
  // For people looking into the folder; nothing reads it, so a failure does not matter.
  (void)ecrire_nouveau(disque, dossier + "/chemin.txt", path_text(chemin), false, false);
  const std::string id = nouvel_id(dossier, disque);
  // Synced: the save that follows may replace the only other copy of these bytes.
  if (auto ec = ecrire_nouveau(disque, dossier + "/" + id + std::string(kSuffixeVersion), octets, false, true))
    return error("Copie de sauvegarde impossible : " + ec.message() + " — rien n'a été écrit");
  // Listed again so that the new snapshot counts. With 7 ids and 5 kept, indexes 0 and 1 are
  // deleted. The test adds instead of subtracting because the sizes are unsigned and would wrap
  // with fewer than 5 ids.
  auto ids = lister_versions(dossier, disque);
  for (std::size_t i = 0; i + kVersionsGardees < ids.size(); ++i)
    (void)disque.supprimer(dossier + "/" + ids[i] + std::string(kSuffixeVersion));
  return {};
}

std::vector<VersionFichier> versions_du_fichier(const std::string& chemin, const std::string& racine, Disque& disque) {
  const std::string dossier = dossier_historique_fichier(racine, chemin);
  std::vector<VersionFichier> versions;
  for (auto& id : lister_versions(dossier, disque)) {
    struct stat infos;
    // Built before `id` is moved into the result below.
    const std::string fichier = dossier + "/" + id + std::string(kSuffixeVersion);
    const std::uint64_t taille = disque.examiner(fichier, infos) ? 0 : static_cast<std::uint64_t>(infos.st_size);
    versions.push_back({std::move(id), taille});
  }
  std::reverse(versions.begin(), versions.end());
  return versions;
}

Status restaurer_version(const std::string& chemin, const std::string& id, const std::string& racine,
                         Disque& disque) {
  // The id becomes part of a file name, so dots and separators are refused: "../x" would lead out
  // of the folder. The explicit length 4 keeps the null character in the set, where a plain
  // literal would stop before it.
  if (id.find_first_of(std::string_view("./\\\0", 4)) != std::string::npos)
    return error("Identifiant de version invalide");
  if (auto refus = verifier_chemin(chemin); !refus) return refus;
  std::string version;
  const std::string fichier = dossier_historique_fichier(racine, chemin) + "/" + id + std::string(kSuffixeVersion);
  // Read fully into memory before sauver_version runs, because its pruning may delete this very
  // snapshot when it is the oldest.
  if (auto ec = disque.lire(fichier, version, kTailleLueMax)) return error("Version introuvable : " + ec.message());
  auto cible = lire_cible(disque, chemin);
  if (!cible) return error(cible.error());
  if (cible->existe) {
    // The file already holds these bytes, so nothing is written and no snapshot slot is used up.
    if (cible->octets == version) return {};
    if (auto sauvee = sauver_version(chemin, cible->octets, racine, disque); !sauvee) return sauvee;
  }
  if (auto ec = remplacer_fichier(disque, cible->reel, version, cible->existe ? &cible->infos : nullptr))
    return erreur_ecriture(chemin, ec);
  return {};
}

Result<std::vector<VersionFichier>> file_versions(const AppHandle& app, const std::string& path, Disque& disque) {
  auto racine = dossier_historique(app);
  if (!racine) return error(racine.error());
  // versions_du_fichier does not check the path itself, whereas restaurer_version does, so
  // restore_file_version needs no such step.
  if (auto refus = verifier_chemin(path); !refus) return error(refus.error());
  return versions_du_fichier(path, *racine, disque);
}

Status restore_file_version(const AppHandle& app, const std::string& path, const std::string& id, Disque& disque) {
  auto racine = dossier_historique(app);
  if (!racine) return error(racine.error());
  return restaurer_version(path, id, *racine, disque);
}

}  // namespace tornivex::fichiers
