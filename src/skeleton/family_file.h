#pragma once

// Family files: one `Family` as indented JSON, two blanks per level, UTF-8
// without byte-order mark, no line feed after the closing brace.

#include <string>
#include <string_view>

#include "core/result.h"
#include "fichiers/disque.h"
#include "skeleton/records.h"

namespace tornivex::skeleton {

// The indented text of `family`: its compact form with white space added.
std::string family_to_pretty_json(const Family& family);

// Writes the family file at `path` through a temporary file renamed over it,
// so that a failed save leaves any earlier file whole.
// Fails with "Erreur écriture {path}: {system message}".
Status save_family(const std::string& path, const Family& family, fichiers::Disque& disque);

// Reads the family file at `path`. Fails with "Erreur lecture {path}: {}"
// (unreadable, too long or not UTF-8) or "Erreur JSON {path}: {}" (not a family).
Result<Family> load_family(const std::string& path, fichiers::Disque& disque);

}  // namespace tornivex::skeleton
