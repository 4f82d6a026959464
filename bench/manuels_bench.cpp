// Manual search at scale: word-search latency beside SQLite FTS5's bm25()
// on the same passages, the search cache's rebuild (time and peak memory,
// measured in a fresh process), and the cosine pass at dimension 1024.
//
// Corpus: generated manual pages (French technical words, G and M codes,
// parameters, numbers, a long tail of rare words drawn by Zipf's law), cut
// into passages exactly as the indexing does.

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "manuels/bm25.h"
#include "manuels/dossiers.h"
#include "manuels/index.h"
#include "manuels/passages.h"
#include "manuels/recherche.h"
#include "manuels/termes.h"

namespace {

using namespace tornivex::manuels;
namespace fs = std::filesystem;
using Horloge = std::chrono::steady_clock;

// A minimum, not an exact count: corpus() adds pages to a manual until its cut gives at least this
// many passages.
constexpr std::size_t kPassagesParManuel = 500;
// One fixed modification time for the generated manuals. It is stored in their index files, and
// reconstruire lists them with the value read back.
constexpr std::uint64_t kModifie = 1700000000;

const std::vector<std::string> kMotsTechniques = {
    "broche",    "vitesse",   "avance",     "outil",      "tourelle",  "filetage",  "chariotage", "dressage",
    "cycle",     "programme", "paramètre",  "correction", "rayon",     "diamètre",  "longueur",   "usure",
    "décalage",  "origine",   "pièce",      "mandrin",    "contre",    "poupée",    "axe",        "coupe",
    "profondeur", "passe",    "finition",   "ébauche",    "arrosage",  "alarme",    "sécurité",   "limite",
    "interpolation", "circulaire", "linéaire", "rapide",  "sous",      "bloc",      "numéro",     "saut",
    "constante", "surface",   "tours",      "minute",     "millimètre", "pouce",    "pas",        "angle",
    "chanfrein", "congé",     "gorge",      "perçage",    "taraudage", "alésage",   "plongée",    "retrait",
    "compensation", "nez",    "plaquette",  "variable",   "macro",     "condition", "boucle",     "appel",
};
// These 42 words share 35% of the draws, so each makes up about 0.8% of the text, against roughly
// 0.4% for a technical word.
const std::vector<std::string> kMotsCourants = {
    "le", "la", "les", "de", "des", "du", "un", "une", "et", "en", "est", "pour", "dans", "par", "sur", "avec",
    "que", "qui", "ne", "pas", "au", "aux", "ce", "cette", "on", "il", "sont", "peut", "doit", "lorsque", "si",
    "valeur", "voir", "page", "tableau", "exemple", "figure", "chapitre", "mode", "fonction", "commande", "adresse",
};

// Draws pseudo-random words, pages and questions from one engine. Every draw advances it, so the
// output depends on the seed and on the exact order of calls: one extra draw anywhere changes all
// the text after it.
class Generateur {
 public:
  explicit Generateur(std::uint64_t graine) : alea_(graine) {
    const char* syllabes[] = {"ra", "to", "me", "li", "vo", "ku", "sé", "pa", "dri", "gon", "ter", "bal",
                              "fi", "nu", "cor", "tal", "vè", "mo", "xi", "pla", "stu", "ré", "lan", "qué"};
    // The second range must cover the 24 syllables exactly, as its result indexes the array
    // directly.
    std::uniform_int_distribution<int> n(2, 4), s(0, 23);
    // Duplicates are kept. Two syllables give only 576 combinations, so a short word can hold
    // several ranks and come up more often than one rank would suggest.
    for (int i = 0; i < 40000; ++i) {
      std::string mot;
      for (int k = n(alea_); k > 0; --k) mot += syllabes[s(alea_)];
      rares_.push_back(mot);
    }
    // Zipf's law over the rare words: weight 1 / rank.
    double somme = 0;
    // Stores running totals: 1, 1.5, 1.833 and so on, up to about 11.2 for 40,000 words. The first
    // rank thus gets about 9% of the draws of rare words.
    for (std::size_t r = 1; r <= rares_.size(); ++r) cumul_.push_back(somme += 1.0 / static_cast<double>(r));
  }

