/*
 * Performs one blocking HTTP exchange on a non-blocking socket: the address is parsed, the request
 * sent in full, the answer read until the server closes, then split into status and body.
 * requete_ollama fixes a single deadline and hands it to echanger, whose steps pass it on to
 * attendre, the one place that sleeps and that also watches for the end of the application. Each
 * step returns its own error text, which requete_ollama replaces when the real cause was the
 * shutdown or the total time-out. The parsing helpers work on views of the received bytes, so
 * those bytes must outlive them.
 */
#include "ollama/client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "core/arret.h"
#include "core/ascii.h"
#include "core/systeme.h"
#include "core/utf8.h"

namespace tornivex::ollama {

void write_json(json::Writer& w, const ReponseOllama& r) {
  w.begin_object();
  w.field("statut", r.statut);
  w.field("corps", r.corps);
  w.end_object();
}

namespace {

// Used when the environment variable is unset, does not parse or names a host that is not
// loopback.
constexpr std::string_view kAdresseServeur = "127.0.0.1:11434";


// The storage is large enough for either family; `longueur` is the size of the structure really
// filled in, which connect needs.
struct Adresse {
  sockaddr_storage stockage{};
  socklen_t longueur = 0;
};

// The length limit admits "65535" but also "70000", which from_chars then rejects as out of range
// for 16 bits. Leading zeros pass, so "00080" gives 80.
std::optional<std::uint16_t> lire_port(std::string_view texte) {
  std::uint16_t port = 0;
  if (texte.empty() || texte.size() > 5) return std::nullopt;
  for (char c : texte)
    if (c < '0' || c > '9') return std::nullopt;
  auto [fin, ec] = std::from_chars(texte.data(), texte.data() + texte.size(), port);
  if (ec != std::errc() || fin != texte.data() + texte.size()) return std::nullopt;
  return port;
}

// "a.b.c.d:port" or "[v6]:port".
std::optional<Adresse> lire_adresse(std::string_view texte) {
  // The last colon is the separator, because an IPv6 host holds colons itself: "[::1]:11434"
  // splits into "[::1]" and "11434". Without brackets the host is tried as IPv4, so "::1:11434" is
  // refused.
  const auto deux_points = texte.rfind(':');
  if (deux_points == std::string_view::npos) return std::nullopt;
  const auto port = lire_port(texte.substr(deux_points + 1));
  if (!port) return std::nullopt;
  std::string hote(texte.substr(0, deux_points));
  Adresse a;
  if (hote.size() > 2 && hote.front() == '[' && hote.back() == ']') {
    // The storage was zeroed on construction, so the flow and scope fields left unset here are 0.
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&a.stockage);
    if (inet_pton(AF_INET6, hote.substr(1, hote.size() - 2).c_str(), &v6->sin6_addr) != 1) return std::nullopt;
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(*port);
    a.longueur = sizeof(sockaddr_in6);
  } else {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&a.stockage);
    if (inet_pton(AF_INET, hote.c_str(), &v4->sin_addr) != 1) return std::nullopt;
    v4->sin_family = AF_INET;
    v4->sin_port = htons(*port);
    a.longueur = sizeof(sockaddr_in);
  }
  return a;
}

bool est_bouclage(const Adresse& a) {
  if (a.stockage.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a.stockage);
    return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
  }
  const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a.stockage);
  return IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr);
}

