/*
 * Feeds codes and dialects to get_doc and compares the entries it returns with fixed French texts.
 * Lookup turns each result into one string through summary, so hits and misses share a single
 * table and a single comparison. TextsAndJson then reads fields that summary leaves out and checks
 * the serialized form. The same code can give different entries with and without a dialect, so
 * every call passes the dialect explicitly.
 */
#include "parser/documentation.h"

#include <gtest/gtest.h>

namespace tornivex::parser {
namespace {

// "CODE title | name! name" with "!" after a required parameter, or "null".
std::string summary(const std::optional<DocEntry>& e) {
  if (!e) return "null";
  std::string out = e->code + " " + e->title + " |";
  // Each name brings its own leading space, so an entry without parameters ends right after the
  // bar, as in the M30 row. A required F adds " F!".
  for (const DocParam& p : e->parameters) out += " " + p.name + (p.required ? "!" : "");
  return out;
}

TEST(Documentation, Lookup) {
  struct Case {
    const char* code;
    // Absent, empty and "iso" are separate inputs that give the same G1 entry. Under "fanuc"
    // leading zeros do not matter, so G0 and G000 both find G00, while G01 without a dialect finds
    // nothing. " FANUC " works with its blanks and capitals, but the code " G1" with a leading
    // blank is a miss.
    std::optional<std::string> dialect;
    const char* expected;
  } cases[] = {
      {"g1", std::nullopt, "G1 Interpolation linéaire | X Y Z F!"},
      {"G01", std::nullopt, "null"},
      {"cycle81", "siemens840d", "CYCLE81 Perçage simple | RTP! RFP! SDIS DP DPR"},
      {"CYCLE86", "siemens840d", "null"},
      {"SLOT1", "siemens840d", "null"},
      {"G0", " FANUC ", "G00 Positionnement rapide | X Z U W"},
      {"g0", "fanuc", "G00 Positionnement rapide | X Z U W"},
      {"G000", "fanuc", "G00 Positionnement rapide | X Z U W"},
      {"G4", "fanuc", "G04 Temporisation | X P"},
      {"M030", "fanuc", "M30 Fin de programme et retour au début |"},
      {"M6", "fanuc", "null"},
      {"G55", "fanuc", "null"},
      {"G71.1", "fanuc", "null"},
      {"CYCLE81", "fanuc", "null"},
      {"", "fanuc", "null"},
      {"G71", "fanuc", "G71 Cycle d'ébauche en chariotage | U R P! Q! W F"},
      // Feed codes: G98 / G99 under system A, G94 / G95 under B and C.
      {"G94", "fanuc", "G94 Cycle de dressage simple (système A) · avance par minute (B, C) |"},
      {"G98", "fanuc", "G98 Avance par minute (système A) |"},
      {"G99", "fanuc", "G99 Avance par tour (système A) |"},
      {"G1", "", "G1 Interpolation linéaire | X Y Z F!"},
      {"G1", "iso", "G1 Interpolation linéaire | X Y Z F!"},
      {"M6", std::nullopt, "M6 Changement d'outil | T!"},
      {" G1", std::nullopt, "null"},
      {"", std::nullopt, "null"},
      {"POCKET3", "siemens", "POCKET3 Fraisage de poche rectangulaire | RTP! RFP! DP! LENG! WID! CRAD MID! FFD! FFP1!"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(summary(get_doc(c.code, c.dialect)), c.expected) << c.code << " " << c.dialect.value_or("-");
}

TEST(Documentation, TextsAndJson) {
  EXPECT_EQ(get_doc("M6", std::nullopt)->syntax, "T_ M6");
  EXPECT_EQ(get_doc("G98", "fanuc")->description, "L'avance F est en mm/min. En système B ou C, c'est G94.");
  // Just the ending is compared, so the text before it may change without touching this test.
  EXPECT_TRUE(get_doc("G94", "fanuc")->description.ends_with("En système B ou C : avance en mm/min."));
  const auto g41 = get_doc("G41", "fanuc");
  // Stops the test on a miss, before the lines below dereference the entry.
  ASSERT_TRUE(g41);
  EXPECT_TRUE(g41->description.ends_with("Le tracé d'Tornivex suit le contour programmé."));
  EXPECT_TRUE(g41->parameters.empty());
  // The comparison is by exact text, so key order counts and an empty parameter list must appear
  // as [] and not be left out.
  EXPECT_EQ(json::to_json(get_doc("G90", std::nullopt)),
            R"({"code":"G90","title":"Cotation absolue","syntax":"G90","description":)"
            R"("Les coordonnées sont interprétées en absolu par rapport à l'origine pièce active.","parameters":[]})");
  EXPECT_EQ(json::to_json(get_doc("g4", std::nullopt)),
            R"({"code":"G4","title":"Temporisation","syntax":"G4 F_ / G4 S_","description":)"
            R"("Arrêt temporaire du déplacement. F=durée en secondes, S=durée en tours broche.","parameters":[)"
            R"({"name":"F","description":"Durée en secondes","required":false},)"
            R"({"name":"S","description":"Durée en tours broche","required":false}]})");
}

}  // namespace
}  // namespace tornivex::parser
