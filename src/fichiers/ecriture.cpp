#include "fichiers/ecriture.h"

#include <algorithm>

#include "fichiers/versions.h"

namespace tornivex::fichiers {

namespace {

// Every LF of `texte` replaced by `fin`.
std::string remplacer_lf(std::string_view texte, std::string_view fin) {
  std::string out;
  out.reserve(texte.size() + (fin.size() - 1) * static_cast<std::size_t>(std::count(texte.begin(), texte.end(), '\n')));
  std::size_t debut = 0;
  for (std::size_t lf; (lf = texte.find('\n', debut)) != std::string_view::npos; debut = lf + 1) {
    out.append(texte, debut, lf - debut);
    out += fin;
  }
  out.append(texte, debut);
  return out;
}

Error refus_windows1252(std::string_view contenu) {
  std::string rejet;
  const std::size_t position = *vers_windows1252(contenu, rejet);
  std::size_t longueur = 1;
  while (position + longueur < contenu.size() && (static_cast<unsigned char>(contenu[position + longueur]) & 0xC0) == 0x80)
    ++longueur;
  const auto ligne = 1 + std::count(contenu.begin(), contenu.begin() + static_cast<std::ptrdiff_t>(position), '\n');
  return error("Le caractère « " + std::string(contenu.substr(position, longueur)) + " » (ligne " +
               std::to_string(ligne) +
               ") ne peut pas être écrit en Windows-1252, l'encodage de ce fichier. Rien n'a été modifié.");
}

}  // namespace

Result<std::string> encoder_pour(std::string_view contenu, Encodage encodage, std::string_view fin_ligne) {
  std::string adapte;
  std::string_view texte = contenu;
  if (detecter_fin_ligne(contenu) == "LF") {
    if (fin_ligne == "CR") texte = adapte = remplacer_lf(contenu, "\r");
    else if (fin_ligne == "CRLF") texte = adapte = remplacer_lf(contenu, "\r\n");
  }
  std::string octets;
  switch (encodage) {
    case Encodage::Utf8:
      return adapte.empty() ? std::string(contenu) : std::move(adapte);
    case Encodage::Utf8Bom:
      octets.reserve(texte.size() + 3);
      octets = "\xEF\xBB\xBF";
      octets += texte;
      return octets;
    case Encodage::Windows1252:
      if (vers_windows1252(texte, octets)) return refus_windows1252(contenu);
      return octets;
  }
  return octets;
}

Status ecrire_avec_version(const std::string& chemin, std::string_view contenu, const std::string& racine,
                           Disque& disque) {
  if (auto refus = verifier_chemin(chemin); !refus) return refus;
  auto cible = lire_cible(disque, chemin);
  if (!cible) return error("Impossible de relire " + chemin + " avant écriture : " + cible.error() + " — rien n'a été écrit");
  if (!cible->existe) {
    // A new file: the editor's text as it is, UTF-8 without mark.
    if (auto ec = remplacer_fichier(disque, cible->reel, contenu, nullptr)) return erreur_ecriture(chemin, ec);
    return {};
  }
  const std::string_view actuels = cible->octets;
  const Encodage encodage = detecter_encodage(actuels);
  // Line breaks are the same bytes in all three encodings, so the style is read from the bytes.
  const std::string_view fin_ligne = detecter_fin_ligne(encodage == Encodage::Utf8Bom ? actuels.substr(3) : actuels);
  auto octets = encoder_pour(contenu, encodage, fin_ligne);
  if (!octets) return error(octets.error());
  if (*octets == actuels) return {};
  if (auto sauvee = sauver_version(chemin, actuels, racine, disque); !sauvee) return sauvee;
  if (auto ec = remplacer_fichier(disque, cible->reel, *octets, &cible->infos)) return erreur_ecriture(chemin, ec);
  return {};
}

Status write_file(const AppHandle& app, const std::string& path, const std::string& content) {
  auto racine = dossier_historique(app);
  if (!racine) return error(racine.error());
  return ecrire_avec_version(path, content, *racine);
}

}  // namespace tornivex::fichiers
