/*
 * Checks how decouper_pages turns the pages of a manual into overlapping passages, and how a
 * passage is written as JSON and as text for embedding. The last two arguments are the window
 * length and the overlap, in characters: 1400 and 250 throughout. The helpers build pages without
 * repeats and turn passages back into positions, so the expected cuts can be read as plain ranges.
 */
#include "manuels/passages.h"

#include <gtest/gtest.h>

namespace tornivex::manuels {
namespace {

// "page:first-last" of each passage, in characters of the page's text.
std::string decrire(const std::vector<std::string>& pages, const std::vector<Passage>& passages) {
  // Positions are found by searching for the passage in its page, which needs text that does not
  // repeat. Page numbers start at 1, hence the "- 1".
  std::string sortie;
  for (const auto& p : passages) {
    const std::string& page = pages[p.page - 1];
    const auto debut = page.find(p.texte);
    sortie += std::to_string(p.page) + ":" + std::to_string(debut) + "-" +
              std::to_string(debut + p.texte.size() - 1) + " ";
  }
  return sortie;
}

// `n` characters, no blank and no line feed, different from one position to
// the next so a passage is found at one place only.
std::string texte_sans_blanc(std::size_t n) {
  static constexpr std::string_view kSigne = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::string t;
  // Since 7 and 62 share no factor, each run of 62 characters uses every sign once, and i / 62
  // shifts the next run by one. The sequence starts again after 62 * 62 = 3844 characters, beyond
  // the longest page used here.
  for (std::size_t i = 0; i < n; ++i) t += kSigne[(i * 7 + i / 62) % 62];
  return t;
}

// A full window ends 1400 characters after its start, and the next one starts 250 before that end:
// 0, 1150, 2300. A line feed in the second half of the window ends it sooner: at 1000, the next
// start is 750. At 699 it is ignored, at 700 it counts. Once a window reaches the end of the page
// no other follows, so 1400 characters give one passage, and under 40 characters give none.
TEST(Passages, Windows) {
  std::string avec_saut = texte_sans_blanc(3000);
  avec_saut[1000] = '\n';
  std::string saut_trop_tot = texte_sans_blanc(3000);
  saut_trop_tot[699] = '\n';
  std::string saut_a_la_moitie = texte_sans_blanc(3000);
  saut_a_la_moitie[700] = '\n';
  struct Cas {
    const char* nom;
    std::vector<std::string> pages;
    const char* attendu;
  } cas[] = {
      {"39 characters", {texte_sans_blanc(39)}, ""},
      {"40 characters", {texte_sans_blanc(40)}, "1:0-39 "},
      {"3000 without line feed", {texte_sans_blanc(3000)}, "1:0-1399 1:1150-2549 1:2300-2999 "},
      {"line feed at 1000", {avec_saut}, "1:0-999 1:750-2149 1:1900-2999 "},
      {"line feed below the half window", {saut_trop_tot}, "1:0-1399 1:1150-2549 1:2300-2999 "},
      {"line feed at the half window", {saut_a_la_moitie}, "1:0-699 1:450-1849 1:1600-2999 "},
      {"blank pages keep their numbers", {std::string(3000, ' '), "  \n\n  ", texte_sans_blanc(50)}, "3:0-49 "},
      {"exactly one window", {texte_sans_blanc(1400)}, "1:0-1399 "},
      {"one more than a window", {texte_sans_blanc(1401)}, "1:0-1399 1:1150-1400 "},
  };
  for (const auto& c : cas) EXPECT_EQ(decrire(c.pages, decouper_pages("m.pdf", c.pages, 1400, 250)), c.attendu) << c.nom;
}

// Blanks are removed at both ends, the wide Unicode space included, and the minimum of 40
// characters applies to what is left: 40 blanks give no passage.
TEST(Passages, TrimmedAndNamed) {
  const auto p = decouper_pages("Fanuc.pdf", {"   " + texte_sans_blanc(40) + " \n\t\u3000"}, 1400, 250);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0], (Passage{"Fanuc.pdf", 1, texte_sans_blanc(40)}));
  EXPECT_EQ(json::to_json(p[0]), R"({"manuel":"Fanuc.pdf","page":1,"texte":")" + texte_sans_blanc(40) + "\"}");
  EXPECT_TRUE(decouper_pages("m.pdf", {std::string(40, ' ')}, 1400, 250).empty());
}

TEST(Passages, CutByCharacters) {
  // 1500 two-byte characters: windows end on character boundaries.
  std::string page;
  for (int i = 0; i < 1500; ++i) page += "Ø";
  const auto p = decouper_pages("m.pdf", {page}, 1400, 250);
  ASSERT_EQ(p.size(), 2u);
  // 1400 characters of two bytes make 2800 bytes. The second passage runs from character 1150 to
  // the end, 350 characters or 700 bytes.
  EXPECT_EQ(p[0].texte.size(), 2800u);
  EXPECT_EQ(p[1].texte.size(), 2 * (1500u - 1150u));
}

// The text to embed starts with the manual's name and page on a line of their own, so they weigh
// in the vector too.
TEST(Passages, EmbeddedText) {
  EXPECT_EQ(texte_passage({{"Fanuc.pdf", 12, "G71 U2 R1"}}),
            std::vector<std::string>{"Fanuc.pdf \u2014 page 12\nG71 U2 R1"});
}

}  // namespace
}  // namespace tornivex::manuels
