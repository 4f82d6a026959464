#include "manuels/bm25.h"

#include <algorithm>
#include <cmath>

#include "manuels/termes.h"

namespace tornivex::manuels {

namespace {

constexpr float kK1 = 1.4f;
constexpr float kB = 0.75f;

}  // namespace

float StatistiquesBm25::idf(std::string_view terme) const {
  const auto place = numeros_.find(std::string(terme));
  return place == numeros_.end() ? 0.0f : idf_[place->second];
}

std::size_t StatistiquesBm25::octets() const {
  std::size_t n = occurrences_.capacity() * sizeof(Occurrence) + idf_.capacity() * sizeof(float) +
                  debuts_.capacity() * sizeof(std::uint64_t) + longueurs_.capacity() * sizeof(float);
  for (const auto& [terme, numero] : numeros_) n += sizeof(numero) + 32 + terme.capacity() + 16;
  return n;
}

// Two passes over the texts: the first numbers the terms and counts the
// documents holding each; the second, with every idf known, writes each
// document's shares straight into their final place. The texts are cut
// twice rather than keeping every document's term counts in between.
StatistiquesBm25 statistiques_bm25(const std::vector<std::string_view>& documents) {
  StatistiquesBm25 s;
  const std::size_t n = documents.size();
  s.longueurs_.resize(n);
  std::vector<std::uint32_t> presences;  // by term number: documents holding it
  std::vector<std::uint32_t> numeros;    // the current document's terms
  std::string terme;
  auto& numeros_ = s.numeros_;

  // The document's term numbers, sorted, so equal terms are adjacent.
  auto numeros_du_document = [&](std::string_view texte, bool ajouter) {
    numeros.clear();
    Decoupeur d(texte);
    while (d.suivant(terme)) {
      auto place = numeros_.find(terme);
      if (place == numeros_.end()) {
        if (!ajouter) continue;
        place = numeros_.emplace(terme, static_cast<std::uint32_t>(numeros_.size())).first;
        presences.push_back(0);
      }
      numeros.push_back(place->second);
    }
    std::sort(numeros.begin(), numeros.end());
  };
  for (std::size_t i = 0; i < n; ++i) {
    numeros_du_document(documents[i], true);
    s.longueurs_[i] = static_cast<float>(numeros.size());
    for (std::size_t k = 0; k < numeros.size(); ++k)
      if (k == 0 || numeros[k] != numeros[k - 1]) ++presences[numeros[k]];
  }

  float somme = 0.0f;
  for (float l : s.longueurs_) somme += l;
  s.longueur_moyenne_ = std::max(somme / (n == 0 ? 1.0f : static_cast<float>(n)), 1.0f);

  const float total = static_cast<float>(n);
  s.idf_.resize(presences.size());
  s.debuts_.resize(presences.size() + 1);
  std::uint64_t debut = 0;
  for (std::size_t t = 0; t < presences.size(); ++t) {
    const float df = static_cast<float>(presences[t]);
    s.idf_[t] = std::log(((total - df) + 0.5f) / (df + 0.5f) + 1.0f);
    s.debuts_[t] = debut;
    debut += presences[t];
  }
  s.debuts_[presences.size()] = debut;

  s.occurrences_.resize(debut);
  std::vector<std::uint64_t> suivantes(s.debuts_.begin(), s.debuts_.end() - 1);
  for (std::size_t i = 0; i < n; ++i) {
    numeros_du_document(documents[i], false);
    const float normalisation = (1.0f - kB + kB * s.longueurs_[i] / s.longueur_moyenne_) * kK1;
    for (std::size_t k = 0; k < numeros.size();) {
      std::size_t fin = k;
      while (fin < numeros.size() && numeros[fin] == numeros[k]) ++fin;
      const float tf = static_cast<float>(fin - k);
      const float part = (kK1 + 1.0f) * (s.idf_[numeros[k]] * tf) / (normalisation + tf);
      s.occurrences_[suivantes[numeros[k]]++] = {static_cast<std::uint32_t>(i), part};
      k = fin;
    }
  }
  return s;
}

std::vector<float> scores_bm25(const StatistiquesBm25& s, std::string_view requete) {
  std::vector<float> scores(s.documents(), 0.0f);
  std::vector<std::uint32_t> vus;  // the query's distinct terms, in query order
  Decoupeur d(requete);
  std::string terme;
  while (d.suivant(terme)) {
    const auto place = s.numeros_.find(terme);
    if (place == s.numeros_.end() || std::find(vus.begin(), vus.end(), place->second) != vus.end()) continue;
    vus.push_back(place->second);
    const auto* o = s.occurrences_.data();
    for (std::uint64_t k = s.debuts_[place->second]; k < s.debuts_[place->second + 1]; ++k)
      scores[o[k].document] += o[k].part;
  }
  return scores;
}

}  // namespace tornivex::manuels
