#include "ajout/dossier_maitre.h"

#include <cstdlib>
#include <optional>
#include <system_error>

#include "core/utf8.h"
#include "fichiers/decodage.h"

namespace tornivex::ajout {

namespace {

// $HOME/Documents.
std::optional<std::filesystem::path> dossier_documents() {
  const char* home = std::getenv("HOME");
  if (home && std::filesystem::path(home).is_absolute()) return std::filesystem::path(home) / "Documents";
  return std::nullopt;
}

}  // namespace

Result<std::filesystem::path> dossier_maitre() {
  std::filesystem::path dossier;
  const char* valeur = std::getenv("TORNIVEX_DOSSIER_MAITRE");
  if (valeur && fichiers::est_utf8_valide(valeur) && !utf8::rogner(valeur).empty()) {
    dossier = valeur;
  } else if (auto documents = dossier_documents()) {
    dossier = *documents / "Tornivex";
  } else {
    return error("unknown path");
  }
  std::error_code ec;
  std::filesystem::create_directories(dossier, ec);
  if (ec) return error("Impossible de créer le dossier " + dossier.string() + " : " + ec.message());
  return dossier;
}

}  // namespace tornivex::ajout
