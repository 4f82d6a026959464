/*
 * Ranks documents against a query with BM25. statistiques_bm25 cuts the texts into terms, numbers
 * them through DictionnaireTermes and packs each term's document gaps and counts into one byte
 * block. scores_bm25 then decodes only the lists of the query's terms. Both sides must keep the
 * same coding: gaps start from document 0, and the low bit says whether a count follows.
 */
#include "manuels/bm25.h"

#include <algorithm>
#include <cmath>

#include "core/hachage.h"
#include "manuels/termes.h"

namespace tornivex::manuels {

namespace {

constexpr float kK1 = 1.4f;
constexpr float kB = 0.75f;

// Must agree with ecrire_varint byte for byte, since the lists are sized from it: 300 takes two
// bytes.
std::size_t longueur_varint(std::uint64_t v) {
  std::size_t n = 1;
  while (v >= 0x80) {
    v >>= 7;
    ++n;
  }
  return n;
}

void ecrire_varint(std::uint8_t*& p, std::uint64_t v) {
  while (v >= 0x80) {
    *p++ = static_cast<std::uint8_t>(v | 0x80);
    v >>= 7;
  }
  *p++ = static_cast<std::uint8_t>(v);
}

// The low seven bits come first: bytes AC 02 give 44 + (2 << 7) = 300. There is no end check, so
// `p` must stand at the start of a number written by ecrire_varint.
std::uint64_t lire_varint(const std::uint8_t*& p) {
  std::uint64_t v = 0;
  for (int decalage = 0;; decalage += 7) {
    const std::uint8_t octet = *p++;
    v |= static_cast<std::uint64_t>(octet & 0x7F) << decalage;
    if (octet < 0x80) return v;
  }
}

}  // namespace

// Linear probing: gives the slot of the term, or the free slot where it would go. The mask needs a
// power-of-two size, and the loop ends because ajouter keeps at least half of the slots free.
// `cases_` must not be empty.
std::size_t DictionnaireTermes::place(std::string_view terme, std::uint64_t hachage) const {
  const std::size_t masque = cases_.size() - 1;
  const std::uint64_t marque = hachage >> 32;
  for (std::size_t i = hachage & masque;; i = (i + 1) & masque) {
    const std::uint64_t c = cases_[i];
    if (c == 0) return i;
    if ((c >> 32) == marque && this->terme(static_cast<std::uint32_t>(c) - 1) == terme) return i;
  }
}

std::uint32_t DictionnaireTermes::trouver(std::string_view terme) const {
  if (cases_.empty()) return kAbsent;
  const std::uint64_t c = cases_[place(terme, fnv1a(terme))];
  return c == 0 ? kAbsent : static_cast<std::uint32_t>(c) - 1;
}

std::uint32_t DictionnaireTermes::ajouter(std::string_view terme) {
  // Grows before probing, as agrandir moves the slots and would make `i` stale. With 64 slots the
  // 33rd term triggers it: (32 + 1) * 2 = 66.
  if ((taille() + 1) * 2 > cases_.size()) agrandir();
  const std::uint64_t hachage = fnv1a(terme);
  const std::size_t i = place(terme, hachage);
  if (cases_[i] != 0) return static_cast<std::uint32_t>(cases_[i]) - 1;
  const auto numero = static_cast<std::uint32_t>(taille());
  octets_.append(terme);
  debuts_.push_back(octets_.size());
  cases_[i] = ((hachage >> 32) << 32) | (numero + 1);
  return numero;
}

void DictionnaireTermes::agrandir() {
  std::vector<std::uint64_t> anciennes(std::max<std::size_t>(64, cases_.size() * 2), 0);
  anciennes.swap(cases_);
  const std::size_t masque = cases_.size() - 1;
  for (std::uint64_t c : anciennes) {
    if (c == 0) continue;
    // A slot keeps only the upper half of the hash while its position comes from the low bits, so
    // the term is hashed again. The terms are distinct, so the first free slot will do without
    // comparing.
    std::size_t i = fnv1a(terme(static_cast<std::uint32_t>(c) - 1)) & masque;
    while (cases_[i] != 0) i = (i + 1) & masque;
    cases_[i] = c;
  }
}

std::size_t DictionnaireTermes::octets() const {
  return octets_.capacity() + debuts_.capacity() * 8 + cases_.capacity() * 8;
}

float StatistiquesBm25::idf(std::string_view terme) const {
  const auto t = termes_.trouver(terme);
  return t == DictionnaireTermes::kAbsent ? 0.0f : idf_[t];
}

std::size_t StatistiquesBm25::octets() const {
  return termes_.octets() + idf_.capacity() * sizeof(float) + listes_.capacity() * 8 + occurrences_.capacity() +
         (longueurs_.capacity() + normalisations_.capacity()) * sizeof(float);
}

// Two passes over the texts: the first numbers the terms, counts the
// documents holding each and the bytes of its list; the second writes every
// list into its final place. The texts are cut twice rather than keeping
// every document's term counts in between.
StatistiquesBm25 statistiques_bm25(const std::vector<std::string_view>& documents) {
  StatistiquesBm25 s;
  const std::size_t n = documents.size();
  s.longueurs_.resize(n);
  std::vector<std::uint32_t> presences;   // by term: documents holding it
  std::vector<std::uint32_t> precedents;  // by term: the last document holding it
  std::vector<std::uint32_t> numeros;     // the current document's terms, sorted
  std::string terme;

  // Calls `f(term, count)` for each distinct term of document `i`.
  auto pour_chaque_terme = [&](std::size_t i, bool ajouter, auto&& f) {
    numeros.clear();
    Decoupeur d(documents[i]);
    while (d.suivant(terme)) {
      std::uint32_t t;
      if (ajouter) {
        t = s.termes_.ajouter(terme);
        if (t == presences.size()) {
          presences.push_back(0);
          precedents.push_back(0);
        }
      } else {
        t = s.termes_.trouver(terme);
      }
      numeros.push_back(t);
    }
    // Sorting brings equal numbers together: 4 2 4 becomes 2 4 4, which calls f(2, 1) and f(4, 2).
    std::sort(numeros.begin(), numeros.end());
    for (std::size_t k = 0; k < numeros.size();) {
      std::size_t fin = k;
      while (fin < numeros.size() && numeros[fin] == numeros[k]) ++fin;
      f(numeros[k], static_cast<std::uint32_t>(fin - k));
      k = fin;
    }
  };
  // Documents are visited in ascending order, so the gap cannot wrap; callers update precedents[t]
  // only afterwards. A term held once by document 0 and five times by document 3 gives 0, then 7
  // and the count 5 - 2: bytes 00 07 03.
  auto code = [&](std::uint32_t t, std::uint32_t i, std::uint32_t tf) {
    return (static_cast<std::uint64_t>(i - precedents[t]) << 1) | (tf > 1 ? 1u : 0u);
  };

  std::vector<std::uint64_t> tailles;  // by term: bytes of its list
  for (std::size_t i = 0; i < n; ++i) {
    const auto doc = static_cast<std::uint32_t>(i);
    pour_chaque_terme(i, true, [&](std::uint32_t t, std::uint32_t tf) {
      if (t >= tailles.size()) tailles.resize(t + 1, 0);
      ++presences[t];
      tailles[t] += longueur_varint(code(t, doc, tf)) + (tf > 1 ? longueur_varint(tf - 2) : 0);
      precedents[t] = doc;
    });
    s.longueurs_[i] = static_cast<float>(numeros.size());
  }

  float somme = 0.0f;
  for (float l : s.longueurs_) somme += l;
  // The floor of 1 keeps the division below defined when there are no documents or none has a
  // term.
  s.longueur_moyenne_ = std::max(somme / (n == 0 ? 1.0f : static_cast<float>(n)), 1.0f);
  s.normalisations_.resize(n);
  // A document of average length gets 1.4, one twice as long (0.25 + 1.5) * 1.4 = 2.45, so it
  // needs more occurrences for the same score.
  for (std::size_t i = 0; i < n; ++i)
    s.normalisations_[i] = (1.0f - kB + kB * s.longueurs_[i] / s.longueur_moyenne_) * kK1;

  const float total = static_cast<float>(n);
  const std::size_t termes = presences.size();
  s.idf_.resize(termes);
  s.listes_.resize(termes + 1);
  std::uint64_t debut = 0;
  for (std::size_t t = 0; t < termes; ++t) {
    const float df = static_cast<float>(presences[t]);
    // The added 1 keeps the logarithm above zero even for a term found everywhere: 10 documents of
    // 10 give ln(0.5 / 10.5 + 1), about 0.05, and 1 of 10 gives about 1.99.
    s.idf_[t] = std::log(((total - df) + 0.5f) / (df + 0.5f) + 1.0f);
    s.listes_[t] = debut;
    debut += tailles[t];
  }
  s.listes_[termes] = debut;
  tailles = {};
  presences = {};

  s.occurrences_.resize(debut);
  std::vector<std::uint64_t> curseurs(s.listes_.begin(), s.listes_.end() - 1);
  // The gaps must come out as in the first pass: with the old values left in, the codes would no
  // longer fit the sizes measured and would run into the next lists.
  std::fill(precedents.begin(), precedents.end(), 0);
  for (std::size_t i = 0; i < n; ++i) {
    const auto doc = static_cast<std::uint32_t>(i);
    pour_chaque_terme(i, false, [&](std::uint32_t t, std::uint32_t tf) {
      std::uint8_t* p = s.occurrences_.data() + curseurs[t];
      ecrire_varint(p, code(t, doc, tf));
      if (tf > 1) ecrire_varint(p, tf - 2);
      curseurs[t] = static_cast<std::uint64_t>(p - s.occurrences_.data());
      precedents[t] = doc;
    });
  }
  return s;
}

std::vector<float> scores_bm25(const StatistiquesBm25& s, std::string_view requete) {
  std::vector<float> scores(s.documents(), 0.0f);
  std::vector<std::uint32_t> vus;  // the query's distinct terms, in query order
  Decoupeur d(requete);
  std::string terme;
  while (d.suivant(terme)) {
    const auto t = s.termes_.trouver(terme);
    if (t == DictionnaireTermes::kAbsent || std::find(vus.begin(), vus.end(), t) != vus.end()) continue;
    vus.push_back(t);
    const float idf = s.idf_[t];
    const std::uint8_t* p = s.occurrences_.data() + s.listes_[t];
    const std::uint8_t* fin = s.occurrences_.data() + s.listes_[t + 1];
    std::uint64_t doc = 0;
    while (p < fin) {
      const std::uint64_t code = lire_varint(p);
      doc += code >> 1;
      const float tf = (code & 1) ? static_cast<float>(lire_varint(p) + 2) : 1.0f;
      // At average length a count of 1 gives 2.4 / 2.4 = 1 times idf and a count of 3 gives 7.2 /
      // 4.4, about 1.64: repeats add less and less.
      scores[doc] += (kK1 + 1.0f) * (idf * tf) / (s.normalisations_[doc] + tf);
    }
  }
  return scores;
}

}  // namespace tornivex::manuels
