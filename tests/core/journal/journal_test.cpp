/*
 * Runs the journal in a temporary folder and reads its files back, directly and through the
 * dispatcher's journal commands. The open journal is state of the whole process, so the fixture
 * closes it before and after its tests; a test then starts it, writes entries and compares the
 * lines once their time stamp is cut off. Expected file names come from the local date at the time
 * of the run. The purge is also called alone with a fixed date, so its limit can be checked on
 * known days.
 */
#include "journal/journal.h"

#include <sys/stat.h>

#include <ctime>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <re2/re2.h>

#include "dossier_temporaire.h"
#include "ipc/dispatcher.h"

namespace tornivex::journal {
namespace {

namespace fs = std::filesystem;
using test::DossierTemporaire;
using test::ecrire_fichier;
using test::lire_fichier;

// Today's local date shifted by `jours`, as "YYYY-MM-DD".
std::string date_locale(int jours = 0) {
  std::time_t maintenant = std::time(nullptr);
  std::tm local{};
  localtime_r(&maintenant, &local);
  // tm_year counts from 1900 and tm_mon from 0, hence the two corrections. The shift is made on
  // whole calendar days, so it crosses month and year ends and no clock change can move it:
  // 2025-01-05 with jours = -14 gives 2024-12-22.
  const std::chrono::sys_days jour =
      std::chrono::sys_days(std::chrono::year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday) +
      std::chrono::days(jours);
  const std::chrono::year_month_day ymd(jour);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return buf;
}

// Cuts at '\n' and drops it. The line break that ends the file gives no extra empty element, so
// the size of the result is the number of entries.
std::vector<std::string> lignes(const fs::path& fichier) {
  std::vector<std::string> resultat;
  std::istringstream in(lire_fichier(fichier));
  for (std::string ligne; std::getline(in, ligne);) resultat.push_back(ligne);
  return resultat;
}

// The line without its time stamp ("YYYY-MM-DD HH:MM:SS.mmm ").
std::string sans_horodatage(const std::string& ligne) {
  static const RE2 horodatage(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )");
  re2::StringPiece reste(ligne);
  // Consume matches only at the start and moves reste past the stamp. Without a match the answer
  // is a text no test expects, so a malformed stamp makes the comparison fail and shows the whole
  // line.
  if (!RE2::Consume(&reste, horodatage)) return "no time stamp: " + ligne;
  return std::string(reste);
}

class JournalTest : public testing::Test {
 protected:
  // A journal left open by an earlier test would keep its own folder, whatever folder the next
  // start names.
  void SetUp() override { fermer_journal(); }
  void TearDown() override { fermer_journal(); }
  fs::path fichier_du_jour() const { return dossier_ / ("tornivex-" + date_locale() + ".log"); }

