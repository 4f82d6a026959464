#pragma once

// The master folder: where the user keeps fleets, families and manuals.

#include <filesystem>

#include "core/result.h"

namespace tornivex::ajout {

// TORNIVEX_DOSSIER_MAITRE when it holds more than white space, else the
// Documents folder joined with "Tornivex"; created each time with its
// parents. Never cached.
Result<std::filesystem::path> dossier_maitre();

}  // namespace tornivex::ajout
