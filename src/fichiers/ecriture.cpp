#include "fichiers/ecriture.h"

#include <string.h>

#include <algorithm>
#include <cstring>

#include "core/path_text.h"
#include "fichiers/versions.h"

namespace tornivex::fichiers {

namespace {

// Every LF of `octets` from `debut` on replaced by CR, or by CR LF, in place.
// The capacity for the added bytes has been reserved.
void adapter_fins(std::string& octets, std::size_t debut, std::string_view fin) {
  char* const base = octets.data();
  if (fin == "\r") {
    char* const end = base + octets.size();
    for (char* p = base + debut; (p = static_cast<char*>(std::memchr(p, '\n', end - p)));) *p++ = '\r';
    return;
  }
  std::size_t fin_lue = octets.size();
  const auto lf = static_cast<std::size_t>(std::count(base + debut, base + fin_lue, '\n'));
  octets.resize(fin_lue + lf);
  char* const b = octets.data();
  // From the end, line by line, so that each byte moves once.
  std::size_t ecrit = octets.size();
  while (fin_lue > debut) {
    const void* lf_trouve = ::memrchr(b + debut, '\n', fin_lue - debut);
    const std::size_t debut_ligne =
        lf_trouve ? static_cast<std::size_t>(static_cast<const char*>(lf_trouve) - b) + 1 : debut;
    const std::size_t longueur = fin_lue - debut_ligne;
    ecrit -= longueur;
    std::memmove(b + ecrit, b + debut_ligne, longueur);
    if (!lf_trouve) break;
    b[--ecrit] = '\n';
    b[--ecrit] = '\r';
    fin_lue = debut_ligne - 1;
  }
}

Error refus_windows1252(std::string_view contenu) {
  std::string rejet;
  const std::size_t position = *vers_windows1252(contenu, rejet);
  // The character: its first byte and the continuation bytes after it.
  std::size_t fin = position + 1;
  while (fin < contenu.size() && (static_cast<unsigned char>(contenu[fin]) & 0xC0) == 0x80) ++fin;
  const auto ligne = 1 + std::count(contenu.begin(), contenu.begin() + static_cast<std::ptrdiff_t>(position), '\n');
  return error("Le caractère « " + std::string(contenu.substr(position, fin - position)) + " » (ligne " +
               std::to_string(ligne) +
               ") ne peut pas être écrit en Windows-1252, l'encodage de ce fichier. Rien n'a été modifié.");
}

}  // namespace

Result<std::string_view> encoder_pour(std::string_view contenu, Encodage encodage, FinLigne fin_ligne,
                                      std::string& tampon) {
  const bool adapter =
      (fin_ligne == FinLigne::Cr || fin_ligne == FinLigne::Crlf) && detecter_fin_ligne(contenu) == FinLigne::Lf;
  if (encodage == Encodage::Utf8 && !adapter) return contenu;
  const std::string_view marque = encodage == Encodage::Utf8Bom ? "\xEF\xBB\xBF" : "";
  const std::size_t ajouts =
      fin_ligne == FinLigne::Crlf && adapter ? static_cast<std::size_t>(std::count(contenu.begin(), contenu.end(), '\n')) : 0;
  tampon.clear();
  tampon.reserve(marque.size() + contenu.size() + ajouts);
  tampon = marque;
  if (encodage == Encodage::Windows1252) {
    if (vers_windows1252(contenu, tampon)) return refus_windows1252(contenu);
  } else {
    tampon += contenu;
  }
  // Line breaks are the same bytes in all three encodings.
  if (adapter) adapter_fins(tampon, marque.size(), fin_ligne == FinLigne::Cr ? "\r" : "\r\n");
  return std::string_view(tampon);
}

Status ecrire_avec_version(const std::string& chemin, std::string_view contenu, const std::string& racine,
                           Disque& disque) {
  if (auto refus = verifier_chemin(chemin); !refus) return refus;
  auto cible = lire_cible(disque, chemin);
  if (!cible)
    return error("Impossible de relire " + chemin_message(chemin) + " avant écriture : " + cible.error() + " — rien n'a été écrit");
  if (!cible->existe) {
    // A new file: the editor's text as it is, UTF-8 without mark.
    if (auto ec = remplacer_fichier(disque, cible->reel, contenu, nullptr)) return erreur_ecriture(chemin, ec);
    return {};
  }
  const std::string_view actuels = cible->octets;
  const Encodage encodage = detecter_encodage(actuels);
  // Line breaks are the same bytes in all three encodings, so the style is read from the bytes.
  const FinLigne fin_ligne = detecter_fin_ligne(encodage == Encodage::Utf8Bom ? actuels.substr(3) : actuels);
  std::string tampon;
  auto octets = encoder_pour(contenu, encodage, fin_ligne, tampon);
  if (!octets) return error(octets.error());
  if (*octets == actuels) return {};
  if (auto sauvee = sauver_version(chemin, actuels, racine, disque); !sauvee) return sauvee;
  if (auto ec = remplacer_fichier(disque, cible->reel, *octets, &cible->infos)) return erreur_ecriture(chemin, ec);
  return {};
}

Status write_file(const AppHandle& app, const std::string& path, const std::string& content, Disque& disque) {
  auto racine = dossier_historique(app);
  if (!racine) return error(racine.error());
  return ecrire_avec_version(path, content, *racine, disque);
}

}  // namespace tornivex::fichiers
