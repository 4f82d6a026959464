#pragma once

// Text decoding of program files: UTF-8 with or without byte-order mark, else
// Windows-1252 byte by byte; line-ending detection and normalisation.

#include <string>
#include <string_view>

namespace tornivex::fichiers {

enum class Encodage { Utf8, Utf8Bom, Windows1252 };

// "UTF-8", "UTF-8 BOM" or "Windows-1252".
std::string_view written_name(Encodage e);

struct TexteDecode {
  std::string texte;  // UTF-8
  Encodage encodage;
};

// Never fails: every byte sequence decodes.
TexteDecode decoder_texte(std::string_view octets);

// True when `octets` is strict UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool est_utf8_valide(std::string_view octets);

// The UTF-8 text of Windows-1252 bytes, one character per byte.
std::string depuis_windows1252(std::string_view octets);

// "aucune", "CRLF", "LF", "CR" or "mixte".
std::string_view detecter_fin_ligne(std::string_view texte);

// Every CR LF pair, then every remaining CR, becomes one LF.
std::string normaliser_fins_ligne(std::string_view texte);

}  // namespace tornivex::fichiers
