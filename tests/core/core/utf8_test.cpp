// The one UTF-8 decoder (code points, and what an ill-formed sequence
// gives) and the Unicode lower-casing.

#include "core/utf8.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tornivex::utf8 {
namespace {

TEST(Utf8, Decoder) {
  struct Case {
    std::string_view octets;
    char32_t point;
    std::uint32_t longueur;
    bool valide;
  } cases[] = {
      {"A", U'A', 1, true},
      {"\xC3\xA9", U'é', 2, true},
      {"\xE2\x82\xAC", U'€', 3, true},
      {"\xF0\x9F\x94\xA7", U'\U0001F527', 4, true},
      {"\xEF\xBF\xBD", 0xFFFD, 3, true},
      {"\x80", 0xFFFD, 1, false},          // a lone continuation byte
      {"\xC0\xAF", 0xFFFD, 1, false},      // overlong lead
      {"\xE0\x80\x80", 0xFFFD, 1, false},  // overlong
      {"\xED\xA0\x80", 0xFFFD, 1, false},  // surrogate
      {"\xF4\x90\x80\x80", 0xFFFD, 1, false},  // above U+10FFFF
      {"\xE2\x82", 0xFFFD, 2, false},      // cut at the end: the valid prefix
      {"\xF0\x9F\x94" "A", 0xFFFD, 3, false},
      {"\xC3" "A", 0xFFFD, 1, false},
  };
  for (const auto& c : cases) {
    const Caractere d = decoder(c.octets.data(), c.octets.data() + c.octets.size());
    EXPECT_EQ(d.point, c.point) << c.octets;
    EXPECT_EQ(d.longueur, c.longueur) << c.octets;
    EXPECT_EQ(d.valide, c.valide) << c.octets;
  }
  // One U+FFFD per maximal ill-formed part; a U+FFFD already there is kept.
  EXPECT_EQ(remplacer_invalides("a\xE2\x82" "b\xEF\xBF\xBD\xFF"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Minuscules, FullUnicodeMapping) {
  EXPECT_EQ(minuscules("O1000.MPF"), "o1000.mpf");
  EXPECT_EQ(minuscules("ÉTÉ"), "été");
  EXPECT_EQ(minuscules("\u0130"), "i\u0307");  // the mapping may lengthen the text
  EXPECT_EQ(minuscules("ΟΔΟΣ"), "οδος");      // final sigma
}

TEST(Minuscules, LatinOne) {
  EXPECT_EQ(minuscules("Tour.PDF"), "tour.pdf");
  EXPECT_EQ(minuscules("Éclair ŒUVRE.pdf"), "éclair œuvre.pdf");
}

}  // namespace
}  // namespace tornivex::utf8
