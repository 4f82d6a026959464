#pragma once

// Guarded copy and delete behind the undoable copying of programs: a copy
// never replaces anything, a delete happens only when the file still holds
// the expected text, after a snapshot of it.

#include <string>
#include <string_view>

#include "core/app_handle.h"
#include "core/result.h"
#include "fichiers/disque.h"

namespace tornivex::fichiers {

// Copies `source` byte for byte to `cible`, where nothing may exist yet.
Status copier_fichier_nouveau(const std::string& source, const std::string& cible, Disque& disque);

// Deletes `chemin` when its text, line endings aside, is `attendu`; its bytes
// become the newest snapshot under `racine` first.
Status supprimer_si_inchange(const std::string& chemin, std::string_view attendu, const std::string& racine,
                             Disque& disque);

// The command body of the guarded delete.
Status supprimer_fichier_inchange(const AppHandle& app, const std::string& path, const std::string& attendu,
                                  Disque& disque);

}  // namespace tornivex::fichiers
