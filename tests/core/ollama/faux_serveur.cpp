/*
 * Runs a small HTTP server on a loopback port inside the test process. One thread accepts
 * connections and starts a further thread for each, which reads a request, records it, asks the
 * test's handler or the default endpoints for an answer, and sends that answer whole, drop by drop
 * or not at all. The mutex guards the handler, the recorded requests and the list of connection
 * threads; an atomic flag tells the loops to stop, and the destructor waits for every thread.
 */
#include "ollama/faux_serveur.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace tornivex::test {

// Extra headers must each bring their own "\r\n", since the blank line is added straight after
// them. No Content-Length is written: the end of the body is marked by the server closing the
// connection.
std::string reponse_http(std::string_view statut, std::string_view corps, std::string_view entetes) {
  return "HTTP/1.1 " + std::string(statut) + "\r\nContent-Type: application/json\r\n" + std::string(entetes) +
         "\r\n" + std::string(corps);
}

FauxServeur::FauxServeur() {
  // Connection threads call this without taking the mutex, so a test that replaces it should do so
  // before sending requests.
  vecteur = [](const std::string& texte) {
    // FNV-1a of the text, spread over four components.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : texte) h = (h ^ c) * 16777619u;
    // Adding 1 keeps the first component between 1 and 256, so the vector is never all zeros and
    // always has a length to be normalised by.
    return std::vector<float>{static_cast<float>(h & 0xFF) + 1.0f, static_cast<float>((h >> 8) & 0xFF),
                              static_cast<float>((h >> 16) & 0xFF), static_cast<float>(h >> 24)};
  };
  ecoute_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t taille = sizeof a;
  if (ecoute_ < 0 || ::bind(ecoute_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(ecoute_, 16) != 0 ||
      ::getsockname(ecoute_, reinterpret_cast<sockaddr*>(&a), &taille) != 0)
    throw std::runtime_error("faux serveur : écoute impossible");
  port_ = ntohs(a.sin_port);
  // Started last, once the socket listens and the port is known: a client can connect as soon as
  // the constructor returns.
  accepteur_ = std::thread([this] { accepter(); });
}

FauxServeur::~FauxServeur() {
  arret_ = true;
  // The accepting thread goes first because it is the one that appends to connexions_; after this
  // join the list can be walked without the lock. Holding the mutex here would block connection
  // threads that still need it.
  accepteur_.join();
  for (auto& t : connexions_) t.join();
  ::close(ecoute_);
}

std::string FauxServeur::adresse() const { return "127.0.0.1:" + std::to_string(port_); }

void FauxServeur::gerer(Gestion g) {
  std::lock_guard verrou(mutex_);
  gestion_ = std::move(g);
}

std::vector<RequeteRecue> FauxServeur::requetes() const {
  std::lock_guard verrou(mutex_);
  return requetes_;
}

void FauxServeur::accepter() {
  while (!arret_) {
    pollfd p{ecoute_, POLLIN, 0};
    // Waiting 20 ms at a time, rather than blocking in accept, lets the loop notice arret_ soon
    // after it is set.
    if (::poll(&p, 1, 20) <= 0) continue;
    const int fd = ::accept4(ecoute_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard verrou(mutex_);
    connexions_.emplace_back([this, fd] { servir(fd); });
  }
}

void FauxServeur::servir(int fd) {
  // The head, then Content-Length bytes of body; two seconds at most.
  std::string recu;
  char tampon[65536];
  // Starts at the largest value so that reading goes on until the head is complete. With the blank
  // line at offset 120 and "Content-Length: 13", it becomes 120 + 4 + 13 = 137.
  std::size_t attendu = std::string::npos;
  while (recu.size() < attendu) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) break;
    const ssize_t n = ::recv(fd, tampon, sizeof tampon, 0);
    if (n <= 0) break;
    recu.append(tampon, static_cast<std::size_t>(n));
    const auto fin = recu.find("\r\n\r\n");
    if (attendu == std::string::npos && fin != std::string::npos) {
      const auto cl = recu.find("Content-Length: ");
      // Comparing with fin ignores the same text inside the body, and also covers a missing
      // header, since npos is never below fin.
      attendu = fin + 4 + (cl < fin ? std::stoul(recu.substr(cl + 16)) : 0);
    }
  }
  RequeteRecue r{recu, "", ""};
  const auto espace = recu.find(' ');
  // For "GET /api/tags HTTP/1.1" the spaces are at 3 and 13, so 9 characters are taken from offset
  // 4.
  if (espace != std::string::npos) r.chemin = recu.substr(espace + 1, recu.find(' ', espace + 1) - espace - 1);
  if (const auto fin = recu.find("\r\n\r\n"); fin != std::string::npos) r.corps = recu.substr(fin + 4);
  Gestion gestion;
  {
    std::lock_guard verrou(mutex_);
    // Recorded before any answer goes out, so a client that has its response will find its request
    // in requetes(). The handler is copied and then run outside the lock, so it may take time or
    // call the server's own methods.
    requetes_.push_back(r);
    gestion = gestion_;
  }
  std::optional<ReponseFaux> reponse = gestion ? gestion(r) : std::nullopt;
  if (!reponse) reponse = par_defaut(r);
  if (reponse->silence) {
    while (!arret_) {
      pollfd p{fd, POLLIN, 0};
      // Data is read and dropped; a result of 0 or less means that the client has gone.
      if (::poll(&p, 1, 20) > 0 && ::recv(fd, tampon, sizeof tampon, 0) <= 0) break;
    }
  } else {
    std::string_view reste = reponse->octets;
    while (!reste.empty() && !arret_) {
      const bool goutte = reponse->goutte.count() > 0;
      if (goutte) std::this_thread::sleep_for(reponse->goutte);
      // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
      // would end the whole test process when a client gives up early.
      const ssize_t n = ::send(fd, reste.data(), goutte ? 1 : reste.size(), MSG_NOSIGNAL);
      if (n <= 0) break;
      reste.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
}

ReponseFaux FauxServeur::par_defaut(const RequeteRecue& r) {
  using nlohmann::json;
  if (r.chemin == "/api/tags") return {reponse_http("200 OK", R"({"models":[{"name":"bge-m3:latest"}]})")};
  if (r.chemin == "/api/generate") return {reponse_http("200 OK", R"({"response":"G71 U2 R1","done":true})")};
  if (r.chemin == "/api/chat")
    return {reponse_http("200 OK", R"({"message":{"role":"assistant","content":"Voir page 12."},"done":true})")};
  if (r.chemin == "/api/embed") {
    // With exceptions off, malformed JSON yields a discarded value, answered with 400 below.
    const json demande = json::parse(r.corps, nullptr, false);
    if (demande.is_discarded() || !demande.contains("input")) return {reponse_http("400 Bad Request", "{}")};
    json vecteurs = json::array();
    for (const auto& texte : demande["input"]) {
      vecteurs.push_back(vecteur(texte.get<std::string>()));
      ++vecteurs_donnes;
    }
    return {reponse_http("200 OK", json{{"model", demande["model"]}, {"embeddings", vecteurs}}.dump())};
  }
  return {reponse_http("404 Not Found", "absent")};
}


}  // namespace tornivex::test
