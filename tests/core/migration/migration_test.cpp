/*
 * Checks the copy of the user's folders from the former application identifier to the current one.
 * For each base folder given, migrer_donnees_identifiant copies the old folder through a temporary
 * one, leaves the old one in place, and returns one message per copy made or failed. A base that
 * already has the new folder is left alone, which makes the call harmless at every start. The
 * tests compare whole trees, so a stray or missing path shows as well as a wrong one.
 */
#include "migration/migration.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <optional>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "core/identity.h"
#include "dossier_temporaire.h"
#include "environnement.h"

namespace tornivex::migration {
namespace {

namespace fs = std::filesystem;
using test::DossierTemporaire;
using test::ecrire_fichier;
using test::lire_fichier;

constexpr std::string_view kActuel = "fr.tornivex.app";
// Written out here rather than taken from the identity header: users' folders carry this name, so
// a change of the constant has to fail a test.
constexpr std::string_view kAncien = "fr.tornivex.editor";

// Every path under `racine`, relative, folders ending with "/".
std::set<std::string> arbre(const fs::path& racine) {
  std::set<std::string> chemins;
  for (auto it = fs::recursive_directory_iterator(racine); it != fs::recursive_directory_iterator(); ++it)
    chemins.insert(fs::relative(it->path(), racine).string() + (it->is_directory() ? "/" : ""));
  return chemins;
}

// The full success message, since the tests compare messages word for word.
std::string reussite(const fs::path& base) {
  return "Données reprises de " + (base / kAncien).string() + " vers " + (base / kActuel).string() +
         " (l'ancien dossier est conservé)";
}

// temp_ must stay declared first: members are built in order of declaration, and the two paths are
// made from it.
class MigrationTest : public testing::Test {
 protected:
  DossierTemporaire temp_;
  fs::path donnees_ = temp_ / "share";
  fs::path configuration_ = temp_ / "config";
};

TEST_F(MigrationTest, PreviousIdentifierIsTheFixedOne) { EXPECT_EQ(identity::kPreviousIdentifier, kAncien); }

// When the current identifier is the old one, source and target would be the same folder.
TEST_F(MigrationTest, SameIdentifierDoesNothing) {
  ecrire_fichier(donnees_ / kAncien / "a.txt", "a");
  EXPECT_TRUE(migrer_donnees_identifiant(kAncien, {donnees_, configuration_}).empty());
  EXPECT_EQ(arbre(donnees_), (std::set<std::string>{"fr.tornivex.editor/", "fr.tornivex.editor/a.txt"}));
}

// Each base is decided on its own. The data base has a new folder, though an empty one, so it is
// skipped without a message, while the configuration base is copied.
TEST_F(MigrationTest, OnlyBasesWithoutTheNewFolderAreCopied) {
  ecrire_fichier(donnees_ / kAncien / "historique" / "v1.txt", "v1");
  ecrire_fichier(configuration_ / kAncien / "reglages.json", "{}");
  fs::create_directories(donnees_ / kActuel);

  const auto messages = migrer_donnees_identifiant(kActuel, {donnees_, configuration_});
  EXPECT_EQ(messages, std::vector<std::string>{reussite(configuration_)});
  EXPECT_TRUE(fs::is_empty(donnees_ / kActuel));
  EXPECT_EQ(lire_fichier(configuration_ / kActuel / "reglages.json"), "{}");
  EXPECT_TRUE(fs::exists(configuration_ / kAncien / "reglages.json"));
  EXPECT_FALSE(fs::exists(configuration_ / "fr.tornivex.app.migration-en-cours"));

  // Once the new folders exist, later starts do nothing.
  EXPECT_TRUE(migrer_donnees_identifiant(kActuel, {donnees_, configuration_}).empty());
}

// A base without the old folder, one where that name is a plain file, and one that does not exist
// are all passed over in silence.
TEST_F(MigrationTest, NoOldFolderNoMessage) {
  fs::create_directories(donnees_);
  ecrire_fichier(configuration_ / kAncien, "a file, not a folder");
  EXPECT_TRUE(migrer_donnees_identifiant(kActuel, {donnees_, configuration_, temp_ / "absent"}).empty());
  EXPECT_FALSE(fs::exists(donnees_ / kActuel));
}

// Cache folders are matched by name, whatever the case and the depth, and left out with their
// contents. "Caches" is another name and is kept, and so is a plain file called "Cache". A parent
// such as "a/b/c" is still created even when nothing is left inside it.
TEST_F(MigrationTest, CacheFoldersAreLeftOutAtAnyDepth) {
  const fs::path ancien = donnees_ / kAncien;
  for (const char* fichier : {"Cache/data_0", "EBWebView/Default/Code Cache/js/index", "EBWebView/GPUCACHE/x",
                              "EBWebView/Default/code cache/y", "EBWebView/Default/Service Worker/CacheStorage/z",
                              "a/b/c/ScriptCache/w", "Caches/garde.txt", "a/Cache", "a/b/DawnGraphiteCache.txt",
                              "backups/session.json"})
    ecrire_fichier(ancien / fichier, "x");
  const std::set<std::string> avant = arbre(ancien);

  EXPECT_EQ(migrer_donnees_identifiant(kActuel, {donnees_}), std::vector<std::string>{reussite(donnees_)});
  EXPECT_EQ(arbre(donnees_ / kActuel),
            (std::set<std::string>{"EBWebView/", "EBWebView/Default/", "EBWebView/Default/Service Worker/", "a/",
                                   "a/b/", "a/b/c/", "Caches/", "Caches/garde.txt", "a/Cache",
                                   "a/b/DawnGraphiteCache.txt", "backups/", "backups/session.json"}));
  // The old folder still has its caches: they are left out of the copy, not deleted.
  EXPECT_EQ(arbre(ancien), avant);
}

TEST_F(MigrationTest, FailedCopyLeavesNothingAndIsTriedAgain) {
  const fs::path ancien = donnees_ / kAncien;
  ecrire_fichier(ancien / "backups" / "session.json", "{}");
  // The link points to nothing, so copying it fails with "No such file or directory" partway
  // through the tree.
  fs::create_symlink(temp_ / "nulle-part", ancien / "backups" / "lien");  // cannot be read

  const auto echec = migrer_donnees_identifiant(kActuel, {donnees_});
  EXPECT_EQ(echec, std::vector<std::string>{"Reprise des données de " + ancien.string() +
                                            " impossible pour l'instant (No such file or directory) : "
                                            "nouvel essai au prochain lancement"});
  // Neither the new folder nor the temporary one remains. A half-filled new folder would be taken
  // for a finished migration at the next start, and the missing data would never be copied.
  EXPECT_EQ(arbre(donnees_), (std::set<std::string>{"fr.tornivex.editor/", "fr.tornivex.editor/backups/",
                                                    "fr.tornivex.editor/backups/lien",
                                                    "fr.tornivex.editor/backups/session.json"}));

  fs::remove(ancien / "backups" / "lien");
  EXPECT_EQ(migrer_donnees_identifiant(kActuel, {donnees_}), std::vector<std::string>{reussite(donnees_)});
  EXPECT_EQ(lire_fichier(donnees_ / kActuel / "backups" / "session.json"), "{}");
}

// A temporary folder left by an interrupted start is emptied before the copy, otherwise
// "reste.txt" would end up among the migrated data.
TEST_F(MigrationTest, RemainsOfACutShortAttemptAreCleared) {
  ecrire_fichier(donnees_ / kAncien / "a.txt", "a");
  ecrire_fichier(donnees_ / "fr.tornivex.app.migration-en-cours" / "reste.txt", "partiel");
  EXPECT_EQ(migrer_donnees_identifiant(kActuel, {donnees_}), std::vector<std::string>{reussite(donnees_)});
  EXPECT_EQ(arbre(donnees_ / kActuel), std::set<std::string>{"a.txt"});
  EXPECT_FALSE(fs::exists(donnees_ / "fr.tornivex.app.migration-en-cours"));
}

TEST_F(MigrationTest, AStartThatWaitedForAnotherCopiesNothing) {
  ecrire_fichier(donnees_ / kAncien / "a.txt", "a");
  // Another start holds the base while it migrates.
  const int verrou = ::open(donnees_.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(verrou, 0);
  // flock locks belong to the opened file, not to the process, so this lock holds back the
  // migration in the other thread even though both run in one program.
  ASSERT_EQ(::flock(verrou, LOCK_EX), 0);
  // A starting value that the call must replace, so that an empty list proves it returned.
  std::vector<std::string> messages = {"pas encore"};
  std::thread seconde([&] { messages = migrer_donnees_identifiant(kActuel, {donnees_}); });
  // The new folder appears while the lock is held. The waiting call must therefore look for it
  // after getting the lock, or it would copy over it. If the thread starts late it finds the
  // folder at once, with the same result.
  ecrire_fichier(donnees_ / kActuel / "fait.txt", "par l'autre");
  ::close(verrou);
  seconde.join();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(arbre(donnees_ / kActuel), std::set<std::string>{"fait.txt"});
}

// A variable that is unset, empty or relative falls back to the folder under HOME. Without HOME
// there is no fallback, so that base is left out, and the list may be empty.
TEST(MigrationBases, DataThenConfigurationFolders) {
  struct Case {
    const char* donnees;
    const char* configuration;
    const char* home;
    std::vector<std::string> bases;
  } cases[] = {
      {"/d", "/c", "/h", {"/d", "/c"}},
      {nullptr, nullptr, "/h", {"/h/.local/share", "/h/.config"}},
      {"relatif", "", "/h", {"/h/.local/share", "/h/.config"}},
      {nullptr, "/c", nullptr, {"/c"}},
      {nullptr, nullptr, nullptr, {}},
  };
  for (const auto& c : cases) {
    // A null value leaves the variable unset. All three are set on each turn, so the real
    // environment of the machine does not affect the result.
    test::Environnement donnees("XDG_DATA_HOME", c.donnees), configuration("XDG_CONFIG_HOME", c.configuration),
        home("HOME", c.home);
    std::vector<std::string> bases;
    for (const auto& b : bases_migration()) bases.push_back(b.string());
    EXPECT_EQ(bases, c.bases) << (c.donnees ? c.donnees : "unset") << " " << (c.home ? c.home : "unset");
  }
}

}  // namespace
}  // namespace tornivex::migration
