#pragma once

// A stand-in for the local language-model server on 127.0.0.1 (ephemeral
// port), in the test process: it records every raw request and answers the
// four endpoints, or whatever a test's handler decides, faults included.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "environnement.h"

namespace tornivex::test {

struct RequeteRecue {
  std::string brute;   // head and body as received
  std::string chemin;  // from the request line
  std::string corps;
};

// What the server does with one connection.
struct ReponseFaux {
  std::string octets;   // sent as they are, then the connection is closed
  bool silence = false; // send nothing and keep the connection open
  // When set, `octets` go one byte at a time, this long apart.
  std::chrono::milliseconds goutte{0};
};

// The full bytes of a response with this status line text, headers and body.
std::string reponse_http(std::string_view statut, std::string_view corps, std::string_view entetes = "");

class FauxServeur {
 public:
  // A handler may answer a request itself; nothing means the default
  // endpoints answer it. It runs on the connection's thread.
  using Gestion = std::function<std::optional<ReponseFaux>(const RequeteRecue&)>;

  FauxServeur();
  ~FauxServeur();
  FauxServeur(const FauxServeur&) = delete;
  FauxServeur& operator=(const FauxServeur&) = delete;

  // "127.0.0.1:port"
  std::string adresse() const;
  void gerer(Gestion g);
  std::vector<RequeteRecue> requetes() const;

  // The vector "/api/embed" gives for a text, before the client normalises it.
  std::function<std::vector<float>(const std::string&)> vecteur;
  // Vectors given so far, one per input text.
  std::atomic<int> vecteurs_donnes{0};

 private:
  void accepter();
  void servir(int fd);
  ReponseFaux par_defaut(const RequeteRecue& r);

  int ecoute_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> arret_{false};
  mutable std::mutex mutex_;
  Gestion gestion_;
  std::vector<RequeteRecue> requetes_;
  std::vector<std::thread> connexions_;
  std::thread accepteur_;
};

// Points TORNIVEX_OLLAMA_ADDR at `adresse` for its lifetime.
class AdresseOllama : public Environnement {
 public:
  explicit AdresseOllama(const std::string& adresse) : Environnement("TORNIVEX_OLLAMA_ADDR", adresse.c_str()) {}
};

}  // namespace tornivex::test
