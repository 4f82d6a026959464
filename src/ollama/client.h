#pragma once

// The core's one HTTP client of the local language-model server: one
// HTTP/1.1 request per TCP connection, the whole answer read until the server
// closes, a chunked body decoded. Blocking: call it from a worker thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"
#include "json/writer.h"

namespace tornivex::ollama {

// The server's status and body, whatever the status.
struct ReponseOllama {
  std::uint16_t statut = 0;
  std::string corps;
};
void write_json(json::Writer& w, const ReponseOllama& r);

// Bounds of one exchange besides the caller's read time-out: whatever the
// server does, an exchange ends within `total` and keeps at most
// `taille_max` bytes of answer.
struct Delais {
  std::chrono::milliseconds connexion{1500};
  std::chrono::milliseconds ecriture{10000};
  std::chrono::milliseconds total{600000};
  std::size_t taille_max = 64u << 20;
};

// "127.0.0.1:11434", or the loopback host:port of TORNIVEX_OLLAMA_ADDR
// (127.0.0.0/8, [::1] or localhost) so tests can point at their own server.
std::string adresse_ollama();

// Sends `methode chemin` with `corps` to `adresse` ("ip:port") and reads the
// answer; each single read waits at most `lecture`, the whole exchange at most
// `delais.total`. Fails with the French text of the step that failed, and at
// once when the application ends.
Result<ReponseOllama> requete_ollama(std::string_view adresse, std::string_view methode, std::string_view chemin,
                                     std::string_view corps, std::chrono::milliseconds lecture,
                                     const Delais& delais = {});

// True when a head line is a Transfer-Encoding header naming "chunked".
bool est_reponse_chunked(std::string_view tete);

// The data of a chunked body, as far as it could be decoded; never fails.
std::string decoder_chunked(std::string_view octets);

}  // namespace tornivex::ollama
