#include "fichiers/decodage.h"

#include <gtest/gtest.h>

namespace tornivex::fichiers {
namespace {

TEST(Decodage, Encodings) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
    Encodage encodage;
  } cases[] = {
      {"empty", "", "", Encodage::Utf8},
      {"ascii", "G0 X10.\n", "G0 X10.\n", Encodage::Utf8},
      {"bom only", "\xEF\xBB\xBF", "", Encodage::Utf8Bom},
      {"bom and text", "\xEF\xBB\xBF\xC3\xA9", "é", Encodage::Utf8Bom},
      {"bom with invalid rest", "\xEF\xBB\xBF\xE9", "ï»¿é", Encodage::Windows1252},
      {"utf8", "\xC3\x98 12", "Ø 12", Encodage::Utf8},
      {"cp1252 euro and unassigned", "\x80\x81", "\u20AC\u0081", Encodage::Windows1252},
      {"cp1252 high", "\xE9\xFF\x9F", "éÿŸ", Encodage::Windows1252},
      {"overlong", "\xC0\xAF", "À¯", Encodage::Windows1252},
      {"surrogate", "\xED\xA0\x80", "í\u00A0\u20AC", Encodage::Windows1252},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "ô\u0090\u20AC\u20AC", Encodage::Windows1252},
      {"cut sequence", "abc\xE2\x82", "abcâ‚", Encodage::Windows1252},
      {"outside BMP", "\xF0\x9F\x98\x80", "\U0001F600", Encodage::Utf8},
  };
  for (const auto& c : cases) {
    auto d = decoder_texte(c.bytes);
    EXPECT_EQ(d.texte, c.text) << c.name;
    EXPECT_EQ(d.encodage, c.encodage) << c.name;
  }
}

TEST(Decodage, LineEndings) {
  struct Case {
    std::string text;
    const char* kind;
  } cases[] = {
      {"", "aucune"},        {"G0", "aucune"},           {"a\r\nb\r\n", "CRLF"}, {"a\nb\n", "LF"},
      {"a\rb\r", "CR"},      {"a\r\nb\n", "mixte"},      {"a\r\r\n", "mixte"},   {"a\n\rb", "mixte"},
  };
  for (const auto& c : cases) EXPECT_EQ(detecter_fin_ligne(c.text), c.kind) << c.text;
  EXPECT_EQ(normaliser_fins_ligne("a\r\nb\rc\r"), "a\nb\nc\n");
  EXPECT_EQ(normaliser_fins_ligne("\n\r\n\r\r"), "\n\n\n\n");
}

}  // namespace
}  // namespace tornivex::fichiers
