#pragma once

// Okapi BM25 over the terms of a list of documents, in 32-bit floats
// (k1 = 1.4, b = 0.75).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tornivex::manuels {

// The distinct terms of a list of documents, numbered from 0 in order of
// first appearance (open addressing over one block of term bytes).
class DictionnaireTermes {
 public:
  // The number of `terme`, or kAbsent.
  std::uint32_t trouver(std::string_view terme) const;
  // The number of `terme`, given the next number when it is new.
  std::uint32_t ajouter(std::string_view terme);
  std::size_t taille() const { return debuts_.size() - 1; }
  std::size_t octets() const;

  static constexpr std::uint32_t kAbsent = UINT32_MAX;

 private:
  std::size_t place(std::string_view terme, std::uint64_t hachage) const;
  void agrandir();
  std::string_view terme(std::uint32_t numero) const {
    return std::string_view(octets_).substr(debuts_[numero], debuts_[numero + 1] - debuts_[numero]);
  }

  std::string octets_;                    // every term, one after the other
  std::vector<std::uint64_t> debuts_{0};  // by number: start in octets_, and the end
  // High half: the upper 32 bits of the term's hash, so most probes need
  // no look at the term itself; low half: number + 1, 0 for a free slot.
  std::vector<std::uint64_t> cases_;
};

// The statistics of a list of documents, built once per search cache. Each
// term keeps the documents that hold it with its count there, compactly
// coded, so a question reads only the lists of its own terms.
class StatistiquesBm25 {
 public:
  // The number of documents.
  std::size_t documents() const { return longueurs_.size(); }
  // The number of terms of document `i`.
  float longueur(std::size_t i) const { return longueurs_[i]; }
  // The average document length, never below 1.
  float longueur_moyenne() const { return longueur_moyenne_; }
  // The inverse document frequency of `terme`; 0 when no document holds it.
  float idf(std::string_view terme) const;
  // Bytes held, for measurements.
  std::size_t octets() const;

 private:
  friend StatistiquesBm25 statistiques_bm25(const std::vector<std::string_view>& documents);
  friend std::vector<float> scores_bm25(const StatistiquesBm25& s, std::string_view requete);

  DictionnaireTermes termes_;
  std::vector<float> idf_;                 // by term number
  std::vector<std::uint64_t> listes_;      // by term number: start in occurrences_, and the end
  // Per term, per document holding it in ascending order: the gap from the
  // previous document times 2, plus 1 when the count is above 1, as a
  // variable-length integer; then the count minus 2 when it is above 1.
  std::vector<std::uint8_t> occurrences_;
  std::vector<float> longueurs_;
  std::vector<float> normalisations_;      // (1 − b + b × longueur / moyenne) × k1
  float longueur_moyenne_ = 1.0f;
};

// The statistics of `documents`, in document order.
StatistiquesBm25 statistiques_bm25(const std::vector<std::string_view>& documents);

// One score per document: the sum over the distinct terms of `requete` that
// the document holds of (k1 + 1) × (idf × tf) / ((1 − b + b × len / avg) × k1
// + tf); 0 when it holds none.
std::vector<float> scores_bm25(const StatistiquesBm25& s, std::string_view requete);

}  // namespace tornivex::manuels
