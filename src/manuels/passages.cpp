/*
 * Cuts page texts into overlapping passages and prepares the text to embed for each. Cutting works
 * on character positions, turned into byte offsets through a table rebuilt for each page, so a
 * window never splits a multi-byte character.
 */
#include "manuels/passages.h"

#include <algorithm>

#include "core/utf8.h"

namespace tornivex::manuels {

void write_json(json::Writer& w, const Passage& p) {
  w.begin_object();
  w.field("manuel", p.manuel);
  w.field("page", p.page);
  w.field("texte", p.texte);
  w.end_object();
}

std::vector<Passage> decouper_pages(const std::string& manuel, const std::vector<std::string>& pages,
                                    std::size_t fenetre, std::size_t recouvrement) {
  std::vector<Passage> passages;
  std::vector<std::size_t> debuts;  // byte offset of each character, and the end
  std::uint64_t numero = 0;
  for (const std::string& texte : pages) {
    ++numero;
    debuts.clear();
    for (std::size_t i = 0; i < texte.size();) {
      debuts.push_back(i);
      utf8::lire_point(texte, i);
    }
    const std::size_t longueur = debuts.size();
    // The extra entry makes `debuts[e]` valid when a window ends at the end of the page.
    debuts.push_back(texte.size());
    // The number has already advanced, so a skipped page still counts and later passages keep
    // their true page.
    if (longueur < 40) continue;

    std::size_t s = 0;
    for (;;) {
      std::size_t e = std::min(longueur, s + fenetre);
      if (s + fenetre < longueur) {
        // With `s` = 0 and a window of 1400, positions 1399 down to 700 are tried.
        for (std::size_t p = e; p-- > s + fenetre / 2;) {
          if (texte[debuts[p]] == '\n') {
            e = p;
            break;
          }
        }
      }
      const auto morceau = utf8::trim(std::string_view(texte).substr(debuts[s], debuts[e] - debuts[s]));
      if (!morceau.empty()) passages.push_back({manuel, numero, std::string(morceau)});
      if (e >= longueur) break;
      // A window ended at 1000 with an overlap of 250 is followed by one starting at 750. `s + 1`
      // guarantees progress when the overlap is as long as the window.
      s = std::max(s + 1, e > recouvrement ? e - recouvrement : 0);
    }
  }
  return passages;
}

std::vector<std::string> texte_passage(const std::vector<Passage>& passages) {
  std::vector<std::string> textes;
  textes.reserve(passages.size());
  for (const auto& p : passages)
    textes.push_back(p.manuel + " \u2014 page " + std::to_string(p.page) + "\n" + p.texte);
  return textes;
}

}  // namespace tornivex::manuels