  std::string mot() {
    // One draw from 0 to 99 picks the kind by thresholds: 35% common words, 25% technical words,
    // 8% codes, 8% numbers, 4% names starting with $, and the remaining 20% rare words.
    const int sorte = std::uniform_int_distribution<int>(0, 99)(alea_);
    if (sorte < 35) return choisir(kMotsCourants);
    if (sorte < 60) return choisir(kMotsTechniques);
    std::string m;
    if (sorte < 68) {
      // G and M stand twice among the ten letters, so each is drawn twice as often as any other.
      m = "GMGMTSFRXZ"[entier(0, 9)];
      m += std::to_string(entier(0, 99));
    } else if (sorte < 76) {
      m = std::to_string(entier(0, 5000));
      // Half of the numbers get a decimal comma, as in 125,40.
      if (entier(0, 1)) m.append(",").append(std::to_string(entier(0, 99)));
    } else if (sorte < 80) {
      m = entier(0, 1) ? "$MC_" : "$AA_";
      m += rare();
    } else {
      m = rare();
    }
    return m;
  }

  std::string page() {
    std::string texte;
    const int lignes = entier(28, 44);
    for (int l = 0; l < lignes; ++l) {
      const int mots = entier(6, 13);
      for (int m = 0; m < mots; ++m) {
        if (m) texte += ' ';
        texte += mot();
      }
      texte += '\n';
    }
    return texte;
  }

  std::string question() {
    std::string q;
    const int mots = entier(3, 7);
    for (int m = 0; m < mots; ++m) {
      // Questions have their own mix: half technical words, 20% common words, 20% G codes and 10%
      // rare words.
      const int sorte = entier(0, 9);
      if (m) q += ' ';
      if (sorte < 5) q += choisir(kMotsTechniques);
      else if (sorte < 7) q += choisir(kMotsCourants);
      else if (sorte < 9) q.append("G").append(std::to_string(entier(0, 99)));
      else q += rare();
    }
    return q;
  }

  // Both bounds are included, and `a` must not exceed `b`. choisir therefore needs a list that is
  // not empty.
  int entier(int a, int b) { return std::uniform_int_distribution<int>(a, b)(alea_); }

