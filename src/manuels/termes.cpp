#include "manuels/termes.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "core/utf8.h"

namespace tornivex::manuels {

namespace {

bool est_chiffre(char c) { return c >= '0' && c <= '9'; }

bool est_lettre(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '$' || c == '_';
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool est_ascii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

std::string minuscules(std::string_view texte) {
  if (est_ascii(texte)) {
    std::string sortie(texte);
    for (char& c : sortie)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return sortie;
  }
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
    if (!est_lettre(utf8::lire_point(t, apres))) {
      i_ = apres;
      continue;
    }
    // The run of letters, then the digits that follow it.
    bool ascii = true;
    for (;;) {
      ascii = ascii && static_cast<unsigned char>(t[i_]) < 0x80;
      i_ = apres;
      if (i_ >= t.size()) break;
      if (!est_lettre(utf8::lire_point(t, apres))) break;
    }
    while (i_ < t.size() && est_chiffre(t[i_])) ++i_;
    const std::string_view brut = t.substr(debut, i_ - debut);
    if (ascii) {
      terme.assign(brut);
      for (char& c : terme)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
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
