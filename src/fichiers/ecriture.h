#pragma once

// Saving a program: back in the encoding and line endings it was found in,
// nothing written when no byte changes, the replaced content kept as a
// snapshot, and the new bytes moved over the target in one step.

#include <string>
#include <string_view>

#include "core/app_handle.h"
#include "core/result.h"
#include "fichiers/decodage.h"
#include "fichiers/disque.h"

namespace tornivex::fichiers {

// The bytes of editor text `contenu` (lines separated by LF) for a file that
// was found in `encodage` with line endings `fin_ligne`: a view of `contenu`
// itself when it needs no change, else of `tampon`, which receives them. A
// character the encoding cannot hold gives the refusal text.
Result<std::string_view> encoder_pour(std::string_view contenu, Encodage encodage, FinLigne fin_ligne,
                                      std::string& tampon);

// Saves `contenu` at `chemin`, snapshotting the replaced content under `racine`.
Status ecrire_avec_version(const std::string& chemin, std::string_view contenu, const std::string& racine,
                           Disque& disque);

// The command body.
Status write_file(const AppHandle& app, const std::string& path, const std::string& content, Disque& disque);

}  // namespace tornivex::fichiers
