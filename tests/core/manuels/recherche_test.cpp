/*
 * Checks the search of the manuals, from the ranking functions on their own to the commands run
 * against a fake embedding server. A search scores passages by words and, when the index has
 * vectors and the server answers, by closeness to the question's vector; the two rankings are then
 * fused and cut to k. The fixture tests index pages first, then search, and read the server's
 * record of requests to see what was sent. The cache of passages outlives a search, so several
 * tests check when it must be rebuilt.
 */
#include "manuels/recherche.h"

#include <cmath>
#include <future>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "manuels/environnement.h"

namespace tornivex::manuels {
namespace {

namespace fs = std::filesystem;

// Each passage has a page of its own, so the rule of one passage per page removes none of them.
std::vector<Passage> pages_distinctes(std::size_t n) {
  std::vector<Passage> p;
  for (std::size_t i = 0; i < n; ++i) p.push_back({"m.pdf", i + 1, "t"});
  return p;
}

// A passage at rank r, counted from 0, earns 1 / (60 + r) from each ranking that holds it. A word
// score must be positive to be ranked, while a vector score is ranked even when negative, and NaN
// goes last. The last argument is k, and 0 means no limit.
TEST(Fusion, HandComputedOrder) {
  const auto passages = pages_distinctes(5);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Words: 1, then 2 and 4 (equal, position order). Vectors: 1, 2, 3, 0, 4.
  // Fused: 1 = 1/60 + 1/60; 2 = 1/61 + 1/61; 4 = 1/62 + 1/64; 3 = 1/62;
  // 0 = 1/63.
  EXPECT_EQ(fusionner_classements(passages, {0, 2, 1, 0, 1}, std::vector<float>{0.1f, 0.9f, 0.5f, 0.2f, nan}, 0),
            (std::vector<std::size_t>{1, 2, 4, 3, 0}));
  // Words alone: only positive scores count.
  EXPECT_EQ(fusionner_classements(passages, {0, 2, 1, -1, 1}, std::nullopt, 0), (std::vector<std::size_t>{1, 2, 4}));
  EXPECT_TRUE(fusionner_classements(passages, {0, 0, 0, 0, 0}, std::nullopt, 0).empty());
  // First by words and last of five by vectors (1/60 + 1/64) after second
  // by words and first by vectors (1/61 + 1/60).
  EXPECT_EQ(fusionner_classements(passages, {3, 2, 0, 0, 0}, std::vector<float>{-1, 0.9f, 0.5f, 0.6f, 0.7f}, 2),
            (std::vector<std::size_t>{1, 0}));
}

// Passages 0 and 1 share a.pdf page 1, so the better one, 1, stands for that page. b.pdf page 1 is
// another page and stays. A k above the number of pages left adds nothing.
TEST(Fusion, OnePassagePerPageAndK) {
  std::vector<Passage> passages{{"a.pdf", 1, "x"}, {"a.pdf", 1, "y"}, {"b.pdf", 1, "z"}, {"a.pdf", 2, "w"}};
  const std::vector<float> mots{1, 4, 3, 2};
  EXPECT_EQ(fusionner_classements(passages, mots, std::nullopt, 0), (std::vector<std::size_t>{1, 2, 3}));
  EXPECT_EQ(fusionner_classements(passages, mots, std::nullopt, 2), (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(fusionner_classements(passages, mots, std::nullopt, 9), (std::vector<std::size_t>{1, 2, 3}));
}

// Each ranking keeps its best 200. Words keep passages 0 to 199, the reversed scores keep 50 to
// 249, and together they cover all 250.
TEST(Fusion, TwoHundredPerRanking) {
  const auto passages = pages_distinctes(250);
  std::vector<float> mots(250);
  for (std::size_t i = 0; i < 250; ++i) mots[i] = 1000.0f - static_cast<float>(i);
  const auto seuls_mots = fusionner_classements(passages, mots, std::nullopt, 0);
  ASSERT_EQ(seuls_mots.size(), 200u);
  EXPECT_EQ(seuls_mots.back(), 199u);
  // Reversed by vectors: the last 200 get a vector share.
  std::vector<float> cosinus(mots.rbegin(), mots.rend());
  EXPECT_EQ(fusionner_classements(passages, mots, cosinus, 0).size(), 250u);
}

// Scores are plain dot products, with no division by the lengths. The comparison is exact, so the
// additions must run in component order: another order may round differently.
TEST(Cosinus, DotProductsInComponentOrder) {
  Vecteurs v;
  std::vector<std::vector<float>> stockes;
  for (int i = 0; i < 19; ++i) {
    std::vector<float> x;
    const int dim = (i == 5 || i == 17) ? 2 : 3;  // two of another length
    for (int j = 0; j < dim; ++j) x.push_back(std::sin(static_cast<float>(i * 3 + j)));
    stockes.push_back(x);
    v.ajouter(x);
  }
  v.ajouter({});
  const std::vector<float> q{0.3f, -0.5f, 0.8f};
  const auto scores = scores_cosinus(v, q);
  ASSERT_EQ(scores.size(), 20u);
  for (std::size_t i = 0; i < 19; ++i) {
    float attendu = std::numeric_limits<float>::lowest();
    if (stockes[i].size() == 3) attendu = ((0.0f + stockes[i][0] * q[0]) + stockes[i][1] * q[1]) + stockes[i][2] * q[2];
    EXPECT_EQ(scores[i], attendu) << i;
  }
  // A vector whose length differs from the question's, the empty one included, gets the lowest
  // float. It keeps its place, so scores and passages share their positions.
  EXPECT_EQ(scores[19], -3.4028235e38f);
}

// Name, size and date make up the signature and the path does not, so a changed PDF changes it.
TEST(Signature, OfTheListing) {
  EXPECT_EQ(signature_manuels({}), "");
  EXPECT_EQ(signature_manuels({{"a.pdf", "/m/a.pdf", 12, 1700000000}, {"b:c.pdf", "/m/b:c.pdf", 0, 0}}),
            "a.pdf:12:1700000000;b:c.pdf:0:0;");
}

// A page of its own on the theme of `mots`.
std::string page(const std::string& mots) { return mots + " " + std::string(60, '.'); }

// Runs the real commands on the fake server, whose vectors are replaced by ones that can be worked
// out by hand.
class Recherche : public EnvironnementManuels {
 protected:
  Recherche() {
    // Meaning vectors: one component per theme, so a question about
    // threading is near the threading passages without a word in common.
    serveur_.vecteur = [](const std::string& texte) {
      const auto a = [&](const char* mot) { return texte.find(mot) != std::string::npos ? 1.0f : 0.0f; };
      // The constant 0.1 keeps a text without any theme from having a zero vector, which has no
      // direction to compare.
      return std::vector<float>{a("filet") + a("pas"), a("broche") + a("tours"), 0.1f};
    };
  }
  // "manuel:page " of each passage found.
  static std::string pages(const std::string& reponse) {
    // An error reply is returned unchanged, so a failed assertion shows its message instead of a
    // JSON parsing exception.
    if (!reponse.starts_with("json ")) return reponse;
    std::string s;
    for (const auto& p : nlohmann::json::parse(reponse.substr(5)))
      s += p["manuel"].get<std::string>() + ":" + p["page"].dump() + " ";
    return s;
  }
  std::vector<std::string> questions_embarquees() {
    std::vector<std::string> q;
    for (const auto& r : serveur_.requetes()) {
      const auto corps = nlohmann::json::parse(r.corps);
      // Requests with a single input are taken as questions. Indexing a one-passage manual sends a
      // single input too, so a test that does so must count what was there before its search.
      if (corps["input"].size() == 1) q.push_back(corps["input"][0].get<std::string>());
    }
    return q;
  }
};

// Neither a missing Manuels folder nor a PDF without an index is an error: both give an empty
// list.
TEST_F(Recherche, NothingToSearch) {
  EXPECT_EQ(chercher("broche"), "json []");
  poser_pdf("a.pdf");
  EXPECT_EQ(chercher("broche"), "json []");
}

TEST_F(Recherche, ByWordsAlone) {
  poser_pdf("a.pdf");
  ASSERT_EQ(indexer("a.pdf", {page("G71 cycle de chariotage"), page("G76 filetage"), page("G96 vitesse de coupe")}),
            "json 3");
  EXPECT_EQ(chercher("filetage G76"), R"(json [{"manuel":"a.pdf","page":2,"texte":"G76 filetage )" +
                                          std::string(60, '.') + "\"}]");
  // The extension is searched along with the question: "de" is on pages 1 and 3, and "G96" puts
  // page 3 first.
  EXPECT_EQ(pages(chercher("de", 8, "G96")), "a.pdf:3 a.pdf:1 ");
  EXPECT_EQ(chercher("tournevis"), "json []");
  EXPECT_TRUE(serveur_.requetes().empty());
}

// Page 13 repeats the word most and comes first; the others follow in page order. It makes two
// passages, hence 14 for 13 pages. The default k of 8 cuts the list, and 0 returns every page.
TEST_F(Recherche, KPassagesFromDistinctPages) {
  poser_pdf("a.pdf");
  std::vector<std::string> textes;
  for (int i = 0; i < 12; ++i) textes.push_back(page("broche " + std::string(static_cast<std::size_t>(i), 'x')));
  // One long page: two passages of page 13, only one returned.
  std::string longue;
  for (int i = 0; i < 40; ++i) longue += "broche broche broche " + std::string(40, 'y') + "\n";
  textes.push_back(longue);
  ASSERT_EQ(indexer("a.pdf", textes), "json 14");
  EXPECT_EQ(pages(chercher("broche")), "a.pdf:13 a.pdf:1 a.pdf:2 a.pdf:3 a.pdf:4 a.pdf:5 a.pdf:6 a.pdf:7 ");
  EXPECT_EQ(pages(chercher("broche", 0)),
            "a.pdf:13 a.pdf:1 a.pdf:2 a.pdf:3 a.pdf:4 a.pdf:5 a.pdf:6 a.pdf:7 a.pdf:8 a.pdf:9 a.pdf:10 a.pdf:11 a.pdf:12 ");
}

// The question's vector is (1, 0, 0.1). Page 1 has the same, and page 3, (0, 0, 0.1), is nearer in
// direction than page 2, (0, 1, 0.1): a cosine of about 0.1 against 0.01.
TEST_F(Recherche, WithVectors) {
  poser_pdf("a.pdf");
  ASSERT_EQ(indexer("a.pdf", {page("G76 filetage"), page("G96 broche"), page("G71 chariotage")}, "bge-m3"), "json 3");
  EXPECT_EQ(serveur_.vecteurs_donnes, 3);
  // No word in common: the vector ranking still gives passages, up to k.
  EXPECT_EQ(pages(chercher("quel pas ?", 2)), "a.pdf:1 a.pdf:3 ");
  // The question and the extension are joined by a blank even when the extension is empty, which
  // leaves one at the end.
  EXPECT_EQ(questions_embarquees(), std::vector<std::string>{"quel pas ? "});
  // Without the server the search goes on by words.
  serveur_.gerer([](const test::RequeteRecue&) { return test::ReponseFaux{"HTTP/1.1 500 X\r\n\r\n"}; });
  EXPECT_EQ(pages(chercher("broche")), "a.pdf:2 ");
}

// The prefix goes to the question when the model's name starts with "qwen3-embedding", and the
// comparison is case-sensitive: the capital Q gets none.
TEST_F(Recherche, InstructionPrefixForQwen3Embedding) {
  struct Cas {
    const char* modele;
    const char* texte;
  } cas[] = {
      {"qwen3-embedding:4b",
       "Instruct: Given a question from a CNC lathe programmer, retrieve the manual passage that answers it\n"
       "Query: broche G96"},
      {"bge-m3", "broche G96"},
      {"Qwen3-Embedding:4b", "broche G96"},
  };
  poser_pdf("a.pdf");
  for (const auto& c : cas) {
    ASSERT_EQ(indexer("a.pdf", {page("broche")}, c.modele), "json 1");
    // Counted after indexing, because the single passage just indexed also looks like a question
    // to questions_embarquees.
    const auto avant = questions_embarquees().size();
    chercher("broche", 8, "G96");
    const auto q = questions_embarquees();
    ASSERT_EQ(q.size(), avant + 1) << c.modele;
    EXPECT_EQ(q.back(), c.texte) << c.modele;
  }
}

TEST_F(Recherche, IndexingClearsTheCache) {
  poser_pdf("a.pdf");
  ASSERT_EQ(indexer("a.pdf", {page("broche")}), "json 1");
  EXPECT_EQ(pages(chercher("broche")), "a.pdf:1 ");
  // Same PDF, same listing: only the cleared cache shows the new index.
  ASSERT_EQ(indexer("a.pdf", {page("rien"), page("broche")}), "json 2");
  EXPECT_EQ(pages(chercher("broche")), "a.pdf:2 ");
  // A new PDF not indexed yet changes the listing: same passages.
  poser_pdf("b.pdf");
  EXPECT_EQ(pages(chercher("broche")), "a.pdf:2 ");
  // Saved again: its index is stale and skipped, its files stay.
  fs::last_write_time(manuels() / "a.pdf", fs::last_write_time(manuels() / "a.pdf") - std::chrono::hours(1));
  EXPECT_EQ(chercher("broche"), "json []");
  // The size is still 8 bytes, so the key is the same and the date alone tells that the index is
  // stale.
  EXPECT_TRUE(fs::exists(index() / "a_pdf-8.json"));
}

TEST_F(Recherche, FailedIndexingKeepsThePreviousIndex) {
  poser_pdf("a.pdf");
  ASSERT_EQ(indexer("a.pdf", {page("broche")}, "bge-m3"), "json 1");
  EXPECT_EQ(pages(chercher("broche")), "a.pdf:1 ");
  const auto avant = serveur_.requetes().size();
  // The first batch is answered normally and the second fails, so the error comes when some
  // vectors have already been received. The request being handled is already in the record, hence
  // "avant + 2".
  serveur_.gerer([this, avant](const test::RequeteRecue&) -> std::optional<test::ReponseFaux> {
    if (serveur_.requetes().size() < avant + 2) return std::nullopt;
    return test::ReponseFaux{test::reponse_http("500 Internal Server Error", "arrêté")};
  });
  std::vector<std::string> textes;
  for (int i = 0; i < 40; ++i) textes.push_back(page("filetage"));
  EXPECT_EQ(indexer("a.pdf", textes, "bge-m3"), "erreur Ollama /api/embed : statut 500 arrêté");
  // Two requests in all: a failed batch is not sent again, and no other follows it.
  EXPECT_EQ(serveur_.requetes().size(), avant + 2);
  serveur_.gerer(nullptr);
  EXPECT_EQ(appeler("manuels_etat", ipc::Json::object()).find(R"("indexe":true,"passages":1,"vecteurs":true)") !=
                std::string::npos,
            true);
  EXPECT_EQ(pages(chercher("broche")), "a.pdf:1 ");
}

// An empty model means an index for words alone, with a dimension of 0. The refused call must
// leave the two passages of the first one in place.
TEST_F(Recherche, EmptyModelSendsNoRequest) {
  poser_pdf("a.pdf");
  EXPECT_EQ(indexer("a.pdf", {page("broche"), page("tourelle")}), "json 2");
  // Pages without a passage are refused before any vector is asked for; the index stays.
  EXPECT_EQ(indexer("a.pdf", {}, "bge-m3"), "erreur aucun texte dans ce PDF (document scanné ?)");
  EXPECT_TRUE(serveur_.requetes().empty());
  const auto meta = lire_meta_index(index(), "a_pdf-8", fichiers::disque_systeme());
  ASSERT_TRUE(meta);
  EXPECT_EQ(meta->modele, "");
  EXPECT_EQ(meta->passages.size(), 2u);
  EXPECT_EQ(meta->dim, 0u);
}

// One model serves the whole cache. Passage a keeps its vector of 3; b comes from another model, c
// has none, and both passages of d lose theirs because the file is short. All five still count in
// the word statistics.
TEST_F(Recherche, WhichVectorsTheCacheUses) {
  for (const char* nom : {"a.pdf", "b.pdf", "c.pdf", "d.pdf"}) poser_pdf(nom);
  ASSERT_EQ(indexer("a.pdf", {page("broche")}, "bge-m3"), "json 1");
  ASSERT_EQ(indexer("b.pdf", {page("broche")}, "autre"), "json 1");
  ASSERT_EQ(indexer("c.pdf", {page("broche")}), "json 1");
  ASSERT_EQ(indexer("d.pdf", {page("broche"), page("filetage")}, "bge-m3"), "json 2");
  // d's vector file 4 bytes short: d by words only.
  fs::resize_file(index() / "d_pdf-8.f32", 2 * 3 * 4 - 4);
  const auto cache = construire_cache(lister_pdf(manuels(), fichiers::disque_systeme()), index(), fichiers::disque_systeme());
  EXPECT_EQ(cache.modele, "bge-m3");
  ASSERT_EQ(cache.passages.size(), 5u);
  std::vector<std::size_t> longueurs;
  for (std::size_t i = 0; i < cache.vecteurs.taille(); ++i) longueurs.push_back(cache.vecteurs[i].size());
  EXPECT_EQ(longueurs, (std::vector<std::size_t>{3, 0, 0, 0, 0}));
  EXPECT_EQ(cache.statistiques.documents(), 5u);
}

// No lock may be held while waiting for the server. Both results of the searches are the same
// whether they see the index from before or after the second indexing, so the order of the threads
// does not matter.
TEST_F(Recherche, SlowServerBlocksNoOtherSearchOrIndexing) {
  poser_pdf("a.pdf");
  ASSERT_EQ(indexer("a.pdf", {page("broche")}, "bge-m3"), "json 1");
  std::promise<void> question_recue, liberer;
  auto liberation = liberer.get_future().share();
  serveur_.gerer([&, liberation](const test::RequeteRecue& r) -> std::optional<test::ReponseFaux> {
    // Just the slow search has "lente" in its request. A second match would call set_value twice
    // on the same promise, which throws.
    if (r.corps.find("Query") == std::string::npos && r.corps.find("lente") != std::string::npos) {
      question_recue.set_value();
      // The wait is bounded so that a blocked search or indexing makes the test fail instead of
      // hanging.
      liberation.wait_for(std::chrono::seconds(5));
    }
    return std::nullopt;
  });
  auto lente = std::async(std::launch::async, [this] { return pages(chercher("broche lente")); });
  ASSERT_EQ(question_recue.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
  // While the server holds the first search, another search and an
  // indexing both run to their end.
  auto autre = std::async(std::launch::async, [this] { return pages(chercher("broche")); });
  auto index = std::async(std::launch::async, [this] { return indexer("a.pdf", {page("broche"), page("x")}); });
  const bool autre_fini = autre.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
  const bool index_fini = index.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
  // Released before the checks, so the slow search can end and its result can be read below.
  liberer.set_value();
  EXPECT_TRUE(autre_fini);
  EXPECT_TRUE(index_fini);
  EXPECT_EQ(lente.get(), "a.pdf:1 ");
  EXPECT_EQ(autre.get(), "a.pdf:1 ");
  EXPECT_EQ(index.get(), "json 2");
}

}  // namespace
}  // namespace tornivex::manuels
