/*
 * Answers a question with the best passages of the indexed manuals. A search lists the PDFs,
 * reuses or rebuilds the process-wide cache under its mutex, scores the passages by words and, if
 * possible, by vectors, then fuses the two rankings. A passage is known throughout by its
 * position: the passages, the vectors and both score lists must stay in the same order and of the
 * same length. The fusion returns positions, which are turned back into passages at the end.
 */
#include "manuels/recherche.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace tornivex::manuels {

namespace {

// Added to a rank counted from 0: the first entry of a ranking earns 1/60, the last of 200 earns
// 1/259. The flat curve lets a passage found by both rankings pass one that leads a single
// ranking.
constexpr float kRang = 60.0f;
constexpr std::size_t kProfondeur = 200;
constexpr std::string_view kPrefixeQwen =
    "Instruct: Given a question from a CNC lathe programmer, retrieve the manual passage that answers it\nQuery: ";

// Guards the pointer below. The cache it points to is const, so a search that has copied the
// pointer reads it without the lock.
std::mutex verrou_cache;
std::shared_ptr<const CacheRecherche> cache_courant;

// The first `kProfondeur` positions by score, highest first, equal scores
// in position order; `garder` filters positions. NaN counts as lowest.
template <class Garder>
std::vector<std::size_t> classement(const std::vector<float>& scores, Garder garder) {
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < scores.size(); ++i)
    if (garder(scores[i])) positions.push_back(i);
  // NaN compares false with everything, which would break the strict ordering that the sort
  // requires; as minus infinity it has a definite place.
  const auto cle = [&](std::size_t i) {
    return std::isnan(scores[i]) ? -std::numeric_limits<float>::infinity() : scores[i];
  };
  const auto avant = [&](std::size_t a, std::size_t b) { return cle(a) > cle(b) || (cle(a) == cle(b) && a < b); };
  const std::size_t n = std::min(kProfondeur, positions.size());
  std::partial_sort(positions.begin(), positions.begin() + static_cast<std::ptrdiff_t>(n), positions.end(), avant);
  positions.resize(n);
  return positions;
}

}  // namespace

void Vecteurs::ajouter(std::span<const float> v) {
  // The start is taken before the components are appended. An offset, unlike a pointer, stays
  // valid when the block is reallocated.
  vues_.push_back({composantes_.size(), v.size()});
  composantes_.insert(composantes_.end(), v.begin(), v.end());
}

std::string signature_manuels(const std::vector<FichierPdf>& pdfs) {
  std::string signature;
  for (const auto& pdf : pdfs)
    signature += pdf.nom + ":" + std::to_string(pdf.taille) + ":" + std::to_string(pdf.modifie) + ";";
  return signature;
}

CacheRecherche construire_cache(const std::vector<FichierPdf>& pdfs, const std::filesystem::path& dossier_index,
                                fichiers::Disque& disque) {
  CacheRecherche cache;
  cache.signature = signature_manuels(pdfs);
  std::vector<float> composantes;
  for (const auto& pdf : pdfs) {
    auto meta = index_valide(dossier_index, pdf, disque);
    // A PDF without a valid index adds no passage, but it is still part of the signature.
    if (!meta) continue;
    const auto cle = cle_index(pdf.nom, pdf.taille);
    auto octets = lire_fichier(dossier_index / (cle + ".f32"), disque);
    const std::size_t n = meta->passages.size();
    // dim × n × 4 bytes exactly, without overflowing.
    const bool taille_juste = octets && meta->dim != 0 && n != 0
                                  ? meta->dim <= octets->size() / 4 / n && octets->size() == meta->dim * n * 4
                                  : octets && octets->empty();
    // The first manual with usable vectors sets the model for the whole cache. Vectors of another
    // model are not comparable with the same question vector, so those manuals are searched by
    // words alone.
    const bool utilises = meta->dim != 0 && taille_juste && (cache.modele.empty() || cache.modele == meta->modele);
    if (utilises) {
      cache.modele = meta->modele;
      composantes = decoder_vecteur(*octets);
    }
    for (std::size_t i = 0; i < n; ++i) {
      // Even a passage without a usable vector gets an entry, an empty one; leaving it out would
      // shift the vectors of all later passages.
      if (utilises)
        cache.vecteurs.ajouter(std::span<const float>(composantes).subspan(i * meta->dim, meta->dim));
      else
        cache.vecteurs.ajouter({});
      cache.passages.push_back(std::move(meta->passages[i]));
    }
  }
  // The views point into the passages' strings, so they are taken once the list has stopped
  // growing: a reallocation could leave them dangling.
  std::vector<std::string_view> textes;
  textes.reserve(cache.passages.size());
  for (const auto& p : cache.passages) textes.push_back(p.texte);
  cache.statistiques = statistiques_bm25(textes);
  return cache;
}

std::vector<float> scores_cosinus(const Vecteurs& vecteurs, std::span<const float> requete) {
  const std::size_t dim = requete.size();
  std::vector<float> scores(vecteurs.taille(), std::numeric_limits<float>::lowest());
  constexpr std::size_t kBloc = 8;
  std::size_t i = 0;
  while (i < vecteurs.taille()) {
    // Eight vectors at once, each summed in its own component order: the
    // same sums as one by one, with eight independent additions in flight.
    bool bloc = i + kBloc <= vecteurs.taille();
    // One vector of another length sends just vector `i` to the single path, and a block is tried
    // again from the next. With 12 vectors of which number 3 is empty, 0 to 3 go one by one and 4
    // to 11 as a block.
    for (std::size_t r = 0; bloc && r < kBloc; ++r) bloc = vecteurs[i + r].size() == dim;
    if (bloc) {
      const float* v[kBloc];
      for (std::size_t r = 0; r < kBloc; ++r) v[r] = vecteurs[i + r].data();
      float somme[kBloc] = {};
      for (std::size_t j = 0; j < dim; ++j) {
        const float q = requete[j];
        for (std::size_t r = 0; r < kBloc; ++r) somme[r] += v[r][j] * q;
      }
      for (std::size_t r = 0; r < kBloc; ++r) scores[i + r] = somme[r];
      i += kBloc;
      continue;
    }
    const auto v = vecteurs[i];
    if (v.size() == dim) {
      float somme = 0.0f;
      for (std::size_t j = 0; j < dim; ++j) somme += v[j] * requete[j];
      scores[i] = somme;
    }
    ++i;
  }
  return scores;
}