// Closes the socket on every path.
class Connexion {
 public:
  explicit Connexion(int fd) : fd_(fd) {}
  ~Connexion() { ::close(fd_); }
  // A copy would close the same descriptor twice, and the second close could hit a descriptor
  // reused elsewhere in the process.
  Connexion(const Connexion&) = delete;
  Connexion& operator=(const Connexion&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

using Horloge = std::chrono::steady_clock;

// Waits for `evenement` at most `delai`, and never past `fin`; 0 when ready,
// else the error code: ETIMEDOUT when `delai` ran out, ECANCELED when the
// application ends. Past `fin`, the caller tells it by the clock.
int attendre(int fd, short evenement, std::chrono::milliseconds delai, Horloge::time_point fin) {
  pollfd p[2] = {{fd, evenement, 0}, {arret::descripteur(), POLLIN, 0}};
  // A negative stop descriptor means there is none to watch, so only the socket is polled.
  const nfds_t nombre = p[1].fd >= 0 ? 2 : 1;
  // Rounded up: with 0.4 ms left, rounding down would give a wait of 0 and a time-out before
  // `fin`, which requete_ollama would then not recognise as the total time-out.
  const auto reste = std::chrono::ceil<std::chrono::milliseconds>(fin - Horloge::now());
  // The shorter limit wins: a `delai` of 10000 ms with 300 ms left waits 300 ms. Once `fin` is
  // past, the remainder is negative and becomes 0, since a negative value would make poll wait
  // forever.
  const auto attente = std::max(std::chrono::milliseconds(0), std::min(delai, reste));
  for (;;) {
    const int n = ::poll(p, nombre, static_cast<int>(attente.count()));
    // The stop signal wins even if the socket is ready too. An error or hang-up on the socket also
    // counts as ready; the caller learns the cause from its next call on it.
    if (n > 0) return p[1].revents ? ECANCELED : 0;
    if (n == 0) return ETIMEDOUT;
    if (errno != EINTR) return errno;
  }
}

Result<std::unique_ptr<Connexion>> connecter(const Adresse& a, std::chrono::milliseconds delai,
                                             Horloge::time_point fin) {
  const int fd = ::socket(a.stockage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return error("Ollama injoignable : " + message_systeme(errno));
  // Ownership is taken before connect, so that each error return below closes the descriptor.
  auto connexion = std::make_unique<Connexion>(fd);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&a.stockage), a.longueur) != 0) {
    // On a non-blocking socket EINPROGRESS is the normal answer: the connection is still being
    // made and its end shows as writability.
    if (errno != EINPROGRESS) return error("Ollama injoignable : " + message_systeme(errno));
    if (int code = attendre(fd, POLLOUT, delai, fin)) return error("Ollama injoignable : " + message_systeme(code));
    int code = 0;
    socklen_t taille = sizeof code;
    // Writable only means that the attempt is over. SO_ERROR tells how it ended; a refused
    // connection, for instance, is found here.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &code, &taille) != 0) code = errno;
    if (code) return error("Ollama injoignable : " + message_systeme(code));
  }
  return connexion;
}

// send may take only part of the bytes, so the view shrinks until nothing is left. `delai` bounds
// each wait for room in the socket's buffer, not the whole sending.
Status envoyer(int fd, std::string_view octets, std::chrono::milliseconds delai, Horloge::time_point fin) {
  while (!octets.empty()) {
    // Without MSG_NOSIGNAL, writing to a connection the server has closed would raise SIGPIPE,
    // which by default ends the process; with it, the failure comes back as EPIPE.
    const ssize_t n = ::send(fd, octets.data(), octets.size(), MSG_NOSIGNAL);
    if (n >= 0) {
      octets.remove_prefix(static_cast<std::size_t>(n));
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (int code = attendre(fd, POLLOUT, delai, fin)) return error("envoi : " + message_systeme(code));
    } else if (errno != EINTR) {
      return error("envoi : " + message_systeme(errno));
    }
  }
  return {};
}

// Reads until the server closes, without looking at Content-Length; this works because the request
// asks for "Connection: close". The size limit covers the head as well as the body.
Result<std::string> recevoir(int fd, std::chrono::milliseconds delai, Horloge::time_point fin,
                             std::size_t taille_max) {
  std::string recu;
  char tampon[65536];
  for (;;) {
    const ssize_t n = ::recv(fd, tampon, sizeof tampon, 0);
    if (n > 0) {
      // `recu` never exceeds `taille_max`, so the subtraction cannot wrap. An answer of exactly
      // the limit is accepted; one byte more fails and nothing is kept.
      if (static_cast<std::size_t>(n) > taille_max - recu.size())
        return error("réponse : plus de " + std::to_string(taille_max >> 20) + " Mio");
      recu.append(tampon, static_cast<std::size_t>(n));
    } else if (n == 0) {
      return recu;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (int code = attendre(fd, POLLIN, delai, fin)) return error("réponse : " + message_systeme(code));
    } else if (errno != EINTR) {
      return error("réponse : " + message_systeme(errno));
    }
  }
}

