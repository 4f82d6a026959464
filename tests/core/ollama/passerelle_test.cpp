/*
 * Tests the "ollama" command from its JSON arguments to the bytes that reach a server. The fixture
 * starts a FauxServeur, points the address override at it and calls the command through a real
 * dispatcher; the tests then compare both the answer and the requests the server recorded. Refused
 * arguments must leave that record empty. The last test calls delai_lecture directly to fix the
 * range of the read time-out.
 */
#include "ollama/passerelle.h"

#include <gtest/gtest.h>

#include "ipc/dispatcher.h"
#include "ollama/faux_serveur.h"

namespace tornivex::ollama {
namespace {

class CommandeOllama : public testing::Test {
 protected:
  // Any answer kind other than Json is shown as "erreur ", so one string carries both the kind and
  // the body.
  std::string appeler(std::string_view payload) {
    const auto a = dispatcher_.call("ollama", ipc::Payload{ipc::Json::parse(payload)});
    return (a.kind == ipc::Answer::Kind::Json ? "json " : "erreur ") + a.body;
  }
  // The order of these members matters: the server must be listening before its address can be put
  // in the environment, and the override must end before the server does.
  test::FauxServeur serveur_;
  test::AdresseOllama adresse_{serveur_.adresse()};
  ipc::Dispatcher dispatcher_{ipc::Context{}};
};

TEST_F(CommandeOllama, ForwardsAndAnswersStatusAndBody) {
  struct Cas {
    const char* payload;
    const char* attendu;
    // The method depends on "corps": absent or null sends GET, while a string sends POST, even an
    // empty one with length 0. The number after the request line is the Content-Length, such as 13
    // for {"model":"m"}.
    const char* ligne;  // request line and length sent
  } cas[] = {
      {R"({"chemin":"/api/tags","delaiMs":5000})", R"(json {"statut":200,"corps":"{\"models\":[{\"name\":\"bge-m3:latest\"}]}"})",
       "GET /api/tags HTTP/1.1 0"},
      {R"({"chemin":"/api/tags","corps":null,"delaiMs":0})", "", "GET /api/tags HTTP/1.1 0"},
      {R"({"chemin":"/api/tags","corps":"","delaiMs":0})", "", "POST /api/tags HTTP/1.1 0"},
      {R"({"chemin":"/api/generate","corps":"{\"model\":\"m\"}","delaiMs":15000})",
       R"(json {"statut":200,"corps":"{\"response\":\"G71 U2 R1\",\"done\":true}"})", "POST /api/generate HTTP/1.1 13"},
      {R"({"chemin":"/api/","delaiMs":10})", R"(json {"statut":404,"corps":"absent"})", "GET /api/ HTTP/1.1 0"},
      {R"({"chemin":"/api/chat?x=%20","corps":"{}","delaiMs":10})", R"(json {"statut":404,"corps":"absent"})",
       "POST /api/chat?x=%20 HTTP/1.1 2"},
  };
  for (const auto& c : cas) {
    // The server lives for the whole test and its record keeps growing, so each case is checked as
    // one request more than before.
    const auto avant = serveur_.requetes().size();
    const auto reponse = appeler(c.payload);
    // An empty expectation skips the comparison of the answer; those rows are about the request
    // sent.
    if (*c.attendu) {
      EXPECT_EQ(reponse, c.attendu) << c.payload;
    }
    const auto requetes = serveur_.requetes();
    ASSERT_EQ(requetes.size(), avant + 1) << c.payload;
    const auto& brute = requetes.back().brute;
    const auto longueur = brute.substr(brute.find("Content-Length: ") + 16);
    EXPECT_EQ(brute.substr(0, brute.find("\r\n")) + " " + longueur.substr(0, longueur.find("\r\n")), c.ligne)
        << c.payload;
  }
}

TEST_F(CommandeOllama, RefusedPathsSendNothing) {
  // The doubled backslashes survive into the JSON text and become real control characters when the
  // payload is parsed. Blanks and control characters must be refused because the path goes into
  // the request line, where "\r\n" would end it and start headers or a second request. The "/api/"
  // prefix is matched with its case and its final slash.
  for (const char* chemin : {"/API/tags", "api/tags", "/apix", "", "/api", "/api/tags HTTP/1.1\\r\\nHost: x\\r\\n\\r\\nGET /x",
                             "/api/a b", "/api/a\\tb", "/api/a\\nb", "/api/\\u007f", "/api/\\u0085", "/api/\\u0000"}) {
    EXPECT_EQ(appeler(std::string(R"({"chemin":")") + chemin + R"(","delaiMs":10})"), "erreur chemin refusé") << chemin;
  }
  EXPECT_TRUE(serveur_.requetes().empty());
}

TEST_F(CommandeOllama, ArgumentErrors) {
  EXPECT_EQ(appeler(R"({"corps":"x","delaiMs":10})"),
            "erreur invalid args `chemin` for command `ollama`: command ollama missing required key chemin");
  EXPECT_EQ(appeler(R"({"chemin":"/api/tags","corps":3,"delaiMs":10})"),
            "erreur invalid args `corps` for command `ollama`: invalid type: integer `3`, expected a string");
  EXPECT_EQ(appeler(R"({"chemin":"/api/tags"})"),
            "erreur invalid args `delaiMs` for command `ollama`: command ollama missing required key delaiMs");
  EXPECT_TRUE(serveur_.requetes().empty());
}

TEST_F(CommandeOllama, ErrorTextsPassUnchanged) {
  // Without a numeric code after the version, the client fails by itself; its error text has to
  // reach the caller with nothing added.
  serveur_.gerer([](const test::RequeteRecue&) { return test::ReponseFaux{"HTTP/1.1 OK\r\n\r\n"}; });
  EXPECT_EQ(appeler(R"({"chemin":"/api/tags","delaiMs":10})"), "erreur statut HTTP illisible");
}

TEST_F(CommandeOllama, SilenceEndsAfterTheLeastReadTimeOut) {
  serveur_.gerer([](const test::RequeteRecue&) { return test::ReponseFaux{"", true}; });
  // A delay of 0 is raised to 500 ms, so the call waits about half a second instead of failing at
  // once or waiting for ever.
  EXPECT_EQ(appeler(R"({"chemin":"/api/tags","delaiMs":0})"), "erreur réponse : Connection timed out");
}

TEST(DelaiLecture, ClampedToHalfASecondAndTenMinutes) {
  struct Cas {
    std::uint64_t ms;
    std::int64_t attendu;
  } cas[] = {{0, 500}, {499, 500}, {500, 500}, {5000, 5000}, {600000, 600000}, {600001, 600000},
             {10000000, 600000}, {UINT64_MAX, 600000}};
  for (const auto& c : cas) EXPECT_EQ(delai_lecture(c.ms).count(), c.attendu) << c.ms;
}

}  // namespace
}  // namespace tornivex::ollama
