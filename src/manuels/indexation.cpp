/*
 * Takes a manual from its path to its index files on disk. The command resolves the file name,
 * size and last-write time first, then hands them to the builder, which cuts the pages, embeds the
 * passages, writes the files and drops the search cache, in that order. Each failure returns
 * before the next step, so the cache is dropped only after a successful write.
 */
#include "manuels/indexation.h"

#include <sys/stat.h>

#include <optional>

#include "core/path_text.h"
#include "core/utf8.h"
#include "manuels/dossiers.h"
#include "manuels/embeddings.h"
#include "manuels/index.h"
#include "manuels/passages.h"
#include "manuels/recherche.h"

namespace tornivex::manuels {

namespace {

// Both count characters, not bytes. A page of 3000 characters without a line feed gives the
// windows 0-1400, 1150-2550 and 2300-3000.
constexpr std::size_t kFenetre = 1400;
constexpr std::size_t kRecouvrement = 250;

// The last component of `chemin`, "." components and trailing "/" aside;
// nothing for an empty path, a root or a path ending in "..".
std::optional<std::string> nom_de_fichier(std::string_view chemin) {
  // Components are read from the end: "/a/b.pdf/./" skips "" and ".", then stops at "b.pdf". A
  // ".." also stops the loop and is refused below, since the name it leads to is not in the text.
  std::string_view dernier;
  while (!chemin.empty()) {
    const auto barre = chemin.rfind('/');
    const std::string_view composant = barre == std::string_view::npos ? chemin : chemin.substr(barre + 1);
    chemin = barre == std::string_view::npos ? std::string_view() : chemin.substr(0, barre);
    if (composant.empty() || composant == ".") continue;
    dernier = composant;
    break;
  }
  if (dernier.empty() || dernier == "..") return std::nullopt;
  return utf8::remplacer_invalides(dernier);
}

}  // namespace

Result<std::uint64_t> construire_index_manuel(const std::string& nom, const std::vector<std::string>& pages,
                                              const std::string& modele, const std::filesystem::path& dossier_index,
                                              const std::string& cle, std::uint64_t taille, std::uint64_t modifie,
                                              fichiers::Disque& disque) {
  MetaIndex meta{nom, taille, modifie, modele, 0, decouper_pages(nom, pages, kFenetre, kRecouvrement)};
  // A manual without a passage (a scanned one) is not prepared: nothing is
  // written, so it is offered again.
  if (meta.passages.empty()) return error(kAucunTexte);
  std::vector<Vecteur> vecteurs;
  if (!modele.empty()) {
    auto calcules = vectoriser_textes(modele, texte_passage(meta.passages));
    if (!calcules) return error(calcules.error());
    vecteurs = std::move(calcules).value();
  }
  // Without a model there are no vectors and the 0 stays, which `construire_cache` takes as words
  // only.
  meta.dim = vecteurs.empty() ? 0 : vecteurs.front().size();
  if (auto ecrit = ecrire_index(dossier_index, cle, meta, vecteurs, disque); !ecrit) return error(ecrit.error());
  // The cache's signature holds just the PDFs' names, sizes and times, so preparing an unchanged
  // PDF again, say with another model, would otherwise go unnoticed by the next search.
  vider_cache();
  return static_cast<std::uint64_t>(meta.passages.size());
}

Result<std::uint64_t> manuels_indexer(const AppHandle& app, const std::string& chemin,
                                      const std::vector<std::string>& pages, const std::string& modele,
                                      fichiers::Disque& disque) {
  if (auto refus = fichiers::verifier_chemin(chemin); !refus) return error(refus.error());
  const auto nom = nom_de_fichier(chemin);
  if (!nom) return error("chemin sans nom");
  struct stat etat {};
  if (auto ec = disque.examiner(chemin, etat)) return error(chemin_message(chemin) + " : " + ec.message());
  // The time is stored unsigned: -1 would wrap to 2^64 - 1.
  if (etat.st_mtim.tv_sec < 0) return error("second time provided was later than self");
  auto dossier = dossier_index(app, disque);
  if (!dossier) return error(dossier.error());
  const auto taille = static_cast<std::uint64_t>(etat.st_size);
  // The key must come from this name and size, because `construire_cache` derives it the same way
  // from a listed PDF.
  return construire_index_manuel(*nom, pages, modele, *dossier, cle_index(*nom, taille), taille,
                                 static_cast<std::uint64_t>(etat.st_mtim.tv_sec), disque);
}

}  // namespace tornivex::manuels