 private:
  std::string choisir(const std::vector<std::string>& liste) {
    return liste[static_cast<std::size_t>(entier(0, static_cast<int>(liste.size()) - 1))];
  }
  std::string rare() {
    // The draw falls below the last total, so the search finds an entry. lower_bound returns the
    // first total not less than x: 1.2 passes 1 and stops at 1.5, which gives the second word.
    const double x = std::uniform_real_distribution<double>(0, cumul_.back())(alea_);
    return rares_[static_cast<std::size_t>(std::lower_bound(cumul_.begin(), cumul_.end(), x) - cumul_.begin())];
  }
  std::mt19937_64 alea_;
  std::vector<std::string> rares_;
  std::vector<double> cumul_;
};

// Starting at 1000 keeps four digits up to 9999, so sorting by name follows the order of
// generation.
std::string nom_manuel(std::size_t i) { return "manuel-" + std::to_string(1000 + i) + ".pdf"; }

// `n` passages cut from generated pages, manual after manual.
std::vector<Passage> corpus(std::size_t n) {
  // The seed does not depend on `n`, so the smaller corpus is the beginning of the larger one.
  Generateur g(42);
  std::vector<Passage> passages;
  passages.reserve(n);
  for (std::size_t m = 0; passages.size() < n; ++m) {
    std::vector<std::string> pages;
    std::size_t attendus = 0;
    while (attendus < kPassagesParManuel) {
      pages.push_back(g.page());
      // The number of passages is known only after cutting, so the whole manual is cut again after
      // each added page until it reaches the minimum.
      attendus = decouper_pages(nom_manuel(m), pages, 1400, 250).size();
    }
    for (auto& p : decouper_pages(nom_manuel(m), pages, 1400, 250)) {
      // The last manual may be cut short so that the corpus holds exactly `n` passages.
      if (passages.size() == n) break;
      passages.push_back(std::move(p));
    }
  }
  return passages;
}

std::vector<std::string> questions() {
  // The seed also decides the rare words, so questions draw them from another list than the corpus
  // does. Both search engines receive the same 100 questions.
  Generateur g(7);
  std::vector<std::string> q;
  for (int i = 0; i < 100; ++i) q.push_back(g.question());
  return q;
}

const std::vector<Passage>& corpus_de(std::size_t n) {
  // Each size is generated once and shared by the benchmarks. Adding a size to a std::map leaves
  // references to the others valid, which callers rely on when they keep views into the passages.
  static std::map<std::size_t, std::vector<Passage>> corpus_par_taille;
  auto& c = corpus_par_taille[n];
  if (c.empty()) c = corpus(n);
  return c;
}

// Takes a copy so that sorting leaves the caller's order alone. The position is rounded down: with
// 300 values, 0.95 × 299 = 284.05 picks index 284. The list must not be empty, or size() - 1 would
// wrap around.
double quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

void rapporter(benchmark::State& etat, const std::vector<double>& ms) {
  etat.counters["p50_ms"] = quantile(ms, 0.50);
  etat.counters["p95_ms"] = quantile(ms, 0.95);
  etat.counters["questions"] = static_cast<double>(ms.size());
}

// Word search as the command does it: scores, then the best 8 pages.
void BM_MotsTornivex(benchmark::State& etat) {
  const auto& passages = corpus_de(static_cast<std::size_t>(etat.range(0)));
  // These views point into the static corpus, which outlives them.
  std::vector<std::string_view> textes;
  for (const auto& p : passages) textes.push_back(p.texte);
  const auto avant = Horloge::now();
  // Built once before the loop and reported in its own counter, so the latencies cover only the
  // search.
  const auto stats = statistiques_bm25(textes);
  etat.counters["stats_build_ms"] = std::chrono::duration<double, std::milli>(Horloge::now() - avant).count();
  const auto qs = questions();
  std::vector<double> ms;
  for (auto _ : etat) {
    for (const auto& q : qs) {
      const auto debut = Horloge::now();
      const auto scores = scores_bm25(stats, q + " ");
      auto meilleurs = fusionner_classements(passages, scores, std::nullopt, 8);
      benchmark::DoNotOptimize(meilleurs);
      ms.push_back(std::chrono::duration<double, std::milli>(Horloge::now() - debut).count());
    }
  }
  rapporter(etat, ms);
  etat.counters["stats_MB"] = static_cast<double>(stats.octets()) / 1e6;
}

// The same passages in an in-memory FTS5 table, the same questions as OR
// queries of their terms, the best 8 by bm25().
void BM_MotsFts5(benchmark::State& etat) {
  const auto& passages = corpus_de(static_cast<std::size_t>(etat.range(0)));
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  // The open transaction groups all the insertions; without it, each row would be committed
  // separately and loading would take far longer.
  sqlite3_exec(db, "CREATE VIRTUAL TABLE p USING fts5(texte); BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* ajout = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO p(texte) VALUES (?1)", -1, &ajout, nullptr);
  for (const auto& p : passages) {
    // SQLITE_STATIC tells SQLite not to copy the text, so the passage must stay in place while it
    // is bound.
    sqlite3_bind_text(ajout, 1, p.texte.data(), static_cast<int>(p.texte.size()), SQLITE_STATIC);
    sqlite3_step(ajout);
    // A statement must be reset before new values can be bound to it.
    sqlite3_reset(ajout);
  }
  sqlite3_finalize(ajout);
  // `optimize` merges the pieces of the FTS5 index into one, so the queries do not pay for the way
  // the rows were inserted.
  sqlite3_exec(db, "COMMIT; INSERT INTO p(p) VALUES('optimize')", nullptr, nullptr, nullptr);
  sqlite3_stmt* requete = nullptr;
  // FTS5's `rank` is bm25() by default, with the best match first. The limit of 8 matches the
  // number requested in BM_MotsTornivex.
  sqlite3_prepare_v2(db, "SELECT rowid FROM p WHERE p MATCH ?1 ORDER BY rank LIMIT 8", -1, &requete, nullptr);
  std::vector<std::string> expressions;
  for (const auto& q : questions()) {
    std::string e;
    // The terms g54 and alarme become "g54" OR "alarme". The quotation marks keep FTS5 from
    // reading a term as an operator. This is done before timing, and the strings must outlive
    // their binding below.
    for (const auto& t : decouper_termes(q)) e += (e.empty() ? "\"" : " OR \"") + t + "\"";
    expressions.push_back(e);
  }
  std::vector<double> ms;
  for (auto _ : etat) {
    for (const auto& e : expressions) {
      const auto debut = Horloge::now();
      sqlite3_bind_text(requete, 1, e.data(), static_cast<int>(e.size()), SQLITE_STATIC);
      int lignes = 0;
      while (sqlite3_step(requete) == SQLITE_ROW) ++lignes;
      sqlite3_reset(requete);
      benchmark::DoNotOptimize(lignes);
      ms.push_back(std::chrono::duration<double, std::milli>(Horloge::now() - debut).count());
    }
  }
  rapporter(etat, ms);
  sqlite3_finalize(requete);
  sqlite3_close(db);
}

// Index files of the corpus, words only, as the indexing writes them.
fs::path ecrire_index_corpus(std::size_t n) {
  const auto dossier = fs::temp_directory_path() / ("tornivex-bench-index-" + std::to_string(n));
  // The folder is kept between runs and recognised by its size alone. After a change to the
  // generator or to the index format, it must be deleted by hand, or the old files are used again.
  if (fs::exists(dossier / "fait")) return dossier;
  fs::create_directories(dossier);
  const auto& passages = corpus_de(n);
  // Takes one run of passages with the same manual at a time, which relies on corpus() keeping
  // each manual's passages together.
  for (std::size_t debut = 0; debut < passages.size();) {
    const std::string nom = passages[debut].manuel;
    std::size_t fin = debut;
    while (fin < passages.size() && passages[fin].manuel == nom) ++fin;
    // The size is made up from the position of the first passage, so it differs for each manual.
    // It also enters the key of the index file, and reconstruire reads it back from the metadata.
    MetaIndex meta{nom, 1000 + debut, kModifie, "", 0,
                   std::vector<Passage>(passages.begin() + static_cast<std::ptrdiff_t>(debut),
                                        passages.begin() + static_cast<std::ptrdiff_t>(fin))};
    if (!ecrire_index(dossier, cle_index(nom, meta.taille), meta, {}, tornivex::fichiers::disque_systeme())) std::abort();
    debut = fin;
  }
  // Written last: a run interrupted earlier leaves no marker, and the next one writes the files
  // again.
  std::FILE* f = std::fopen((dossier / "fait").c_str(), "w");
  std::fclose(f);
  return dossier;
}

// In a fresh process: the listing of the manuals of `dossier`, the cache
// built from it, the time and the peak resident memory of the process.
int reconstruire(const fs::path& dossier) {
  std::vector<FichierPdf> pdfs;
  for (const auto& e : fs::directory_iterator(dossier)) {
    if (e.path().extension() != ".json") continue;
    const auto meta = lire_meta_index_texte(*lire_fichier(e.path(), tornivex::fichiers::disque_systeme()));
    // There are no PDF files behind the corpus, so the listing is rebuilt from the stored
    // metadata. Name, size and time therefore agree with each index; the path is invented.
    pdfs.push_back({meta->nom, "/m/" + meta->nom, meta->taille, meta->modifie});
  }
  // directory_iterator gives no particular order; sorting by name makes the listing the same each
  // time.
  std::sort(pdfs.begin(), pdfs.end(), [](const auto& a, const auto& b) { return a.nom < b.nom; });
  rusage avant{};
  // ru_maxrss is a high-water mark that does not come down again. This first reading shows what
  // the process had already used before the rebuild.
  getrusage(RUSAGE_SELF, &avant);
  const auto debut = Horloge::now();
  const auto cache = construire_cache(pdfs, dossier, tornivex::fichiers::disque_systeme());
  const double ms = std::chrono::duration<double, std::milli>(Horloge::now() - debut).count();
  rusage apres{};
  getrusage(RUSAGE_SELF, &apres);
  // BM_ReconstructionCache reads these four numbers in this order: time, peak, passages, memory
  // before. Linux gives ru_maxrss in kilobytes, hence the division by 1024.
  std::printf("%f %f %zu %f\n", ms, static_cast<double>(apres.ru_maxrss) / 1024.0, cache.passages.size(),
              static_cast<double>(avant.ru_maxrss) / 1024.0);
  return 0;
}

void BM_ReconstructionCache(benchmark::State& etat) {
  // The corpus is generated in this process, so the child started below does not carry it in its
  // peak memory.
  const auto dossier = ecrire_index_corpus(static_cast<std::size_t>(etat.range(0)));
  double ms = 0, pic = 0, base = 0;
  std::size_t n = 0;
  for (auto _ : etat) {
    std::string commande = "'";
    // Runs this same executable again, found through /proc and so on Linux only; main recognises
    // the option and goes to reconstruire.
    commande.append(fs::read_symlink("/proc/self/exe").string()).append("' --reconstruire '");
    commande.append(dossier.string()).append("'");
    std::FILE* sortie = ::popen(commande.c_str(), "r");
    if (!sortie || std::fscanf(sortie, "%lf %lf %zu %lf", &ms, &pic, &n, &base) != 4) std::abort();
    ::pclose(sortie);
    // Reports the time measured by the child, in seconds as the library expects. Starting the
    // process and listing the manuals are left out, which needs UseManualTime at registration.
    etat.SetIterationTime(ms / 1000.0);
  }
  etat.counters["rebuild_ms"] = ms;
  etat.counters["peak_RSS_MB"] = pic;
  etat.counters["RSS_before_MB"] = base;
  etat.counters["passages"] = static_cast<double>(n);
}

void BM_Cosinus1024(benchmark::State& etat) {
  const std::size_t n = static_cast<std::size_t>(etat.range(0));
  constexpr std::size_t kDim = 1024;
  std::mt19937 alea(3);
  std::normal_distribution<float> normale;
  Vecteurs vecteurs;
  std::vector<float> v(kDim);
  for (std::size_t i = 0; i < n; ++i) {
    for (auto& x : v) x = normale(alea);
    vecteurs.ajouter(v);
  }
  // The same buffer is filled once more to serve as the question's vector, so the question is a
  // fresh draw from the same distribution.
  for (auto& x : v) x = normale(alea);
  for (auto _ : etat) benchmark::DoNotOptimize(scores_cosinus(vecteurs, v));
  etat.counters["passages"] = static_cast<double>(n);
}

// Three passes over 100 questions give 300 latencies for the quantiles.
BENCHMARK(BM_MotsTornivex)->Arg(20000)->Arg(150000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MotsFts5)->Arg(20000)->Arg(150000)->Iterations(3)->Unit(benchmark::kMillisecond);
// One pass per size, so one child process supplies each set of figures.
BENCHMARK(BM_ReconstructionCache)->Arg(20000)->Arg(150000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cosinus1024)->Arg(20000)->Arg(150000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must come before Initialize: the child started by BM_ReconstructionCache has to do only the
  // rebuild and print its four numbers, without running any benchmark.
  if (argc == 3 && std::string(argv[1]) == "--reconstruire") return reconstruire(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
