#include "fichiers/lecture.h"

namespace tornivex::fichiers {

void write_json(json::Writer& w, const FormatFichier& f) {
  w.begin_object();
  w.field("encodage", f.encodage);
  w.field("fin_ligne", f.fin_ligne);
  w.end_object();
}

Result<FichierTexte> lire_fichier_texte(const std::string& chemin, Disque& disque) {
  if (auto refus = verifier_chemin(chemin); !refus) return error(refus.error());
  auto octets = lire_octets(disque, chemin);
  if (!octets) return error(octets.error());
  TexteDecode decode = decoder_texte_deplace(std::move(*octets));
  const FinLigne fin_ligne = detecter_fin_ligne(decode.texte);
  return FichierTexte{std::move(decode.texte), decode.encodage, fin_ligne};
}

Result<std::string> read_file(const std::string& path, Disque& disque) {
  auto fichier = lire_fichier_texte(path, disque);
  if (!fichier) return error(fichier.error());
  return std::move(fichier->texte);
}

Result<FormatFichier> file_format(const std::string& path, Disque& disque) {
  auto fichier = lire_fichier_texte(path, disque);
  if (!fichier) return error(fichier.error());
  return FormatFichier{fichier->encodage, fichier->fin_ligne};
}

}  // namespace tornivex::fichiers