  DossierTemporaire temp_;
  // Declared after temp_, which its initializer reads. The fixture creates neither "data" nor
  // "journal", so the tests can see when the journal does.
  fs::path dossier_ = temp_ / "data" / "journal";
};

TEST_F(JournalTest, FirstStartCreatesTodaysFileWithTheStartEntry) {
  demarrer_journal(dossier_, "0.14.4");
  EXPECT_EQ(chemin_journal_du_jour(dossier_), fichier_du_jour());
  const std::string contenu = lire_fichier(fichier_du_jour());
  // FullMatch covers the whole file, final line break included, so this also proves that the start
  // entry is the only one.
  EXPECT_TRUE(RE2::FullMatch(contenu, R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[INFO\] )"
                                      R"(Tornivex v0\.14\.4 démarré \(0 ancien\(s\) journal\(aux\) supprimé\(s\)\)\n)"))
      << contenu;
  EXPECT_EQ(contenu.substr(0, 10), date_locale());
}

TEST_F(JournalTest, LevelsUpperCasedAndLineBreaksShown) {
  demarrer_journal(dossier_, "0.14.4");
  // A CR or LF becomes the mark with a space on each side, which is why "\r\n" leaves two spaces
  // between its marks. The levels are free text: "panic" or "élan" is upper-cased and written like
  // "info".
  struct Case {
    const char* niveau;
    const char* message;
    const char* ligne;
  } cases[] = {
      {"info", "Ouvert", "[INFO] Ouvert"},
      {"success", "ok", "[SUCCESS] ok"},
      {"erreur", "a\r\nb", "[ERREUR] a \u23CE  \u23CE b"},  // CR LF gives two marks
      {"js", "x\ny\rz", "[JS] x \u23CE y \u23CE z"},
      {"panic", "", "[PANIC] "},
      {"Straße", "é \t \"q\"", "[STRASSE] é \t \"q\""},  // full upper-casing; the rest untouched
      {"élan", "m", "[ÉLAN] m"},
  };
  for (const auto& c : cases) journal_ecrire(c.niveau, c.message);
  const auto ecrites = lignes(fichier_du_jour());
  // The start entry comes first, so there is one line more than cases and case i is found at index
  // i + 1.
  ASSERT_EQ(ecrites.size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(sans_horodatage(ecrites[i + 1]), cases[i].ligne);
}

TEST_F(JournalTest, ClosedJournalDropsEntriesAndCommandAnswersNull) {
  ipc::Dispatcher dispatcher(ipc::Context{});
  const auto appel = [&] {
    return dispatcher.call("journal_ecrire", ipc::Payload{ipc::Json::parse(R"({"niveau":"info","message":"m"})")});
  };
  // Sent before the journal is started: the entry is lost and not even the folder is created.
  journal_ecrire("info", "perdu");
  ipc::Answer avant = appel();
  EXPECT_EQ(avant.kind, ipc::Answer::Kind::Json);
  EXPECT_EQ(avant.body, "null");
  EXPECT_FALSE(fs::exists(dossier_));

  demarrer_journal(dossier_, "0.14.4");
  ipc::Answer apres = appel();
  EXPECT_EQ(apres.body, "null");
  const auto ecrites = lignes(fichier_du_jour());
  // The start entry and the second call's entry. The two sent while the journal was closed are not
  // written afterwards, although the command gave the same "null" each time.
  ASSERT_EQ(ecrites.size(), 2u);
  EXPECT_EQ(sans_horodatage(ecrites[1]), "[INFO] m");
}

TEST_F(JournalTest, FolderRemovedWhileRunningIsCreatedAgain) {
  demarrer_journal(dossier_, "0.14.4");
  fs::remove_all(dossier_);
  journal_ecrire("info", "encore");
  const auto ecrites = lignes(fichier_du_jour());
  // The start entry went with the removed folder and is not written again; the new file holds only
  // what came after.
  ASSERT_EQ(ecrites.size(), 1u);
  EXPECT_EQ(sans_horodatage(ecrites[0]), "[INFO] encore");
}

TEST_F(JournalTest, FirstFolderOfTheProcessStays) {
  demarrer_journal(dossier_, "0.14.4");
  demarrer_journal(temp_ / "autre", "0.14.4");
  // Two start entries: the second start writes into the folder already in use and ignores the one
  // it was given.
  EXPECT_EQ(lignes(fichier_du_jour()).size(), 2u);
  EXPECT_FALSE(fs::exists(temp_ / "autre"));
}

TEST_F(JournalTest, StartRemovesFilesDatedMoreThanFourteenDaysBack) {
  const std::string ancien = "tornivex-" + date_locale(-15) + ".log";
  const std::string limite = "tornivex-" + date_locale(-14) + ".log";
  // The folder does not exist yet, so ecrire_fichier has to create it along with the file.
  ecrire_fichier(dossier_ / ancien, "x");
  ecrire_fichier(dossier_ / limite, "x");
  demarrer_journal(dossier_, "0.14.4");
  EXPECT_FALSE(fs::exists(dossier_ / ancien));
  EXPECT_TRUE(fs::exists(dossier_ / limite));
  // The start entry holds the number of removed files, so the purge must be finished before that
  // entry is written.
  EXPECT_EQ(sans_horodatage(lignes(fichier_du_jour()).at(0)),
            "[INFO] Tornivex v0.14.4 démarré (1 ancien(s) journal(aux) supprimé(s))");
}

TEST(JournalPurge, OnlyDatedJournalFilesPastTheLimitGo) {
  DossierTemporaire temp;
  // Order matters: the two files to be removed come first, because the expected remainder is built
  // from the third name on. Among the kept ones, a different case, a missing or impossible date
  // such as 02-30, a one-digit month or another extension stops a name from counting as a dated
  // journal.
  const std::vector<std::string> fichiers = {
      "tornivex-2025-06-05.log",  // 15 days back: removed
      "tornivex-2024-12-31.log",  // removed
      "tornivex-2025-06-06.log",  // 14 days back: kept
      "tornivex-2025-06-20.log",  "Tornivex-2025-01-01.log", "tornivex-notes.log", "tornivex-2025-01-01.txt",
      "tornivex-.log",            "tornivex-2025-02-30.log", "tornivex-2025-1-01.log", "autre.log",
  };
  for (const auto& nom : fichiers) ecrire_fichier(temp / nom, "x");
  fs::create_directory(temp / "tornivex-2025-01-02.log");  // a folder is not removed, nor counted

  // The limit is 2025-06-20 less 14 days, so 2025-06-06. That day itself is kept and only earlier
  // ones go.
  EXPECT_EQ(purger_journaux(temp.chemin(), std::chrono::year{2025} / 6 / 20), 2);
  std::set<std::string> restants;
  for (const auto& entree : fs::directory_iterator(temp.chemin())) restants.insert(entree.path().filename());
  std::set<std::string> attendus(fichiers.begin() + 2, fichiers.end());
  attendus.insert("tornivex-2025-01-02.log");
  EXPECT_EQ(restants, attendus);
  // A folder that does not exist counts as nothing removed, not as an error.
  EXPECT_EQ(purger_journaux(temp / "absent", std::chrono::year{2025} / 6 / 20), 0);
}

TEST_F(JournalTest, EntriesFromManyThreadsStayWholeLines) {
  demarrer_journal(dossier_, "0.14.4");
  constexpr int kThreads = 8, kEntrees = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      // Each thread repeats its own letter over a long message, so two entries mixed in one line
      // would show as a wrong length or a foreign letter.
      const std::string message(3000, static_cast<char>('a' + t));
      for (int i = 0; i < kEntrees; ++i) journal_ecrire("info", message);
    });
  for (auto& t : threads) t.join();
  const auto ecrites = lignes(fichier_du_jour());
  // One start entry and 8 * 200 others: 1601 lines.
  ASSERT_EQ(ecrites.size(), 1u + kThreads * kEntrees);
  for (std::size_t i = 1; i < ecrites.size(); ++i) {
    const std::string reste = sans_horodatage(ecrites[i]);
    // "[INFO] " takes 7 characters, so the message starts at index 7; from there on, each
    // character must equal the first one.
    ASSERT_EQ(reste.size(), 7u + 3000u) << i;
    ASSERT_EQ(reste.find_first_not_of(reste[7], 7), std::string::npos) << i;
  }
}

