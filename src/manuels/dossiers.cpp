/*
 * Finds the user's PDF manuals, pairs each with the state of its index and reads one manual's
 * bytes. manuels_etat resolves both folders, lists the PDFs, then looks up each index under a key
 * made of name and size and compares the modification time. manuels_lire_pdf takes a path from its
 * caller, so it settles where the path really leads and what kind of file it is before reading,
 * and checks the content afterwards. Failures travel back as error texts, except in the listing,
 * where an unreadable entry is dropped.
 */
#include "manuels/dossiers.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "ajout/dossier_maitre.h"
#include "core/ascii.h"
#include "core/path_text.h"
#include "fichiers/disque.h"
#include "core/utf8.h"
#include "manuels/termes.h"

namespace tornivex::manuels {

void write_json(json::Writer& w, const ManuelInfo& m) {
  w.begin_object();
  w.field("nom", m.nom);
  w.field("chemin", m.chemin);
  w.field("taille", m.taille);
  w.field("indexe", m.indexe);
  w.field("passages", m.passages);
  w.field("vecteurs", m.vecteurs);
  w.end_object();
}

void write_json(json::Writer& w, const ManuelsEtat& e) {
  w.begin_object();
  w.field("dossier", e.dossier);
  w.field("manuels", e.manuels);
  w.end_object();
}

namespace {

// Kept when the name's extension (after the last dot, a leading dot alone
// not counting) is "pdf" in any case.
bool est_nom_pdf(const std::string& nom) {
  const auto point = nom.rfind('.');
  if (point == std::string::npos || point == 0) return false;
  return ascii::equals_ignoring_case(std::string_view(nom).substr(point + 1), "pdf");
}

// Gives nothing for another extension, a file that cannot be examined or a time before 1970, which
// would wrap to a huge value in the unsigned `modifie`. The name is made valid UTF-8 for display
// and keys, while the path keeps the raw bytes so that the file can still be opened.
std::optional<FichierPdf> filtrer_pdf(const std::filesystem::path& dossier, const std::string& nom_brut,
                                     fichiers::Disque& disque) {
  if (!est_nom_pdf(nom_brut)) return std::nullopt;
  const auto chemin = dossier / nom_brut;
  struct stat etat {};
  if (disque.examiner(chemin.string(), etat) || etat.st_mtim.tv_sec < 0) return std::nullopt;
  return FichierPdf{utf8::remplacer_invalides(nom_brut), chemin, static_cast<std::uint64_t>(etat.st_size),
                    static_cast<std::uint64_t>(etat.st_mtim.tv_sec)};
}

// Where PDF readers look for the header and the end mark.
constexpr std::size_t kMargePdf = 1024;

}  // namespace

std::optional<std::string> defaut_pdf(std::string_view octets) {
  if (octets.substr(0, kMargePdf).find("%PDF-") == std::string_view::npos) return "ce fichier n'est pas un PDF";
  // A text of 5000 bytes is searched from 3976. Shorter ones are searched whole: the subtraction
  // would wrap and substr would throw.
  if (octets.substr(octets.size() > kMargePdf ? octets.size() - kMargePdf : 0).find("%%EOF") == std::string_view::npos)
    return "PDF incomplet : sa fin manque (téléchargement interrompu ?)";
  return std::nullopt;
}

// Creates the folder at each call, so callers may list or resolve it straight after a success.
Result<std::filesystem::path> dossier_manuels(fichiers::Disque& disque) {
  auto maitre = ajout::dossier_maitre(disque);
  if (!maitre) return error(maitre.error());
  const auto dossier = std::filesystem::path(*maitre) / "Manuels";
  if (auto ec = disque.creer_dossiers(dossier.string()))
    return error("Impossible de créer " + chemin_message(path_text(dossier)) + " : " + ec.message());
  return dossier;
}

Result<std::filesystem::path> dossier_index(const AppHandle& app, fichiers::Disque& disque) {
  auto donnees = resolved_data_dir(app);
  if (!donnees) return donnees;
  const auto dossier = *donnees / "manuels-index";
  if (auto ec = disque.creer_dossiers(dossier.string()))
    return error("Impossible de créer " + chemin_message(path_text(dossier)) + " : " + ec.message());
  return dossier;
}

// The lower-cased name is computed once per file and kept beside it as the sort key. It is built
// before the move takes effect, since both arguments are evaluated before emplace_back constructs
// the pair.
std::vector<FichierPdf> lister_pdf(const std::filesystem::path& dossier, fichiers::Disque& disque) {
  std::vector<std::pair<std::string, FichierPdf>> trouves;
  std::vector<fichiers::EntreeDossier> entrees;
  if (disque.lister(dossier.string(), entrees)) return {};
  for (const auto& entree : entrees)
    if (auto pdf = filtrer_pdf(dossier, entree.nom, disque))
      trouves.emplace_back(utf8::minuscules(pdf->nom), std::move(*pdf));
  // Names that differ only in case have equal keys and stay in the order the disk gave them.
  std::stable_sort(trouves.begin(), trouves.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<FichierPdf> pdfs;
  pdfs.reserve(trouves.size());
  for (auto& [cle, pdf] : trouves) pdfs.push_back(std::move(pdf));
  return pdfs;
}

// A changed size already leads to another key and so to no index; the time catches a file
// rewritten at the same size.
std::optional<MetaIndex> index_valide(const std::filesystem::path& dossier_index, const FichierPdf& pdf,
                                      fichiers::Disque& disque) {
  auto meta = lire_meta_index(dossier_index, cle_index(pdf.nom, pdf.taille), disque);
  if (!meta || meta->modifie != pdf.modifie) return std::nullopt;
  return meta;
}

// Takes the list by value because the names are moved out of it; the key must therefore be
// computed before the push. A stale index counts as absent, and a dimension of 0 means an index
// without vectors.
std::vector<ManuelInfo> infos_manuels(std::vector<FichierPdf> pdfs, const std::filesystem::path& dossier_index,
                                      fichiers::Disque& disque) {
  std::vector<ManuelInfo> infos;
  infos.reserve(pdfs.size());
  for (auto& pdf : pdfs) {
    // The summary is enough here: the passages themselves are not read.
    auto resume = lire_resume_index(dossier_index, cle_index(pdf.nom, pdf.taille), disque);
    // An index without a passage (written before such manuals were refused) is none.
    if (resume && (resume->modifie != pdf.modifie || resume->passages == 0)) resume.reset();
    infos.push_back({std::move(pdf.nom), path_text(pdf.chemin), pdf.taille, resume.has_value(),
                     resume ? resume->passages : 0, resume && resume->dim != 0});
  }
  return infos;
}

Result<ManuelsEtat> manuels_etat(const AppHandle& app, fichiers::Disque& disque) {
  auto manuels = dossier_manuels(disque);
  if (!manuels) return error(manuels.error());
  auto index = dossier_index(app, disque);
  if (!index) return error(index.error());
  return ManuelsEtat{path_text(*manuels), infos_manuels(lister_pdf(*manuels, disque), *index, disque)};
}

// The order matters: path check, resolution, place and type, then reading. The content check comes
// last, as it needs both ends of the file.
Result<std::string> manuels_lire_pdf(const std::string& chemin, fichiers::Disque& disque) {
  if (auto refus = fichiers::verifier_chemin(chemin); !refus) return error(refus.error());
  auto manuels = dossier_manuels(disque);
  if (!manuels) return error(manuels.error());
  std::error_code ec;
  // The folder is resolved too: if a link stood on its own path, the comparison with the file's
  // resolved parent would fail for every manual.
  const auto dossier = std::filesystem::canonical(*manuels, ec);
  if (ec) return error(ec.message());
  // Resolving follows links and "..", so a link inside the folder that points elsewhere is refused
  // below. A missing file already ends here with an error.
  const auto fichier = std::filesystem::canonical(chemin, ec);
  if (ec) return error(chemin_message(chemin) + " : " + ec.message());
  // Only a regular file directly in the folder: no sub-folder, nothing that
  // resolves elsewhere, no FIFO or device that would hold the window.
  struct stat etat {};
  // `etat` is filled by examiner, so the type test must stay after it in this chain.
  if (!fichier.has_parent_path() || fichier.parent_path() != dossier || disque.examiner(fichier.string(), etat) ||
      !S_ISREG(etat.st_mode))
    return error("Seuls les PDF du dossier Manuels peuvent être lus");
  auto octets = lire_fichier(fichier, disque, fichiers::kTaillePdfMax);
  if (!octets) return octets;
  if (auto defaut = defaut_pdf(*octets)) return error(*defaut);
  return octets;
}

}  // namespace tornivex::manuels
