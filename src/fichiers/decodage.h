#pragma once

// Text decoding of program files: UTF-8 with or without byte-order mark, else
// Windows-1252 byte by byte; line-ending detection and normalisation.

#include <cstddef>
#include <optional>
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

// The same, taking over the buffer of `octets` to spare a copy.
TexteDecode decoder_texte_deplace(std::string&& octets);

// The encoding `decoder_texte` would find, without building the text.
Encodage detecter_encodage(std::string_view octets);

// True when `octets` is strict UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool est_utf8_valide(std::string_view octets);

// The UTF-8 text of Windows-1252 bytes, one character per byte.
std::string depuis_windows1252(std::string_view octets);

// Appends the Windows-1252 bytes of UTF-8 `texte` to `octets`; on a character
// the code page cannot hold, answers its byte offset in `texte` instead.
std::optional<std::size_t> vers_windows1252(std::string_view texte, std::string& octets);

// The line-ending style of a text: none, one kind throughout, or several.
enum class FinLigne { Aucune, Crlf, Lf, Cr, Mixte };

// "aucune", "CRLF", "LF", "CR" or "mixte".
std::string_view written_name(FinLigne f);

// The style whose written name is `nom`; none for any other text.
std::optional<FinLigne> fin_ligne_de(std::string_view nom);

FinLigne detecter_fin_ligne(std::string_view texte);

// Every CR LF pair, then every remaining CR, becomes one LF.
std::string normaliser_fins_ligne(std::string_view texte);

}  // namespace tornivex::fichiers