// The second white-space-separated token of the head, as a decimal u16.
std::optional<std::uint16_t> lire_statut(std::string_view tete) {
  // For "HTTP/1.1 200 OK" the tokens are "HTTP/1.1" and "200", and the scan stops there.
  std::vector<std::string_view> jetons;
  std::size_t i = 0, debut = 0;
  bool dans_jeton = false;
  while (i < tete.size() && jetons.size() < 2) {
    // lire_point moves `i` past the character, so its start is kept to cut the token before the
    // space.
    const std::size_t ici = i;
    const bool espace = utf8::is_white_space(utf8::lire_point(tete, i));
    if (espace && dans_jeton) jetons.push_back(tete.substr(debut, ici - debut));
    if (!espace && !dans_jeton) debut = ici;
    dans_jeton = !espace;
  }
  // A token that runs to the end of the head meets no space to close it, as in "HTTP/1.1 200"
  // without a reason text.
  if (dans_jeton && jetons.size() < 2) jetons.push_back(tete.substr(debut));
  if (jetons.size() < 2) return std::nullopt;
  std::string_view jeton = jetons[1];
  if (!jeton.empty() && jeton.front() == '+') jeton.remove_prefix(1);
  if (jeton.empty()) return std::nullopt;
  std::uint32_t valeur = 0;
  for (char c : jeton) {
    if (c < '0' || c > '9') return std::nullopt;
    valeur = valeur * 10 + static_cast<std::uint32_t>(c - '0');
    // Checked at each digit, so the value stays far below the 32-bit limit however long the token
    // is.
    if (valeur > 65535) return std::nullopt;
  }
  return static_cast<std::uint16_t>(valeur);
}

// A hexadecimal chunk size; anything unreadable counts as 0.
std::uint64_t lire_taille(std::string_view texte) {
  // Returning 0 for unreadable text makes decoder_chunked stop there, as it does at the final
  // chunk. "1A" gives 1 * 16 + 10 = 26.
  if (!texte.empty() && texte.front() == '+') texte.remove_prefix(1);
  if (texte.empty()) return 0;
  std::uint64_t taille = 0;
  for (char c : texte) {
    unsigned chiffre;
    if (c >= '0' && c <= '9') chiffre = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') chiffre = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') chiffre = static_cast<unsigned>(c - 'A' + 10);
    else return 0;
    // If one of the top four bits is set, multiplying by 16 would push it out and leave a wrong,
    // smaller size.
    if (taille >> 60) return 0;  // beyond 64 bits
    taille = taille * 16 + chiffre;
  }
  return taille;
}

}  // namespace

std::string adresse_ollama() {
  const char* valeur = std::getenv("TORNIVEX_OLLAMA_ADDR");
  if (!valeur) return std::string(kAdresseServeur);
  std::string texte = valeur;
  if (texte.starts_with("localhost:")) texte = "127.0.0.1" + texte.substr(9);
  const auto a = lire_adresse(texte);
  // A bad or non-loopback value is not reported; the default address is used instead.
  if (!a || !est_bouclage(*a)) return std::string(kAdresseServeur);
  return texte;
}

