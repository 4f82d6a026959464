/*
 * Turns the bytes of a program file into UTF-8 text, together with the encoding and line-ending
 * style they were found in. lire_fichier_texte does the disk access, and the public readers go
 * through it and pick out the part they need, so the path check, the UTF-16 refusal and the error
 * texts are the same whichever one is called. No state is kept between calls: each call reads the
 * file again.
 */
#include "fichiers/lecture.h"

#include "core/path_text.h"

namespace tornivex::fichiers {

void write_json(json::Writer& w, const FormatFichier& f) {
  w.begin_object();
  w.field("encodage", f.encodage);
  w.field("fin_ligne", f.fin_ligne);
  w.end_object();
}

namespace {

// A UTF-16 byte-order mark, either way round: such a file would decode as
// Windows-1252 garbage and be written back altered.
bool marque_utf16(std::string_view octets) {
  return octets.starts_with("\xFF\xFE") || octets.starts_with("\xFE\xFF");
}

}  // namespace

Result<FichierTexte> lire_fichier_texte(const std::string& chemin, Disque& disque) {
  if (auto refus = verifier_chemin(chemin); !refus) return error(refus.error());
  auto octets = lire_octets(disque, chemin);
  if (!octets) return error(octets.error());
  if (marque_utf16(*octets))
    return error("Impossible de lire " + chemin_message(chemin) +
                 " : fichier en UTF-16, encodage non pris en charge (enregistrez-le en UTF-8 ou en Windows-1252)");
  TexteDecode decode = decoder_texte_deplace(std::move(*octets));
  // Has to run before the return below, which moves the text out of `decode`.
  const FinLigne fin_ligne = detecter_fin_ligne(decode.texte);
  return FichierTexte{std::move(decode.texte), decode.encodage, fin_ligne};
}

Result<std::string> read_file(const std::string& path, Disque& disque) {
  auto fichier = lire_fichier_texte(path, disque);
  if (!fichier) return error(fichier.error());
  return std::move(fichier->texte);
}

Result<std::string> read_file_line_feeds(const std::string& path, Disque& disque) {
  auto texte = read_file(path, disque);
  // Most programs have no CR: their text is answered without a copy.
  if (!texte || texte->find('\r') == std::string::npos) return texte;
  return normaliser_fins_ligne(*texte);
}

Result<std::optional<std::string>> read_file_line(const std::string& path, std::uint64_t index, Disque& disque) {
  auto fichier = lire_fichier_texte(path, disque);
  if (!fichier) return error(fichier.error());
  const std::string& texte = fichier->texte;
  const std::size_t taille = texte.size();
  std::size_t debut = 0;
  // Walks to the start of the line, one terminator at a time.
  for (std::uint64_t k = 0; k < index; ++k) {
    std::size_t i = debut;
    while (i < taille && texte[i] != '\n' && texte[i] != '\r') ++i;
    // The text ran out before line `index` began. For "A\nB", index 2 stops here; for "A\n", index
    // 1 gets past the loop and gives an empty line.
    if (i == taille) return std::optional<std::string>();
    // CR LF is stepped over as one terminator: in "A\r\nB" the walk goes from 0 to 3, the start of
    // B.
    debut = i + (texte[i] == '\r' && i + 1 < taille && texte[i + 1] == '\n' ? 2 : 1);
  }
  std::size_t fin = debut;
  while (fin < taille && texte[fin] != '\n' && texte[fin] != '\r') ++fin;
  return std::optional<std::string>(texte.substr(debut, fin - debut));
}

Result<FormatFichier> file_format(const std::string& path, Disque& disque) {
  auto fichier = lire_fichier_texte(path, disque);
  if (!fichier) return error(fichier.error());
  return FormatFichier{fichier->encodage, fichier->fin_ligne};
}

}  // namespace tornivex::fichiers
