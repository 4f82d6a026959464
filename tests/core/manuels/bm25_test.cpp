/*
 * Checks how text is cut into search terms and how documents are scored against a query with BM25.
 * The statistics hold the documents' lengths, their mean and the idf of terms; scoring uses them
 * to give one score per document, in the documents' order. Scores are worked out again here in
 * float to allow exact comparison, with decimal values beside them as a second check.
 */
#include "manuels/bm25.h"

#include <cmath>

#include <gtest/gtest.h>

#include "manuels/termes.h"

namespace tornivex::manuels {
namespace {

// Puts one space between terms so that a case fits in one string: "1.5 3" stands for the terms
// "1.5" and "3".
std::string joindre(const std::vector<std::string>& termes) {
  std::string s;
  for (const auto& t : termes) s += (s.empty() ? "" : " ") + t;
  return s;
}

TEST(Termes, Cutting) {
  // A point or comma joins digits only in a number that stands alone, and only once: "1.5.3" gives
  // "1.5" and "3", but "X10.5" gives "x10" and "5". A letter after digits starts a new term; "$"
  // and "_" belong to words.
  struct Cas {
    const char* texte;
    const char* termes;
  } cas[] = {
      {"G96", "g96"},
      {"CYCLE95", "cycle95"},
      {"R_PARAM2", "r_param2"},
      {"$AA_IW[X]", "$aa_iw x"},
      {"LIMS=3000", "lims 3000"},
      {"abc12def", "abc12 def"},
      {"12,5", "12,5"},
      {"1.5.3", "1.5 3"},
      {"X10.5", "x10 5"},
      {"-0.5", "0.5"},
      {".5 5.", "5 5"},
      {"0,75 0.75", "0,75 0.75"},
      {"G1 G01 g96", "g1 g01 g96"},
      {"Vitesse de broche", "vitesse de broche"},
      {"ÉCART", "écart"},
      {"Ø12", "ø12"},
      {"ΣΑΣ", "σας"},  // final sigma
      {"İ", "i\u0307"},  // full lower-casing: two characters
      {"N10G01X1٣", "n10 g01 x1"},  // only ASCII digits are digits
      {"x²", "x"},
      {"日本語2", "日本語2"},
      {"...;;", ""},
      {"", ""},
  };
  for (const auto& c : cas) EXPECT_EQ(joindre(decouper_termes(c.texte)), c.termes) << c.texte;
}

// The share of one term, written out as the formula reads.
float part(float idf, float tf, float longueur, float moyenne) {
  const float k1 = 1.4f, b = 0.75f;
  // With idf 0.98083, tf 2, length 4 and mean 11/3, the length factor is 0.25 + 0.75 * 4 / 3.6667
  // = 1.0682, so the share is 2.4 * 1.96166 / (1.4955 + 2) = 1.34689.
  return (k1 + 1.0f) * (idf * tf) / ((1.0f - b + b * longueur / moyenne) * k1 + tf);
}

TEST(Bm25, HandComputedScores) {
  const auto s = statistiques_bm25({"G71 U2 R1 G71", "G70 P10 Q20", "Vitesse de broche G96"});
  const float moyenne = (4.0f + 3.0f + 4.0f) / 3.0f;
  // One document of three holds the term: ln(2.5 / 1.5 + 1) = 0.98083. The same value serves
  // "broche" and "g70".
  const float idf1 = std::log(((3.0f - 1.0f) + 0.5f) / (1.0f + 0.5f) + 1.0f);
  EXPECT_EQ(s.longueur_moyenne(), moyenne);
  EXPECT_EQ(s.idf("g71"), idf1);
  EXPECT_NEAR(idf1, 0.9808293, 1e-6);

  // "g71" is asked twice but counts once, and "inconnu", found in no document, adds nothing.
  const auto scores = scores_bm25(s, "G71 g71 broche inconnu");
  ASSERT_EQ(scores.size(), 3u);
  EXPECT_EQ(scores[0], part(idf1, 2.0f, 4.0f, moyenne));
  EXPECT_NEAR(scores[0], 1.3468865, 1e-6);
  EXPECT_EQ(scores[1], 0.0f);
  EXPECT_NEAR(scores[2], 0.9433112, 1e-6);
  EXPECT_NEAR(scores_bm25(s, "G70")[1], 1.0655923, 1e-6);
  // A repeated query term counts once.
  EXPECT_EQ(scores_bm25(s, "broche broche")[2], scores_bm25(s, "broche")[2]);
}

TEST(Bm25, EdgeCases) {
  const auto vide = statistiques_bm25({});
  // With no documents the mean is 1, not 0 / 0, so it can still serve as a divisor.
  EXPECT_EQ(vide.longueur_moyenne(), 1.0f);
  EXPECT_TRUE(scores_bm25(vide, "g71").empty());

  std::vector<std::string> textes(10, "commun");
  std::vector<std::string_view> vues(textes.begin(), textes.end());
  // Even a term found in all ten documents keeps a small positive idf, thanks to the 1 added
  // inside the logarithm.
  EXPECT_EQ(statistiques_bm25(vues).idf("commun"), std::log(0.5f / 10.5f + 1.0f));
  EXPECT_NEAR(statistiques_bm25(vues).idf("commun"), 0.0465200, 1e-6);

  const auto s = statistiques_bm25({"g71 a b c d e", "g71 a", "", "..."});
  EXPECT_EQ(s.longueur(2), 0.0f);
  // Documents without terms count in the mean: (6 + 2 + 0 + 0) / 4 = 2.
  EXPECT_EQ(s.longueur_moyenne(), 2.0f);
  EXPECT_EQ(scores_bm25(s, "!?"), (std::vector<float>{0, 0, 0, 0}));
  const auto g71 = scores_bm25(s, "g71");
  EXPECT_GT(g71[1], g71[0]);  // equal counts: the shorter document first
  EXPECT_EQ(g71[2], 0.0f);

  // A mean below 1 is raised to 1.
  EXPECT_EQ(statistiques_bm25({"a", "", ""}).longueur_moyenne(), 1.0f);
}

}  // namespace
}  // namespace tornivex::manuels