namespace {

// Runs the steps in order and stops at the first failure. `methode` and `chemin` enter the request
// line unchanged, so the caller must keep blanks and line breaks out of them.
Result<ReponseOllama> echanger(std::string_view adresse, std::string_view methode, std::string_view chemin,
                               std::string_view corps, std::chrono::milliseconds lecture, const Delais& delais,
                               Horloge::time_point fin) {
  const auto a = lire_adresse(adresse);
  if (!a) return error("adresse invalide : invalid socket address syntax");
  auto connexion = connecter(*a, delais.connexion, fin);
  if (!connexion) return error(connexion.error());
  const int fd = (*connexion)->fd();

  std::string requete;
  requete.reserve(160 + corps.size());
  requete.append(methode).append(" ").append(chemin).append(" HTTP/1.1\r\nHost: ").append(adresse);
  requete.append("\r\nContent-Type: application/json\r\nContent-Length: ").append(std::to_string(corps.size()));
  // The close asked for here is what recevoir takes as the end of the answer.
  requete.append("\r\nConnection: close\r\n\r\n").append(corps);
  if (auto envoi = envoyer(fd, requete, delais.ecriture, fin); !envoi) return error(envoi.error());

  auto recu = recevoir(fd, lecture, fin, delais.taille_max);
  if (!recu) return error(recu.error());
  const std::string_view octets = *recu;
  const auto fin_tete = octets.find("\r\n\r\n");
  if (fin_tete == std::string_view::npos) return error("réponse HTTP incomplète");
  const std::string tete = utf8::remplacer_invalides(octets.substr(0, fin_tete));
  const auto statut = lire_statut(tete);
  if (!statut) return error("statut HTTP illisible");
  const std::string_view corps_recu = octets.substr(fin_tete + 4);
  // Chunks are decoded before invalid UTF-8 is replaced: a replacement can change the number of
  // bytes, which would put the chunk sizes out of step, and a character may be split between two
  // chunks.
  return ReponseOllama{*statut, utf8::remplacer_invalides(est_reponse_chunked(tete) ? decoder_chunked(corps_recu)
                                                                                    : std::string(corps_recu))};
}

}  // namespace

Result<ReponseOllama> requete_ollama(std::string_view adresse, std::string_view methode, std::string_view chemin,
                                     std::string_view corps, std::chrono::milliseconds lecture,
                                     const Delais& delais) {
  // Taken once, before connecting, so that connecting, sending and receiving draw on the same
  // allowance instead of each getting a fresh one.
  const auto fin = Horloge::now() + delais.total;
  const std::string abandon = "requête abandonnée : l'application se ferme";
  if (arret::demande()) return error(abandon);
  auto reponse = echanger(adresse, methode, chemin, corps, lecture, delais, fin);
  // A wait cut short by the end of the application, or by the total time-out,
  // is told as such rather than by the step's own cause.
  if (!reponse && arret::demande()) return error(abandon);
  // Only failures are reworded; a complete answer is returned even if the deadline has just
  // passed.
  if (!reponse && Horloge::now() >= fin)
    return error("réponse : délai total de " + std::to_string(delais.total.count() / 1000) + " s dépassé");
  return reponse;
}

bool est_reponse_chunked(std::string_view tete) {
  while (!tete.empty()) {
    const auto fin = tete.find('\n');
    // Without a line feed `fin` is npos and the substring is the whole rest, so a last line with
    // no ending is examined too.
    std::string ligne(tete.substr(0, fin));
    tete = fin == std::string_view::npos ? std::string_view() : tete.substr(fin + 1);
    if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
    ascii::make_lower(ligne);
    if (ligne.starts_with("transfer-encoding:") && ligne.find("chunked") != std::string::npos) return true;
  }
  return false;
}

// For "5\r\nhello\r\n0\r\n\r\n" the size line ends at 1, the data starts at 3 and the next chunk
// at 3 + 5 + 2 = 10, where size 0 ends the loop.
std::string decoder_chunked(std::string_view octets) {
  std::string sortie;
  std::size_t b = 0;
  // `b` can lie past the end when the last chunk lacks its closing CRLF; the first test keeps the
  // unsigned subtraction from wrapping.
  while (b <= octets.size() && octets.size() - b >= 2) {
    const auto crlf = octets.find("\r\n", b);
    if (crlf == std::string_view::npos) break;
    const std::string ligne = utf8::remplacer_invalides(octets.substr(b, crlf - b));
    std::string_view taille_texte = utf8::trim(ligne);
    taille_texte = taille_texte.substr(0, taille_texte.find(';'));
    const std::uint64_t taille = lire_taille(taille_texte);
    if (taille == 0) break;
    const std::size_t donnees = crlf + 2;
    // A chunk cut short is dropped whole and the earlier ones are kept. Comparing with the bytes
    // left avoids adding a huge `taille` to an offset, which could overflow.
    if (taille > octets.size() - donnees) break;
    sortie.append(octets.substr(donnees, taille));
    b = donnees + taille + 2;
  }
  return sortie;
}

}  // namespace tornivex::ollama