TEST_F(JournalTest, CommandGivesTodaysPathAndCreatesNothing) {
  // The journal is not started here: the path comes from the data folder of the context, with
  // "journal" added below it.
  ipc::Dispatcher avec(ipc::Context{AppHandle{temp_ / "data"}, nullptr});
  ipc::Answer a = avec.call("journal_chemin", ipc::Payload{});
  EXPECT_EQ(a.kind, ipc::Answer::Kind::Json);
  EXPECT_EQ(a.body, "\"" + fichier_du_jour().string() + "\"");
  EXPECT_FALSE(fs::exists(temp_ / "data"));

  // Without a data folder no path can be built, so the command fails instead of giving an empty
  // one.
  ipc::Dispatcher sans(ipc::Context{});
  ipc::Answer b = sans.call("journal_chemin", ipc::Payload{});
  EXPECT_EQ(b.kind, ipc::Answer::Kind::Failure);
  EXPECT_EQ(b.body, "Dossier de données de l'application introuvable");
}

// The line break in the text lets the test check that a panic entry also stays on one line.
[[noreturn]] void sortie_par_exception() noexcept(false) { throw std::runtime_error("arbre\ncassé"); }

TEST_F(JournalTest, UncaughtExceptionIsJournalledAsPanicBeforeTheUsualEnd) {
  // The "fast" style forks in place, so the child writes under the same dossier_ that the parent
  // reads after the child's death.
  GTEST_FLAG_SET(death_test_style, "fast");
  // An exception that leaves a thread's function ends in std::terminate, so join never returns.
  // The expected text is the runtime's usual message: the journal adds its entry and still lets
  // that ending happen.
  EXPECT_DEATH(
      {
        demarrer_journal(dossier_, "0.14.4");
        std::thread([] { sortie_par_exception(); }).join();
      },
      "terminate called after throwing an instance of 'std::runtime_error'");
  const auto ecrites = lignes(fichier_du_jour());
  ASSERT_EQ(ecrites.size(), 2u);
  EXPECT_EQ(sans_horodatage(ecrites[1]),
            "[PANIC] panicked at uncaught exception std::runtime_error: \u23CE arbre \u23CE cassé");
}

}  // namespace
}  // namespace tornivex::journal
