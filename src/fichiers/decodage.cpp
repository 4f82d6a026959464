#include "fichiers/decodage.h"

#include <bit>
#include <cstdint>

#include "core/utf8.h"

namespace tornivex::fichiers {

namespace {

// Code points of the bytes 0x80 to 0x9F; the five bytes the code page leaves
// unassigned stand for the C1 controls of the same value.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The high bit of every byte of a word: set in a word that is not all ASCII.
constexpr std::uint64_t kHauts = 0x8080808080808080ull;

// Eight bytes from any address.
inline std::uint64_t mot(const void* p) {
  std::uint64_t v;
  __builtin_memcpy(&v, p, 8);
  return v;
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
    while (end - p >= 8 && !(mot(p) & kHauts)) p += 8;
    if (p == end) break;
    const utf8::Caractere c = utf8::decoder(reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(end));
    if (!c.valide) return false;
    p += c.longueur;
  }
  return true;
}

std::optional<std::size_t> vers_windows1252(std::string_view texte, std::string& octets) {
  // One byte per character, so never more bytes than the text has.
  const std::size_t debut_sortie = octets.size();
  octets.resize(debut_sortie + texte.size());
  char* o = octets.data() + debut_sortie;
  const auto* debut = reinterpret_cast<const unsigned char*>(texte.data());
  const auto* p = debut;
  const auto* end = p + texte.size();
  while (p < end) {
    if (end - p >= 8 && !(mot(p) & kHauts)) {
      __builtin_memcpy(o, p, 8);
      o += 8;
      p += 8;
      continue;
    }
    if (*p < 0x80) {
      *o++ = static_cast<char>(*p++);
      continue;
    }
    const utf8::Caractere c = utf8::decoder(reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(end));
    const int octet = octet_windows1252(c.point);
    if (octet < 0) {
      octets.resize(static_cast<std::size_t>(o - octets.data()));
      return static_cast<std::size_t>(p - debut);
    }
    *o++ = static_cast<char>(octet);
    p += c.longueur;
  }
  octets.resize(static_cast<std::size_t>(o - octets.data()));
  return std::nullopt;
}

std::string depuis_windows1252(std::string_view octets) {
  // Exact size first, then one fill without growth checks; ASCII runs go
  // eight bytes at a time.
  const char* const debut = octets.data();
  const char* const end = debut + octets.size();
  std::size_t taille = octets.size();
  for (const char* p = debut; p < end;) {
    if (end - p >= 8 && !(mot(p) & kHauts)) {
      p += 8;
      continue;
    }
    const auto b = static_cast<unsigned char>(*p++);
    if (b >= 0x80) taille += (b < 0xA0 && kWindows1252High[b - 0x80] >= 0x800) ? 2 : 1;
  }
  std::string out(taille, '\0');
  char* o = out.data();
  for (const char* p = debut; p < end;) {
    if (end - p >= 8 && !(mot(p) & kHauts)) {
      __builtin_memcpy(o, p, 8);
      o += 8;
      p += 8;
      continue;
    }
    const auto b = static_cast<unsigned char>(*p++);
    if (b < 0x80) {
      *o++ = static_cast<char>(b);
      continue;
    }
    const char32_t c = b < 0xA0 ? kWindows1252High[b - 0x80] : b;
    if (c < 0x800) {
      *o++ = static_cast<char>(0xC0 | (c >> 6));
    } else {
      *o++ = static_cast<char>(0xE0 | (c >> 12));
      *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    *o++ = static_cast<char>(0x80 | (c & 0x3F));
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

TexteDecode decoder_texte_deplace(std::string&& octets) {
  const Encodage e = detecter_encodage(octets);
  switch (e) {
    case Encodage::Utf8Bom: octets.erase(0, 3); return {std::move(octets), e};
    case Encodage::Utf8: return {std::move(octets), e};
    case Encodage::Windows1252: break;
  }
  return {depuis_windows1252(octets), Encodage::Windows1252};
}

namespace {

constexpr FinLigne kFinsLigne[] = {FinLigne::Aucune, FinLigne::Crlf, FinLigne::Lf, FinLigne::Cr, FinLigne::Mixte};

}  // namespace

std::string_view written_name(FinLigne f) {
  switch (f) {
    case FinLigne::Aucune: return "aucune";
    case FinLigne::Crlf: return "CRLF";
    case FinLigne::Lf: return "LF";
    case FinLigne::Cr: return "CR";
    case FinLigne::Mixte: return "mixte";
  }
  return "mixte";
}

std::optional<FinLigne> fin_ligne_de(std::string_view nom) {
  for (FinLigne f : kFinsLigne)
    if (written_name(f) == nom) return f;
  return std::nullopt;
}

FinLigne detecter_fin_ligne(std::string_view texte) {
  std::size_t pairs = 0, cr = 0, lf = 0;
  const char* p = texte.data();
  const char* end = p + texte.size();
  bool cr_avant = false;  // the byte before p is a CR
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time: one high bit per byte equal to CR, or to LF.
    constexpr std::uint64_t k7F = 0x7F7F7F7F7F7F7F7Full;
    auto egaux = [](std::uint64_t v, std::uint64_t motif) {
      const std::uint64_t t = v ^ motif;
      return ~(((t & k7F) + k7F) | t | k7F);
    };
    // How many bytes of a mask have their high bit set, without a popcount instruction.
    auto compter = [](std::uint64_t m) { return static_cast<std::size_t>(((m >> 7) * 0x0101010101010101ull) >> 56); };
    for (; end - p >= 8; p += 8) {
      const std::uint64_t v = mot(p);
      const std::uint64_t mcr = egaux(v, 0x0D0D0D0D0D0D0D0Dull);
      const std::uint64_t mlf = egaux(v, 0x0A0A0A0A0A0A0A0Aull);
      if ((mcr | mlf) == 0) {
        cr_avant = false;
        continue;
      }
      cr += compter(mcr);
      lf += compter(mlf);
      // A CR followed by an LF, inside the word or across from the previous one.
      pairs += compter(mcr & (mlf >> 8));
      if (cr_avant && (mlf & 0x80)) ++pairs;
      cr_avant = (mcr >> 63) != 0;
    }
  }
  for (; p < end; ++p) {
    if (*p == '\r') {
      ++cr;
      cr_avant = true;
      continue;
    }
    if (*p == '\n') {
      ++lf;
      if (cr_avant) ++pairs;
    }
    cr_avant = false;
  }
  if (pairs > 0) return (pairs == cr && pairs == lf) ? FinLigne::Crlf : FinLigne::Mixte;
  if (cr == 0 && lf == 0) return FinLigne::Aucune;
  if (lf == 0) return FinLigne::Cr;
  if (cr == 0) return FinLigne::Lf;
  return FinLigne::Mixte;
}

std::string normaliser_fins_ligne(std::string_view texte) {
  std::string out;
  out.reserve(texte.size());
  std::size_t debut = 0;
  for (std::size_t cr; (cr = texte.find('\r', debut)) != std::string_view::npos;) {
    out.append(texte, debut, cr - debut);
    out += '\n';
    debut = cr + 1;
    if (debut < texte.size() && texte[debut] == '\n') ++debut;
  }
  out.append(texte, debut);
  return out;
}

}  // namespace tornivex::fichiers
