/*
 * Checks how bytes become text and back: choosing the encoding, naming and normalising line
 * endings, and converting to and from Windows-1252. Fixed tables cover the edge cases, while the
 * line-ending detection is also compared with a simple count over many generated strings. The
 * conversion is checked as a round trip over all byte values.
 */
#include "fichiers/decodage.h"

#include <gtest/gtest.h>

namespace tornivex::fichiers {
namespace {

TEST(Decodage, Encodings) {
  // Text that is not strictly valid UTF-8 falls back to Windows-1252 as a whole: with an invalid
  // byte after it, even the mark is read as the letters "ï»¿". Overlong forms, surrogates, values
  // above U+10FFFF and cut sequences count as invalid. Bytes that Windows-1252 leaves unassigned,
  // such as 0x81, become the control character of the same number.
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
  // LF followed by CR is not a pair but two different breaks, so "a\n\rb" is mixed. So is
  // "a\r\r\n", a lone CR and then a pair.
  struct Case {
    std::string text;
    const char* kind;
  } cases[] = {
      {"", "aucune"},        {"G0", "aucune"},           {"a\r\nb\r\n", "CRLF"}, {"a\nb\n", "LF"},
      {"a\rb\r", "CR"},      {"a\r\nb\n", "mixte"},      {"a\r\r\n", "mixte"},   {"a\n\rb", "mixte"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(written_name(detecter_fin_ligne(c.text)), c.kind) << c.text;
    // The name must lead back to the same value, and the line below shows that names are matched
    // with their exact case.
    EXPECT_EQ(fin_ligne_de(c.kind), detecter_fin_ligne(c.text)) << c.text;
  }
  EXPECT_EQ(fin_ligne_de("crlf"), std::nullopt);
  EXPECT_EQ(normaliser_fins_ligne("a\r\nb\rc\r"), "a\nb\nc\n");
  // LF, CR LF, CR, CR: four breaks, the pair counting once.
  EXPECT_EQ(normaliser_fins_ligne("\n\r\n\r\r"), "\n\n\n\n");
}

// Every placement of CR and LF around the eight-byte words of the fast path
// agrees with a plain count.
TEST(Decodage, LineEndingsAtEveryOffset) {
  // A pair adds one to all three counts, so the text is pure CR LF when they are equal. "a\r\r\n"
  // gives 1 pair, 2 CR and 1 LF, hence "mixte".
  auto reference = [](const std::string& t) -> std::string {
    std::size_t pairs = 0, cr = 0, lf = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
      cr += t[i] == '\r';
      lf += t[i] == '\n';
      pairs += t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n';
    }
    if (pairs > 0) return pairs == cr && pairs == lf ? "CRLF" : "mixte";
    if (cr == 0 && lf == 0) return "aucune";
    if (lf == 0) return "CR";
    return cr == 0 ? "LF" : "mixte";
  };
  const char alphabet[] = {'a', '\r', '\n'};
  // A fixed seed makes the strings the same on each run, so a failure can be reproduced.
  unsigned graine = 12345;
  for (int n = 0; n < 20000; ++n) {
    std::string t;
    const std::size_t longueur = (graine = graine * 1103515245 + 12345) % 40;
    // The shift drops the low bits, which repeat with a short period in this kind of generator.
    for (std::size_t i = 0; i < longueur; ++i) t += alphabet[((graine = graine * 1103515245 + 12345) >> 16) % 3];
    ASSERT_EQ(written_name(detecter_fin_ligne(t)), reference(t)) << testing::PrintToString(t);
  }
  for (std::size_t i = 0; i < 24; ++i) {
    std::string t(24, 'x');
    // Moves the pair through each offset; at 7 the CR ends one eight-byte word and the LF starts
    // the next.
    t.insert(i, "\r\n");
    EXPECT_EQ(detecter_fin_ligne(t), FinLigne::Crlf) << i;
    EXPECT_EQ(normaliser_fins_ligne(t), std::string(i, 'x') + "\n" + std::string(24 - i, 'x'));
  }
}

TEST(Decodage, Windows1252EncodingInvertsTheDecoding) {
  std::string tous;
  for (int b = 0; b < 256; ++b) tous += static_cast<char>(b);
  std::string retour;
  // An empty result means that no character was refused; the bytes are returned through the second
  // argument.
  EXPECT_EQ(vers_windows1252(depuis_windows1252(tous), retour), std::nullopt);
  EXPECT_EQ(retour, tous);

  struct Cas {
    std::string texte;
    std::optional<std::size_t> refus;
  } cas[] = {
      {"\u20AC\u0081\u0178", std::nullopt},
      {"ab\u2192", 2},
      {"\u00E9\u03A9", 2},
      {"\u0080", 0},  // the byte 0x80 stands for the euro sign, not for U+0080
      {"\U0001F600", 0},
  };
  for (const auto& c : cas) {
    std::string octets;
    EXPECT_EQ(vers_windows1252(c.texte, octets), c.refus) << c.texte;
  }
}

}  // namespace
}  // namespace tornivex::fichiers
