#include "manuels/termes.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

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

// Latin-1 text (French included) lower-cased without ICU: there the full
// mapping is the simple one, A-Z and À-Þ but × one step of 0x20. Nothing when
// `texte` holds a character beyond U+00FF.
std::optional<std::string> minuscules_latin1(std::string_view texte) {
  std::string sortie;
  sortie.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size();) {
    char32_t c = utf8::lire_point(texte, i);
    if (c > 0xFF) return std::nullopt;
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c += 0x20;
    utf8::ajouter_point(sortie, c);
  }
  return sortie;
}

}  // namespace

std::string minuscules(std::string_view texte) {
  if (auto latin1 = minuscules_latin1(texte)) return std::move(*latin1);
  // UTF-8 -> UTF-16, lower-cased with the root locale's full mapping
  // (final sigma included), back to UTF-8.
  const std::string valide = utf8::remplacer_invalides(texte);
  std::u16string source(valide.size(), u'\0');
  int32_t longueur = 0;
  UErrorCode etat = U_ZERO_ERROR;
  u_strFromUTF8(reinterpret_cast<UChar*>(source.data()), static_cast<int32_t>(source.size()), &longueur,
                valide.data(), static_cast<int32_t>(valide.size()), &etat);
  source.resize(static_cast<std::size_t>(longueur));
  std::u16string cible(source.size() * 3 + 4, u'\0');
  etat = U_ZERO_ERROR;
  longueur = u_strToLower(reinterpret_cast<UChar*>(cible.data()), static_cast<int32_t>(cible.size()),
                          reinterpret_cast<const UChar*>(source.data()), static_cast<int32_t>(source.size()), "",
                          &etat);
  cible.resize(static_cast<std::size_t>(longueur));
  std::string sortie(cible.size() * 3, '\0');
  etat = U_ZERO_ERROR;
  u_strToUTF8(sortie.data(), static_cast<int32_t>(sortie.size()), &longueur,
              reinterpret_cast<const UChar*>(cible.data()), static_cast<int32_t>(cible.size()), &etat);
  sortie.resize(static_cast<std::size_t>(longueur));
  return sortie;
}

bool Decoupeur::suivant(std::string& terme) {
  const std::string_view t = texte_;
  while (i_ < t.size()) {
    const std::size_t debut = i_;
    if (est_chiffre(t[i_])) {
      while (i_ < t.size() && est_chiffre(t[i_])) ++i_;
      if (i_ + 1 < t.size() && (t[i_] == '.' || t[i_] == ',') && est_chiffre(t[i_ + 1])) {
        i_ += 1;
        while (i_ < t.size() && est_chiffre(t[i_])) ++i_;
      }
      terme.assign(t.substr(debut, i_ - debut));
      return true;
    }
    std::size_t apres = i_;
    if (!lettre_en(t, apres)) {
      i_ = apres;
      continue;
    }
    // The run of letters, then the digits that follow it.
    bool ascii = true;
    for (;;) {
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
      terme = minuscules(brut);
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
