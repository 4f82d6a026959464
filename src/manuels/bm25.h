#pragma once

// Okapi BM25 over the terms of a list of documents, in 32-bit floats
// (k1 = 1.4, b = 0.75).

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tornivex::manuels {

// The statistics of a list of documents, built once per search cache. Each
// term keeps the list of documents holding it with the term's share of the
// document's score already computed, so a question only adds up the shares
// of its own terms.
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

  struct Occurrence {
    std::uint32_t document;
    float part;  // (k1 + 1) × (idf × tf) / ((1 − b + b × len / avg) × k1 + tf)
  };
  std::unordered_map<std::string, std::uint32_t> numeros_;  // term -> number
  std::vector<float> idf_;                                   // by term number
  std::vector<std::uint64_t> debuts_;                        // by term number, into occurrences_
  std::vector<Occurrence> occurrences_;                      // grouped by term, documents ascending
  std::vector<float> longueurs_;
  float longueur_moyenne_ = 1.0f;
};

// The statistics of `documents`, in document order.
StatistiquesBm25 statistiques_bm25(const std::vector<std::string_view>& documents);

// One score per document: the sum over the distinct terms of `requete` that
// the document holds of their BM25 shares; 0 when it holds none.
std::vector<float> scores_bm25(const StatistiquesBm25& s, std::string_view requete);

}  // namespace tornivex::manuels
