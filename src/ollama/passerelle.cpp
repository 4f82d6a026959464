#include "ollama/passerelle.h"

#include <algorithm>

#include "core/utf8.h"

namespace tornivex::ollama {

namespace {

// The path goes into the request line as it is: a blank or a line break
// would let it carry a second request.
bool chemin_admis(std::string_view chemin) {
  if (!chemin.starts_with("/api/")) return false;
  for (std::size_t i = 0; i < chemin.size();) {
    const char32_t c = utf8::lire_point(chemin, i);
    if (c <= 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  }
  return true;
}

}  // namespace

std::chrono::milliseconds delai_lecture(std::uint64_t delai_ms) {
  return std::chrono::milliseconds(std::clamp<std::uint64_t>(delai_ms, 500, 600000));
}

Result<ReponseOllama> ollama(const std::string& chemin, const std::optional<std::string>& corps,
                             std::uint64_t delai_ms) {
  if (!chemin_admis(chemin)) return error("chemin refusé");
  return requete_ollama(adresse_ollama(), corps ? "POST" : "GET", chemin, corps.value_or(""),
                        delai_lecture(delai_ms));
}

}  // namespace tornivex::ollama
