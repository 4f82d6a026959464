#pragma once

// The command `ollama`: the page's only way to the local language-model
// server, one request forwarded and its status and body handed back.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "ollama/client.h"

namespace tornivex::ollama {

// `delai_ms` brought into 500 ms .. 600 s.
std::chrono::milliseconds delai_lecture(std::uint64_t delai_ms);

// Refuses a path that does not begin "/api/" or holds a space or a control
// character ("chemin refusé"); otherwise POST with `corps`, GET without, and
// the answer whatever its status. Blocking.
Result<ReponseOllama> ollama(const std::string& chemin, const std::optional<std::string>& corps,
                             std::uint64_t delai_ms);

}  // namespace tornivex::ollama
