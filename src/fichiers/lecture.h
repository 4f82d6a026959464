#pragma once

// Reading a program file as text: its encoding and line-ending style.

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "fichiers/decodage.h"
#include "fichiers/disque.h"
#include "json/writer.h"

namespace tornivex::fichiers {

struct FichierTexte {
  std::string texte;  // UTF-8
  Encodage encodage;
  FinLigne fin_ligne;
};

struct FormatFichier {
  Encodage encodage;
  FinLigne fin_ligne;
};

void write_json(json::Writer& w, const FormatFichier& f);

// The decoded file, or "Impossible de lire {} : {}".
Result<FichierTexte> lire_fichier_texte(const std::string& chemin, Disque& disque);

// The decoded text of the file.
Result<std::string> read_file(const std::string& path, Disque& disque);

// The decoded text with its line ends as line feeds (CR LF and a lone CR
// each one LF): a program as the page holds it in a tab.
Result<std::string> read_file_line_feeds(const std::string& path, Disque& disque);

// Line `index` (0-based) of the file's decoded text, as read_file gives it,
// cut at CR LF, CR or LF (the terminator dropped); nullopt when the text has
// fewer lines. A text ending with a terminator has an empty last line.
Result<std::optional<std::string>> read_file_line(const std::string& path, std::uint64_t index, Disque& disque);

// The encoding and line-ending style of the file.
Result<FormatFichier> file_format(const std::string& path, Disque& disque);

}  // namespace tornivex::fichiers