std::vector<std::size_t> fusionner_classements(const std::vector<Passage>& passages, const std::vector<float>& bm25,
                                               const std::optional<std::vector<float>>& cosinus, std::uint64_t k) {
  std::vector<std::pair<std::size_t, float>> fusion;  // position, fused score
  // Maps a position to its entry in `fusion`, so that the second ranking adds to the share of the
  // first.
  std::unordered_map<std::size_t, std::size_t> place;
  const auto ajouter = [&](const std::vector<std::size_t>& rangs) {
    for (std::size_t r = 0; r < rangs.size(); ++r) {
      // Second by words and first by cosine gives 1/61 + 1/60, about 0.033, against 0.017 for
      // first place in one ranking.
      const float part = 1.0f / (static_cast<float>(r) + kRang);
      auto [it, nouveau] = place.emplace(rangs[r], fusion.size());
      if (nouveau) fusion.emplace_back(rangs[r], 0.0f);
      fusion[it->second].second += part;
    }
  };
  // A word score of 0 earns no share. The cosine ranking has no such threshold, since a similarity
  // has no natural zero point; passages without a vector hold the lowest float and sort last.
  ajouter(classement(bm25, [](float s) { return s > 0.0f; }));
  if (cosinus) ajouter(classement(*cosinus, [](float) { return true; }));
  std::sort(fusion.begin(), fusion.end(), [](const auto& a, const auto& b) {
    return a.second > b.second || (a.second == b.second && a.first < b.first);
  });

  std::vector<std::size_t> retenus;
  // Points to the names held by `passages`, which outlives this function's work, instead of
  // copying them.
  std::vector<std::pair<const std::string*, std::uint64_t>> pages;
  for (const auto& [position, score] : fusion) {
    // Counts the passages kept, not those examined: with `k` = 2 and the best passages on pages 5,
    // 5 and 9 of one manual, pages 5 and 9 are returned.
    if (k != 0 && retenus.size() >= k) break;
    const Passage& p = passages[position];
    const bool vue = std::any_of(pages.begin(), pages.end(),
                                 [&](const auto& pg) { return *pg.first == p.manuel && pg.second == p.page; });
    if (vue) continue;
    pages.emplace_back(&p.manuel, p.page);
    retenus.push_back(position);
  }
  return retenus;
}

std::vector<Passage> chercher_passages(const std::filesystem::path& dossier_manuels,
                                       const std::filesystem::path& dossier_index, const std::string& question,
                                       const std::string& extension, std::uint64_t k, fichiers::Disque& disque) {
  const auto pdfs = lister_pdf(dossier_manuels, disque);
  const auto signature = signature_manuels(pdfs);
  std::shared_ptr<const CacheRecherche> cache;
  {
    // Held during the rebuild too, so that simultaneous searches wait for one build instead of
    // each reading the index files.
    std::lock_guard verrou(verrou_cache);
    if (!cache_courant || cache_courant->signature != signature)
      cache_courant = std::make_shared<const CacheRecherche>(construire_cache(pdfs, dossier_index, disque));
    cache = cache_courant;
  }
  // From here on the search reads its own snapshot: an indexing may drop
  // the shared cache meanwhile without waiting for the server's answer.
  if (cache->passages.empty()) return {};
  const std::string requete = question + " " + extension;
  const auto bm25 = scores_bm25(cache->statistiques, requete);
  std::optional<std::vector<float>> cosinus;
  if (!cache->modele.empty()) {
    // The instruction goes before the question alone; the passages were embedded without it.
    const std::string prefixe(cache->modele.find("qwen3-embedding") != std::string::npos ? kPrefixeQwen : "");
    auto vecteurs = vectoriser_textes(cache->modele, {prefixe + requete});
    // When the embedding fails, `cosinus` stays empty and the words alone decide the ranking.
    if (vecteurs && !vecteurs->empty()) cosinus = scores_cosinus(cache->vecteurs, vecteurs->front());
  }
  std::vector<Passage> resultat;
  for (std::size_t position : fusionner_classements(cache->passages, bm25, cosinus, k))
    resultat.push_back(cache->passages[position]);
  return resultat;
}

void vider_cache() {
  std::lock_guard verrou(verrou_cache);
  // Releases just the shared reference: a search under way keeps its snapshot alive until it ends.
  cache_courant.reset();
}

Result<std::vector<Passage>> manuels_chercher(const AppHandle& app, const std::string& question,
                                              const std::string& extension, std::uint64_t k,
                                              fichiers::Disque& disque) {
  // Failing to find one of the two folders is the sole error reported; a search without a match
  // gives an empty list.
  auto manuels = dossier_manuels(disque);
  if (!manuels) return error(manuels.error());
  auto index = dossier_index(app, disque);
  if (!index) return error(index.error());
  return chercher_passages(*manuels, *index, question, extension, k, disque);
}

}  // namespace tornivex::manuels
