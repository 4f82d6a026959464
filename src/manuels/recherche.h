#pragma once

// The manual search: passages ranked by words (BM25) and, when the indexes
// carry vectors, by the cosine with the question's embedding, the two
// rankings fused by reciprocal rank, one passage per manual page.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/app_handle.h"
#include "core/result.h"
#include "manuels/bm25.h"
#include "manuels/dossiers.h"
#include "manuels/embeddings.h"
#include "manuels/passages.h"

namespace tornivex::manuels {

// One vector per passage, possibly empty, held in one block.
class Vecteurs {
 public:
  void ajouter(std::span<const float> v);
  std::size_t taille() const { return vues_.size(); }
  std::span<const float> operator[](std::size_t i) const {
    return {composantes_.data() + vues_[i].debut, vues_[i].longueur};
  }
  std::size_t octets() const { return composantes_.capacity() * sizeof(float) + vues_.capacity() * sizeof(Vue); }

 private:
  struct Vue {
    std::uint64_t debut;
    std::uint64_t longueur;
  };
  std::vector<float> composantes_;
  std::vector<Vue> vues_;
};

// Everything the search needs from the valid indexes of one listing.
struct CacheRecherche {
  std::string signature;
  std::vector<Passage> passages;  // manual after manual, in listing order
  Vecteurs vecteurs;              // one per passage, empty when not in use
  StatistiquesBm25 statistiques;  // of the passages' texts
  std::string modele;             // the model of the vectors in use, or empty
};

// "{nom}:{taille}:{modifie};" for each PDF, joined.
std::string signature_manuels(const std::vector<FichierPdf>& pdfs);

// The cache built from the valid indexes of `pdfs`.
CacheRecherche construire_cache(const std::vector<FichierPdf>& pdfs, const std::filesystem::path& dossier_index,
                                fichiers::Disque& disque);

// The dot product of each vector with `requete`, summed in component order;
// the lowest finite float for a vector of another length.
std::vector<float> scores_cosinus(const Vecteurs& vecteurs, std::span<const float> requete);

// Reciprocal-rank fusion (constant 60, 200 entries per ranking) of the
// positive word scores and, when given, of the cosine scores; the positions
// of the best passages, best first, one per manual page, at most `k` (0: no
// limit).
std::vector<std::size_t> fusionner_classements(const std::vector<Passage>& passages, const std::vector<float>& bm25,
                                               const std::optional<std::vector<float>>& cosinus, std::uint64_t k);

// Searches the manuals of `dossier_manuels`; never fails. The process-wide
// cache is rebuilt when the listing changed; it is not locked while the
// server embeds the question. Blocking.
std::vector<Passage> chercher_passages(const std::filesystem::path& dossier_manuels,
                                       const std::filesystem::path& dossier_index, const std::string& question,
                                       const std::string& extension, std::uint64_t k, fichiers::Disque& disque);

// Drops the process-wide cache so that the next search reloads the indexes.
void vider_cache();

// The command `manuels_chercher`.
Result<std::vector<Passage>> manuels_chercher(const AppHandle& app, const std::string& question,
                                              const std::string& extension, std::uint64_t k, fichiers::Disque& disque);

}  // namespace tornivex::manuels
