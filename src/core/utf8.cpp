/*
 * Repairs, trims and lower-cases UTF-8 text on top of the header's decoder, which reports a length
 * of at least 1 even for bad bytes, so the loops here end. Trimming answers views into the
 * caller's bytes, which must outlive them. Lower-casing tries the cheapest way first: ASCII, then
 * Latin-1, then ICU by way of UTF-16.
 */
#include "core/utf8.h"

#include <unicode/ustring.h>

#include <optional>

#include "core/ascii.h"

namespace tornivex::utf8 {

namespace {

// Latin-1 text (French included) lower-cased without ICU: there the full
// mapping is the simple one, A-Z and À-Þ but × one step of 0x20. Nothing when
// `texte` holds a character beyond U+00FF.
std::optional<std::string> minuscules_latin1(std::string_view texte) {
  std::string sortie;
  sortie.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size();) {
    char32_t c = lire_point(texte, i);
    // Invalid bytes decode to U+FFFD, so they end here too and leave the text to the ICU path.
    if (c > 0xFF) return std::nullopt;
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c += 0x20;
    ajouter_point(sortie, c);
  }
  return sortie;
}

}  // namespace


// The caller must pass a valid code point, as the range is not checked. U+00E9 takes the second
// branch and gives C3 A9.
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
    // The bytes E2 82 41 give one U+FFFD for the two-byte truncated prefix, then "A", which is
    // read afresh.
    const Caractere c = decoder(octets.data() + i, octets.data() + octets.size());
    if (c.valide)
      out.append(octets.substr(i, c.longueur));
    else
      ajouter_point(out, kRemplacement);
    i += c.longueur;
  }
  return out;
}

std::string_view trim_start(std::string_view s) {
  const char* p = s.data();
  const char* const fin = p + s.size();
  while (p < fin) {
    // Most characters of a program are ASCII: no decoding for them.
    const auto b0 = static_cast<unsigned char>(*p);
    const Caractere c = b0 < 0x80 ? Caractere{b0, 1, true} : decoder(p, fin);
    if (!c.valide || !is_white_space(c.point)) break;
    p += c.longueur;
  }
  return std::string_view(p, static_cast<std::size_t>(fin - p));
}

std::string_view trim(std::string_view s) {
  s = trim_start(s);
  const char* const debut = s.data();
  const char* fin = debut + s.size();
  // From the right: step back over continuation bytes to each character's start.
  while (fin > debut) {
    // Stops at most four bytes back, the longest UTF-8 sequence. After "a" and U+00A0 (61 C2 A0),
    // `q` goes from A0 to C2.
    const char* q = fin - 1;
    while (q > debut && (static_cast<unsigned char>(*q) & 0xC0) == 0x80 && fin - q < 4) --q;
    const Caractere c = decoder(q, fin);
    // The decoded character must end exactly at `fin`. For the bytes 20 80 the step back reaches
    // the space, which decodes to one byte and leaves the stray 80 uncovered, so nothing is
    // trimmed.
    if (!c.valide || q + c.longueur != fin || !is_white_space(c.point)) break;
    fin = q;
  }
  return std::string_view(debut, static_cast<std::size_t>(fin - debut));
}

std::string minuscules(std::string_view texte) {
  if (ascii::only_ascii(texte)) return ascii::lower(texte);
  if (auto latin1 = minuscules_latin1(texte)) return std::move(*latin1);
  // UTF-8 -> UTF-16, lower-cased with the root locale's full mapping
  // (final sigma included), back to UTF-8.
  const std::string valide = utf8::remplacer_invalides(texte);
  // UTF-16 never needs more units than UTF-8 needs bytes.
  std::u16string source(valide.size(), u'\0');
  int32_t longueur = 0;
  UErrorCode etat = U_ZERO_ERROR;
  u_strFromUTF8(reinterpret_cast<UChar*>(source.data()), static_cast<int32_t>(source.size()), &longueur,
                valide.data(), static_cast<int32_t>(valide.size()), &etat);
  source.resize(static_cast<std::size_t>(longueur));
  // Room to grow: U+0130 alone becomes two units, "i" and a combining dot.
  std::u16string cible(source.size() * 3 + 4, u'\0');
  // ICU functions do nothing when handed a failure status, so it is reset before each call.
  etat = U_ZERO_ERROR;
  longueur = u_strToLower(reinterpret_cast<UChar*>(cible.data()), static_cast<int32_t>(cible.size()),
                          reinterpret_cast<const UChar*>(source.data()), static_cast<int32_t>(source.size()), "",
                          &etat);
  cible.resize(static_cast<std::size_t>(longueur));
  // One UTF-16 unit takes at most three UTF-8 bytes; a surrogate pair takes four for its two.
  std::string sortie(cible.size() * 3, '\0');
  etat = U_ZERO_ERROR;
  u_strToUTF8(sortie.data(), static_cast<int32_t>(sortie.size()), &longueur,
              reinterpret_cast<const UChar*>(cible.data()), static_cast<int32_t>(cible.size()), &etat);
  sortie.resize(static_cast<std::size_t>(longueur));
  return sortie;
}

}  // namespace tornivex::utf8
