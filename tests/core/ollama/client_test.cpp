/*
 * Checks the Ollama HTTP client over real loopback sockets: the exact bytes it sends, how it reads
 * a status and a body, when it gives up, and which server address it picks. A test that needs an
 * answer starts a FauxServeur on its own port, may install a handler with gerer, then calls
 * requete_ollama and compares one string built by montrer. The chunked helpers and the address
 * choice are called directly, with no server. Error texts are matched in full, so rewording one in
 * the client means changing it here too.
 */
#include "ollama/client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ollama/faux_serveur.h"

namespace tornivex::ollama {
namespace {

using namespace std::chrono_literals;
using test::FauxServeur;
using test::ReponseFaux;
using test::reponse_http;

// Folds both outcomes into one string, "200 body" or "erreur text", so that a table needs a single
// expected column and a failed comparison prints what really came back.
std::string montrer(const Result<ReponseOllama>& r) {
  return r ? std::to_string(r->statut) + " " + r->corps : "erreur " + r.error();
}

TEST(ClientOllama, RequestHeadIsExact) {
  FauxServeur serveur;
  // No handler is installed, so the default endpoints answer. ASSERT stops the test here on
  // failure, because the indexes into the recorded requests below rely on both calls having got
  // through.
  ASSERT_TRUE(requete_ollama(serveur.adresse(), "GET", "/api/tags", "", 1s));
  ASSERT_TRUE(requete_ollama(serveur.adresse(), "POST", "/api/generate", "{\"a\":\"é\"}", 1s));
  const auto requetes = serveur.requetes();
  ASSERT_EQ(requetes.size(), 2u);
  const std::string hote = "Host: " + serveur.adresse() + "\r\n";
  EXPECT_EQ(requetes[0].brute, "GET /api/tags HTTP/1.1\r\n" + hote +
                                   "Content-Type: application/json\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  // Content-Length counts bytes, not characters: the body has 9 characters, but "é" takes two
  // bytes in UTF-8, which gives 10.
  EXPECT_EQ(requetes[1].brute, "POST /api/generate HTTP/1.1\r\n" + hote +
                                   "Content-Type: application/json\r\nContent-Length: 10\r\nConnection: close\r\n\r\n"
                                   "{\"a\":\"é\"}");
}

TEST(ClientOllama, Responses) {
  struct Cas {
    // Printed with a failed comparison, since the raw responses are hard to tell apart.
    const char* nom;
    std::string reponse;
    // The status has to fit in 16 bits: 65535 passes and 65536 is unreadable. A leading plus sign
    // and zeros are accepted, so "+0200" reads as 200. A missing blank line gives "incomplète",
    // while a complete head without a usable code gives "illisible".
    std::string attendu;
  } cas[] = {
      {"404 is a result", "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\n\r\nabsent", "404 absent"},
      {"body after the first blank line", "HTTP/1.1 200 OK\r\n\r\n{}\r\n\r\nx", "200 {}\r\n\r\nx"},
      {"content-length not used", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nabcdef", "200 abcdef"},
      {"plus sign and leading zeros", "HTTP/1.0 +0200 OK\r\n\r\n", "200 "},
      {"status 65535", "HTTP/1.1 65535 X\r\n\r\n", "65535 "},
      {"tabs separate tokens", "HTTP/1.1\t201\tCreated\r\n\r\n", "201 "},
      {"no-break space separates tokens", "HTTP/1.1\u00A0202 Accepted\r\n\r\n", "202 "},
      {"invalid UTF-8 body", "HTTP/1.1 200 OK\r\n\r\na\xFF\xC3", "200 a\uFFFD\uFFFD"},
      {"no code", "HTTP/1.1 OK\r\n\r\n", "erreur statut HTTP illisible"},
      {"code too large", "HTTP/1.1 2000000 OK\r\n\r\n", "erreur statut HTTP illisible"},
      {"code 65536", "HTTP/1.1 65536 OK\r\n\r\n", "erreur statut HTTP illisible"},
      {"sign alone", "HTTP/1.1 + OK\r\n\r\n", "erreur statut HTTP illisible"},
      {"minus sign", "HTTP/1.1 -200 OK\r\n\r\n", "erreur statut HTTP illisible"},
      {"one token", "HTTP/1.1\r\n\r\n", "erreur statut HTTP illisible"},
      {"empty head", "\r\n\r\nbody", "erreur statut HTTP illisible"},
      {"cut before the blank line", "HTTP/1.1 200 OK\r\nContent-Type: x\r\n", "erreur réponse HTTP incomplète"},
      {"nothing at all", "", "erreur réponse HTTP incomplète"},
      {"three bytes", "\r\n\r", "erreur réponse HTTP incomplète"},
      {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n5;x=1\r\npedia\r\n0\r\n\r\n",
       "200 Wikipedia"},
      {"chunked in any case", "HTTP/1.1 200 OK\r\ntransfer-ENCODING: gzip, Chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
       "200 abc"},
      {"chunked cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n9\r\npe", "200 Wiki"},
      {"blank before the colon", "HTTP/1.1 200 OK\r\nTransfer-Encoding : chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
       "200 3\r\nabc\r\n0\r\n\r\n"},
  };
  for (const auto& c : cas) {
    FauxServeur serveur;
    // The handler holds a reference to the current case. That is sound because the server is
    // declared inside the loop body, so its threads are joined before the next case begins.
    serveur.gerer([&](const test::RequeteRecue&) { return ReponseFaux{c.reponse}; });
    const auto r = requete_ollama(serveur.adresse(), "GET", "/api/tags", "", 1s);
    EXPECT_EQ(montrer(r), c.attendu) << c.nom;
  }
}

TEST(ClientOllama, ChunkedHeader) {
  struct Cas {
    // The head is passed without the blank line that ends it. The field name must start its line
    // and touch the colon, which is why a blank on either side of the name gives false; the case
    // of name and value does not matter, and "\n" alone also ends a line.
    const char* tete;
    bool chunked;
  } cas[] = {
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked", true},
      {"HTTP/1.1 200 OK\r\nTRANSFER-ENCODING:chunked\r\nX: y", true},
      {"HTTP/1.1 200 OK\nTransfer-Encoding: gzip, chunked", true},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding : chunked", false},
      {"HTTP/1.1 200 OK\r\n Transfer-Encoding: chunked", false},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: CHUNKED", true},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: identity", false},
      {"HTTP/1.1 200 OK\r\nX-Transfer-Encoding: chunked", false},
  };
  for (const auto& c : cas) EXPECT_EQ(est_reponse_chunked(c.tete), c.chunked) << c.tete;
}

TEST(ClientOllama, ChunkedDecoding) {
  struct Cas {
    // Sizes are hexadecimal, so "a" announces 10 bytes. Decoding stops at the first size it can't
    // read or can't satisfy and keeps what came before: "ZZ" after "Wiki" leaves "Wiki", while "A"
    // followed by 3 bytes leaves nothing. A last chunk without its line end still counts, as
    // "3\r\nabc" shows.
    std::string octets;
    std::string attendu;
  } cas[] = {
      {"4\r\nWiki\r\n5;x=1\r\npedia\r\n0\r\n\r\n", "Wikipedia"},
      {"4\r\nWiki\r\nZZ\r\nabc\r\n", "Wiki"},
      {"A\r\nabc", ""},
      {"a\r\n0123456789\r\n", "0123456789"},
      {"+3\r\nabc\r\n", "abc"},
      {" 3 \r\nabc\r\n", "abc"},
      {"3 ;x\r\nabc\r\n", ""},  // the blank before ";" stays after trimming
      {"3\r\nabcXY2\r\nde\r\n", "abcde"},  // the two bytes after the data are not checked
      {"\r\nabc", ""},
      {"3\r\nabc\r\n0\r\nTrailer: x\r\n\r\n", "abc"},
      {"11111111111111111\r\nabc", ""},  // beyond 64 bits counts as 0
      {"3\r\nabc", "abc"},
      {"3", ""},
      {"", ""},
  };
  for (const auto& c : cas) EXPECT_EQ(decoder_chunked(c.octets), c.attendu) << c.octets;
}

TEST(ClientOllama, NoServerListening) {
  // A port that was just free: nothing listens on it any more.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address leaves the port at 0, which asks bind for any free port; getsockname then
  // reads back the one chosen.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t taille = sizeof a;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &taille), 0);
  ::close(fd);
  // sin_port is in network byte order. Printed without ntohs on a little-endian machine, port 80
  // would come out as 20480.
  const auto r = requete_ollama("127.0.0.1:" + std::to_string(ntohs(a.sin_port)), "GET", "/api/tags", "", 1s);
  EXPECT_EQ(montrer(r), "erreur Ollama injoignable : Connection refused");
}

TEST(ClientOllama, InvalidAddress) {
  for (const char* adresse : {"", "127.0.0.1", "localhost:11434", "127.0.0.1:99999", "1.2.3:80", "::1:80"})
    EXPECT_EQ(montrer(requete_ollama(adresse, "GET", "/api/tags", "", 1s)),
              "erreur adresse invalide : invalid socket address syntax")
        << adresse;
}

TEST(ClientOllama, SilentServerTimesOut) {
  FauxServeur serveur;
  // The second field is silence: the connection stays open with nothing sent, so neither data nor
  // an end of stream arrives and the 100 ms read time-out has to end the call.
  serveur.gerer([](const test::RequeteRecue&) { return ReponseFaux{"", true}; });
  EXPECT_EQ(montrer(requete_ollama(serveur.adresse(), "GET", "/api/tags", "", 100ms)),
            "erreur réponse : Connection timed out");
}

// A server that keeps sending, however slowly, or sends without end, is cut
// off by the total time-out and the size cap.
TEST(ClientOllama, AnswerBounds) {
  Delais bornes;
  // The read time-out passed below is also 1 s, but it can't end the slow case: bytes arrive about
  // 50 ms apart, and more than 1000 of them would take over 50 s. The total limit is what cuts it
  // off.
  bornes.total = 1s;
  // 1u << 20 is 1048576 bytes, the "1 Mio" of the error text. A response of exactly that size is
  // still accepted by the cap; being all "a" with no blank line, it then fails as an incomplete
  // head, which shows that the cap did not trigger.
  bornes.taille_max = 1u << 20;
  struct Cas {
    const char* nom;
    ReponseFaux reponse;
    std::string attendu;
  } cas[] = {
      {"one byte every 50 ms", ReponseFaux{reponse_http("200 OK", std::string(1000, 'a')), false, 50ms},
       "erreur réponse : délai total de 1 s dépassé"},
      {"more than the cap", ReponseFaux{reponse_http("200 OK", std::string(3u << 20, 'a'))},
       "erreur réponse : plus de 1 Mio"},
      {"just the cap", ReponseFaux{std::string(1u << 20, 'a')}, "erreur réponse HTTP incomplète"},
  };
  for (const auto& c : cas) {
    FauxServeur serveur;
    serveur.gerer([&](const test::RequeteRecue&) { return c.reponse; });
    EXPECT_EQ(montrer(requete_ollama(serveur.adresse(), "GET", "/api/tags", "", 1s, bornes)), c.attendu) << c.nom;
  }
}

TEST(ClientOllama, ServerAddressOverride) {
  struct Cas {
    const char* valeur;
    const char* adresse;
  } cas[] = {
      {"127.0.0.1:5000", "127.0.0.1:5000"},
      {"127.1.2.3:80", "127.1.2.3:80"},
      {"localhost:8080", "127.0.0.1:8080"},
      {"[::1]:9000", "[::1]:9000"},
      {"10.0.0.1:11434", "127.0.0.1:11434"},
      {"192.168.1.5:11434", "127.0.0.1:11434"},
      {"[::2]:9000", "127.0.0.1:11434"},
      {"example.com:80", "127.0.0.1:11434"},
      {"127.0.0.1", "127.0.0.1:11434"},
      {"", "127.0.0.1:11434"},
  };
  for (const auto& c : cas) {
    test::AdresseOllama env(c.valeur);
    EXPECT_EQ(adresse_ollama(), c.adresse) << c.valeur;
  }
  // The last override ended with its loop iteration, so the default address applies again.
  EXPECT_EQ(adresse_ollama(), "127.0.0.1:11434");
}

}  // namespace
}  // namespace tornivex::ollama
