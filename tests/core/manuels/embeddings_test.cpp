/*
 * Checks how texts are turned into vectors by a fake Ollama server. Texts go out in batches of at
 * most 32, the vectors come back in order and scaled to length 1, and a failure replaces the whole
 * result with its message. Tests keep the server's default answer, choose its vectors through
 * vecteur, or take over the answer with gerer. The fixture directs requests to the fake server for
 * as long as it lives.
 */
#include "manuels/embeddings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ollama/faux_serveur.h"

namespace tornivex::manuels {
namespace {

std::string montrer(const Result<std::vector<Vecteur>>& r) {
  // The prefix keeps errors apart from vectors. No vector at all gives "", while one empty vector
  // gives "()".
  if (!r) return "erreur " + r.error();
  std::string s;
  for (const auto& v : *r) {
    s += "(";
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (i) s += ' ';
      // Cut to five characters, not rounded: 2/3 shows as 0.666, and a minus sign costs one
      // decimal, as in -1.00.
      s += std::to_string(v[i]).substr(0, 5);
    }
    s += ")";
  }
  return s;
}

class Embeddings : public testing::Test {
 protected:
  // The server answers `corps` with `statut` to every request.
  void repondre(std::string statut, std::string corps) {
    // Captured by copy, because the server calls the handler after repondre has returned.
    serveur_.gerer([=](const test::RequeteRecue&) { return test::ReponseFaux{test::reponse_http(statut, corps)}; });
  }
  test::FauxServeur serveur_;
  // Declared after serveur_, whose address it needs, and so destroyed before it.
  test::AdresseOllama adresse_{serveur_.adresse()};
};

TEST_F(Embeddings, BatchesOf32InOrder) {
  std::vector<std::string> textes;
  for (int i = 0; i < 70; ++i) textes.push_back(std::string("t").append(std::to_string(i)));
  // The vector carries the number in the text: "t5" gives (5, 0), which comes back as (1, 0) after
  // scaling. Only "t0" gives a zero vector, which stays as it is.
  serveur_.vecteur = [](const std::string& t) { return std::vector<float>{std::stof(t.substr(1)), 0.0f}; };
  const auto v = vectoriser_textes("bge-m3", textes);
  ASSERT_TRUE(v) << v.error();
  ASSERT_EQ(v->size(), 70u);
  EXPECT_EQ((*v)[0], (Vecteur{0.0f, 0.0f}));
  for (int i = 1; i < 70; ++i) EXPECT_EQ((*v)[static_cast<std::size_t>(i)], (Vecteur{1.0f, 0.0f})) << i;
  const auto requetes = serveur_.requetes();
  ASSERT_EQ(requetes.size(), 3u);
  std::vector<std::size_t> tailles;
  for (const auto& r : requetes) tailles.push_back(nlohmann::json::parse(r.corps)["input"].size());
  // 70 texts make two full batches and a rest of 6, which starts at t64.
  EXPECT_EQ(tailles, (std::vector<std::size_t>{32, 32, 6}));
  EXPECT_TRUE(requetes[0].brute.starts_with("POST /api/embed HTTP/1.1\r\n"));
  EXPECT_TRUE(requetes[2].corps == R"({"input":["t64","t65","t66","t67","t68","t69"],"model":"bge-m3","truncate":true})")
      << requetes[2].corps;
}

TEST_F(Embeddings, NoTextNoRequest) {
  // An empty list is a success with no vectors, reached without calling the server.
  EXPECT_EQ(montrer(vectoriser_textes("bge-m3", {})), "");
  EXPECT_TRUE(serveur_.requetes().empty());
}

TEST_F(Embeddings, Answers) {
  const std::string longue(500, 'x');
  // Within a vector, an entry that is not a number counts as 0, but an "embeddings" entry that is
  // not an array is an error. Any status but 200 fails, even 201, and its message quotes at most
  // 200 characters of the body. For a body that is not JSON, the text is the parser's own.
  struct Cas {
    const char* statut;
    std::string corps;
    std::string attendu;
  } cas[] = {
      {"200 OK", R"({"embeddings":[[3,4]]})", "(0.600 0.800)"},
      {"200 OK", R"({"embeddings":[[0,0]]})", "(0.000 0.000)"},
      {"200 OK", R"({"embeddings":[[]]})", "()"},
      {"200 OK", R"({"embeddings":[[1,"x",null]]})", "(1.000 0.000 0.000)"},
      {"200 OK", R"({"embeddings":[[-2,true,[1],{"a":1},0.0]]})", "(-1.00 0.000 0.000 0.000 0.000)"},
      {"200 OK", R"({"model":"m","embeddings":[[1],[0,2]],"x":1})", "(1.000)(0.000 1.000)"},
      {"200 OK", R"({"embeddings":[]})", ""},
      {"200 OK", R"({"embedding":[0.1]})", "erreur réponse sans embeddings"},
      {"200 OK", R"({"embeddings":{"a":[1]}})", "erreur réponse sans embeddings"},
      {"200 OK", R"([[1]])", "erreur réponse sans embeddings"},
      {"200 OK", R"({"embeddings":[0.1]})", "erreur vecteur illisible"},
      {"200 OK", "pas du JSON",
       "erreur [json.exception.parse_error.101] parse error at line 1, column 1: syntax error while parsing value - "
       "invalid literal; last read: 'p'"},
      {"201 Created", R"({"embeddings":[[1]]})", "erreur Ollama /api/embed : statut 201 {\"embeddings\":[[1]]}"},
      {"404 Not Found", longue, "erreur Ollama /api/embed : statut 404 " + std::string(200, 'x')},
      {"500 Error", std::string(150, 'x') + std::string(100, '\xC3') , ""},
  };
  for (const auto& c : cas) {
    repondre(c.statut, c.corps);
    const auto r = montrer(vectoriser_textes("m", {"q"}));
    // This row's expected text is built here: 150 letters and 50 replacement characters make the
    // 200 that are kept.
    if (std::string(c.statut) == "500 Error") {
      // 200 characters, not bytes: each invalid byte became one U+FFFD.
      std::string attendu = "erreur Ollama /api/embed : statut 500 " + std::string(150, 'x');
      for (int i = 0; i < 50; ++i) attendu += "\uFFFD";
      EXPECT_EQ(r, attendu);
      continue;
    }
    EXPECT_EQ(r, c.attendu) << c.corps;
  }
}

TEST_F(Embeddings, TransportErrorPassesUnchanged) {
  serveur_.gerer([](const test::RequeteRecue&) { return test::ReponseFaux{"HTTP/1.1\r\n\r\n"}; });
  // Unlike a status error, this one gets no "Ollama /api/embed" in front.
  EXPECT_EQ(montrer(vectoriser_textes("m", {"q"})), "erreur statut HTTP illisible");
}

TEST_F(Embeddings, SecondBatchFailingGivesOnlyItsError) {
  serveur_.gerer([this](const test::RequeteRecue&) -> std::optional<test::ReponseFaux> {
    // The request being answered is already in the list: at the first one the size is 1 and the
    // default answer is used, at the second it is 2 and the error goes out. The return type is
    // spelled out because the two returns differ in type.
    if (serveur_.requetes().size() < 2) return std::nullopt;
    return test::ReponseFaux{test::reponse_http("500 Internal Server Error", "model unloaded")};
  });
  std::vector<std::string> textes(40, "t");
  // 40 texts make batches of 32 and 8. The 32 vectors already received are dropped, and the failed
  // batch is not sent again.
  EXPECT_EQ(montrer(vectoriser_textes("m", textes)), "erreur Ollama /api/embed : statut 500 model unloaded");
  EXPECT_EQ(serveur_.requetes().size(), 2u);
}

TEST(Normalisation, UnitLength) {
  Vecteur v{1.0f, 2.0f, 2.0f};
  normaliser(v);
  // The length is the root of 1 + 4 + 4, so 3.
  EXPECT_EQ(v, (Vecteur{1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f}));
  Vecteur petit{1e-20f, 0.0f};
  normaliser(petit);
  // The divisor is never below 1e-12, so this vector becomes 1e-8 long instead of 1. The same
  // floor lets a zero vector through without dividing by zero.
  EXPECT_EQ(petit, (Vecteur{1e-20f / 1e-12f, 0.0f}));
}

}  // namespace
}  // namespace tornivex::manuels
