#include "core/utf8.h"

namespace tornivex::utf8 {

char32_t lire_point(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int n = 0;
  char32_t c = 0;
  // The second byte's range depends on the first: no overlong form, no
  // surrogate, nothing above U+10FFFF.
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 1;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 2;
    c = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 3;
    c = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    ++i;
    return kRemplacement;
  }
  std::size_t k = i + 1;
  for (int m = 0; m < n; ++m, ++k) {
    if (k >= s.size() || byte(k) < lo || byte(k) > hi) {
      i = k;  // the valid prefix read so far is replaced as one
      return kRemplacement;
    }
    c = (c << 6) | (byte(k) & 0x3F);
    lo = 0x80;
    hi = 0xBF;
  }
  i = k;
  return c;
}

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
    const std::size_t debut = i;
    const char32_t c = lire_point(octets, i);
    if (c == kRemplacement && octets.substr(debut, i - debut) != "\xEF\xBF\xBD")
      ajouter_point(out, kRemplacement);
    else
      out.append(octets.substr(debut, i - debut));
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
