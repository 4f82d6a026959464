/*
 * Splits a text into lower-cased words and numbers, one per call, with the position kept between
 * calls. Each call skips characters that start no term, then reads a number or a word to its end.
 * "M8x1.25" gives "m8", "x1" and "25": digits after letters join the word, and a decimal part is
 * read only in a term that starts with a digit.
 */
#include "manuels/termes.h"

#include <unicode/uchar.h>

#include <optional>

#include "core/ascii.h"
#include "core/utf8.h"

namespace tornivex::manuels {

namespace {

bool est_chiffre(char c) { return c >= '0' && c <= '9'; }

// Whether the character at `i` is a letter (Alphabetic, "$" or "_"), `i`
// moved past it; ASCII without decoding.
bool lettre_en(std::string_view t, std::size_t& i) {
  const auto c = static_cast<unsigned char>(t[i]);
  if (c < 0x80) {
    ++i;
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '$' || c == '_';
  }
  return u_hasBinaryProperty(static_cast<UChar32>(utf8::lire_point(t, i)), UCHAR_ALPHABETIC);
}

}  // namespace

bool Decoupeur::suivant(std::string& terme) {
  const std::string_view t = texte_;
  while (i_ < t.size()) {
    const std::size_t debut = i_;
    if (est_chiffre(t[i_])) {
      while (i_ < t.size() && est_chiffre(t[i_])) ++i_;
      // A separator counts only with a digit after it, and only once: "12.5.3" gives "12.5" then
      // "3", and "12." gives "12".
      if (i_ + 1 < t.size() && (t[i_] == '.' || t[i_] == ',') && est_chiffre(t[i_ + 1])) {
        i_ += 1;
        while (i_ < t.size() && est_chiffre(t[i_])) ++i_;
      }
      terme.assign(t.substr(debut, i_ - debut));
      return true;
    }
    // A trial position: `i_` must stay on the character until it is known to be a letter.
    std::size_t apres = i_;
    if (!lettre_en(t, apres)) {
      i_ = apres;
      continue;
    }
    // The run of letters, then the digits that follow it.
    bool ascii = true;
    for (;;) {
      // Must run before `i_` moves on, as it looks at the first byte of the letter just accepted.
      ascii = ascii && static_cast<unsigned char>(t[i_]) < 0x80;
      i_ = apres;
      if (i_ >= t.size()) break;
      if (!lettre_en(t, apres)) break;
    }
    while (i_ < t.size() && est_chiffre(t[i_])) ++i_;
    const std::string_view brut = t.substr(debut, i_ - debut);
    if (ascii) {
      terme.assign(brut);
      ascii::make_lower(terme);
    } else {
      terme = utf8::minuscules(brut);
    }
    return true;
  }
  return false;
}

std::vector<std::string> decouper_termes(std::string_view texte) {
  std::vector<std::string> termes;
  Decoupeur d(texte);
  std::string terme;
  while (d.suivant(terme)) termes.push_back(terme);
  return termes;
}

}  // namespace tornivex::manuels
