#include "core/utf8.h"

namespace tornivex::utf8 {

void ajouter_point(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string remplacer_invalides(std::string_view octets) {
  std::string out;
  out.reserve(octets.size());
  std::size_t i = 0;
  while (i < octets.size()) {
    if (static_cast<unsigned char>(octets[i]) < 0x80) {
      out += octets[i++];
      continue;
    }
    const Caractere c = decoder(octets.data() + i, octets.data() + octets.size());
    if (c.valide)
      out.append(octets.substr(i, c.longueur));
    else
      ajouter_point(out, kRemplacement);
    i += c.longueur;
  }
  return out;
}

bool est_espace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view rogner(std::string_view s) {
  std::size_t debut = 0;
  while (debut < s.size()) {
    std::size_t i = debut;
    if (!est_espace(lire_point(s, i))) break;
    debut = i;
  }
  // Backwards: step to the start of the last character, then test it.
  std::size_t fin = s.size();
  while (fin > debut) {
    std::size_t d = fin - 1;
    while (d > debut && (static_cast<unsigned char>(s[d]) & 0xC0) == 0x80 && fin - d < 4) --d;
    std::size_t i = d;
    const char32_t c = lire_point(s, i);
    if (i != fin || !est_espace(c)) break;
    fin = d;
  }
  return s.substr(debut, fin - debut);
}

}  // namespace tornivex::utf8
