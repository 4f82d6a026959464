#include "fichiers/decodage.h"

#include <cstdint>

namespace tornivex::fichiers {

namespace {

// Code points of the bytes 0x80 to 0x9F; the five bytes the code page leaves
// unassigned stand for the C1 controls of the same value.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

struct Sequence {
  int longueur;  // of the valid sequence, else of its longest valid-looking prefix (at least 1)
  bool valide;
};

// The strict UTF-8 sequence starting at p (no overlong forms, no surrogates,
// nothing above U+10FFFF); an invalid one spans its maximal invalid prefix,
// which becomes one replacement character.
Sequence lire_sequence(const unsigned char* p, const unsigned char* end) {
  const unsigned char c = *p;
  if (c < 0x80) return {1, true};
  int extra;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    extra = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    extra = 2;
    if (c == 0xE0) lo = 0xA0;         // overlong
    else if (c == 0xED) hi = 0x9F;    // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    extra = 3;
    if (c == 0xF0) lo = 0x90;         // overlong
    else if (c == 0xF4) hi = 0x8F;    // above U+10FFFF
  } else {
    return {1, false};
  }
  for (int i = 1; i <= extra; ++i) {
    if (end - p <= i) return {i, false};
    const bool suite = i == 1 ? (p[1] >= lo && p[1] <= hi) : (p[i] & 0xC0) == 0x80;
    if (!suite) return {i, false};
  }
  return {extra + 1, true};
}

// The code point of a valid sequence of `longueur` bytes.
char32_t point_de_code(const unsigned char* p, int longueur) {
  static constexpr unsigned char kMasque[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t c = p[0] & kMasque[longueur];
  for (int i = 1; i < longueur; ++i) c = (c << 6) | (p[i] & 0x3F);
  return c;
}

// The Windows-1252 byte of a character, or -1 when the code page has none.
int octet_windows1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i)
    if (kWindows1252High[i] == c) return 0x80 + i;
  return -1;
}

}  // namespace

std::string_view written_name(Encodage e) {
  switch (e) {
    case Encodage::Utf8: return "UTF-8";
    case Encodage::Utf8Bom: return "UTF-8 BOM";
    case Encodage::Windows1252: return "Windows-1252";
  }
  return "UTF-8";
}

bool est_utf8_valide(std::string_view octets) {
  const auto* p = reinterpret_cast<const unsigned char*>(octets.data());
  const auto* end = p + octets.size();
  while (p < end) {
    // ASCII fast path, eight bytes at a time.
    while (end - p >= 8) {
      std::uint64_t chunk;
      __builtin_memcpy(&chunk, p, 8);
      if (chunk & 0x8080808080808080ull) break;
      p += 8;
    }
    if (p == end) break;
    const Sequence s = lire_sequence(p, end);
    if (!s.valide) return false;
    p += s.longueur;
  }
  return true;
}

std::string texte_valide(std::string_view octets) {
  if (est_utf8_valide(octets)) return std::string(octets);
  std::string out;
  out.reserve(octets.size() + 8);
  const auto* p = reinterpret_cast<const unsigned char*>(octets.data());
  const auto* end = p + octets.size();
  while (p < end) {
    const Sequence s = lire_sequence(p, end);
    if (s.valide) out.append(reinterpret_cast<const char*>(p), s.longueur);
    else append_utf8(out, 0xFFFD);
    p += s.longueur;
  }
  return out;
}

std::optional<std::size_t> vers_windows1252(std::string_view texte, std::string& octets) {
  const auto* debut = reinterpret_cast<const unsigned char*>(texte.data());
  const auto* p = debut;
  const auto* end = p + texte.size();
  octets.reserve(octets.size() + texte.size());
  while (p < end) {
    if (*p < 0x80) {
      octets += static_cast<char>(*p++);
      continue;
    }
    const Sequence s = lire_sequence(p, end);
    const char32_t c = s.valide ? point_de_code(p, s.longueur) : 0xFFFD;
    const int octet = octet_windows1252(c);
    if (octet < 0) return static_cast<std::size_t>(p - debut);
    octets += static_cast<char>(octet);
    p += s.longueur;
  }
  return std::nullopt;
}

std::string depuis_windows1252(std::string_view octets) {
  std::string out;
  out.reserve(octets.size() + octets.size() / 8);
  for (char ch : octets) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) out += ch;
    else if (b < 0xA0) append_utf8(out, kWindows1252High[b - 0x80]);
    else append_utf8(out, b);
  }
  return out;
}

Encodage detecter_encodage(std::string_view octets) {
  const bool marque = octets.size() >= 3 && octets.substr(0, 3) == "\xEF\xBB\xBF";
  // The mark is valid UTF-8 itself, so one pass over the whole input answers both questions.
  if (est_utf8_valide(octets)) return marque ? Encodage::Utf8Bom : Encodage::Utf8;
  return Encodage::Windows1252;
}

TexteDecode decoder_texte(std::string_view octets) {
  const Encodage e = detecter_encodage(octets);
  switch (e) {
    case Encodage::Utf8Bom: return {std::string(octets.substr(3)), e};
    case Encodage::Utf8: return {std::string(octets), e};
    case Encodage::Windows1252: break;
  }
  return {depuis_windows1252(octets), Encodage::Windows1252};
}

std::string_view detecter_fin_ligne(std::string_view texte) {
  std::size_t pairs = 0, cr = 0, lf = 0;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    if (texte[i] == '\r') {
      ++cr;
      if (i + 1 < texte.size() && texte[i + 1] == '\n') ++pairs;
    } else if (texte[i] == '\n') {
      ++lf;
    }
  }
  if (pairs > 0) return (pairs == cr && pairs == lf) ? "CRLF" : "mixte";
  if (cr == 0 && lf == 0) return "aucune";
  if (lf == 0) return "CR";
  if (cr == 0) return "LF";
  return "mixte";
}

std::string normaliser_fins_ligne(std::string_view texte) {
  std::string out;
  out.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size(); ++i) {
    if (texte[i] == '\r') {
      out += '\n';
      if (i + 1 < texte.size() && texte[i + 1] == '\n') ++i;
    } else {
      out += texte[i];
    }
  }
  return out;
}

}  // namespace tornivex::fichiers
