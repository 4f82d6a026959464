/*
 * Exercises the backup copies of open tabs and the session file, kept in the "backups" folder
 * under the application's data folder. Each test gets a fresh folder, writes through the backup
 * functions or plants files directly, then looks at the disk to see what was really kept. Most
 * tests use the real file system, and one swaps in a disk whose rename fails.
 */
#include "fichiers/backups.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "aides.h"

namespace tornivex::fichiers {
namespace {

using test::Dossier;

// The order of the members matters: dossier_ comes first because the other two build their paths
// from it. None of them creates the data folder, so tests also start from a missing one.
class Backups : public testing::Test {
 protected:
  Dossier dossier_;
  AppHandle app_{dossier_ / "donnees"};
  std::string backups_ = dossier_ / "donnees/backups";
};

TEST_F(Backups, WriteThenRead) {
  ASSERT_TRUE(write_backup(app_, "session.json", R"([{"id":"tab-1"}])", fichiers::disque_systeme()));
  ASSERT_TRUE(write_backup(app_, "tab-1.txt", "G0 X1\r\n(é)\n", fichiers::disque_systeme()));
  ASSERT_TRUE(write_backup(app_, "tab-1.txt", "M30\n", fichiers::disque_systeme()));
  EXPECT_EQ(*read_backup(app_, "session.json", fichiers::disque_systeme()), R"([{"id":"tab-1"}])");
  EXPECT_EQ(*read_backup(app_, "tab-1.txt", fichiers::disque_systeme()), "M30\n");
  EXPECT_EQ(test::contenu(backups_), (std::vector<std::string>{"session.json", "tab-1.txt"}));
  // The listing promises no order, so it is sorted here; contenu sorts by itself.
  auto noms = list_backups(app_, fichiers::disque_systeme());
  std::sort(noms->begin(), noms->end());
  EXPECT_EQ(*noms, (std::vector<std::string>{"session.json", "tab-1.txt"}));
}

TEST_F(Backups, ReadFailures) {
  auto& disque = fichiers::disque_systeme();
  EXPECT_EQ(read_backup(app_, "session.json", disque).error(),
            "Impossible de lire " + backups_ + "/session.json : No such file or directory");
  // 0xE9 announces a three-byte sequence, but a parenthesis follows, so the text is invalid.
  // Reading must refuse it rather than replace the byte.
  test::ecrire_fichier(backups_ + "/tab-2.txt", "(\xE9)");
  EXPECT_EQ(read_backup(app_, "tab-2.txt", disque).error(), "le fichier ne contient pas de l'UTF-8 valide");
  // Opening a pipe with no writer for reading would normally block, so a missing check would show
  // up as a test that hangs.
  ASSERT_EQ(::mkfifo((backups_ + "/tab-3.txt").c_str(), 0644), 0);
  EXPECT_EQ(read_backup(app_, "tab-3.txt", disque).error(),
            "Impossible de lire " + backups_ + "/tab-3.txt : ce n'est pas un fichier ordinaire (tube ou périphérique)");
}

TEST_F(Backups, NamesArePlainFileNamesInsideTheFolder) {
  std::filesystem::create_directories(backups_);
  test::ecrire_fichier(dossier_ / "donnees/secret.txt", "x");
  // The length 15 is given (9 characters, the zero byte, then 5) because the string would
  // otherwise end at the zero byte and become the ordinary name tab-1.txt.
  const std::string noms[] = {"../secret.txt", "sous/tab-1.txt", "/etc/hostname", "..", ".", "", "a\\b",
                              std::string("tab-1.txt\0.json", 15)};
  for (const auto& nom : noms) {
    const std::string message = "Nom de sauvegarde refusé : " + nom;
    EXPECT_EQ(read_backup(app_, nom, fichiers::disque_systeme()).error(), message) << nom;
    EXPECT_EQ(write_backup(app_, nom, "x", fichiers::disque_systeme()).error(), message) << nom;
  }
  // This is the file "../secret.txt" leads to from the backups folder; the refused write must not
  // have touched it.
  EXPECT_EQ(test::lire_fichier(dossier_ / "donnees/secret.txt"), "x");
  EXPECT_EQ(test::contenu(backups_), std::vector<std::string>{});
}

TEST_F(Backups, WriteGoesThroughATemporaryFile) {
  ASSERT_TRUE(write_backup(app_, "tab-1.txt", "A", fichiers::disque_systeme()));
  // The new content is written in full before the rename fails. The old copy must survive and the
  // temporary file must be gone.
  test::DisquePiege disque(test::Etape::Renommer, EIO);
  EXPECT_EQ(write_backup(app_, "tab-1.txt", "B", disque).error(),
            "Erreur d'écriture " + backups_ + "/tab-1.txt : Input/output error — rien n'a été écrit");
  EXPECT_EQ(test::lire_fichier(backups_ + "/tab-1.txt"), "A");
  EXPECT_EQ(test::contenu(backups_), std::vector<std::string>{"tab-1.txt"});
}

TEST_F(Backups, ClearEmptiesTheFolder) {
  ASSERT_TRUE(write_backup(app_, "tab-1.txt", "A", fichiers::disque_systeme()));
  ::mkdir((backups_ + "/sous").c_str(), 0755);
  // A subfolder with something in it shows that clearing works recursively, while the backups
  // folder itself stays.
  test::ecrire_fichier(backups_ + "/sous/x", "");
  ASSERT_TRUE(clear_backups(app_, fichiers::disque_systeme()));
  EXPECT_TRUE(test::existe(backups_));
  EXPECT_EQ(test::contenu(backups_), std::vector<std::string>{});
  EXPECT_TRUE(list_backups(app_, fichiers::disque_systeme())->empty());
}

TEST_F(Backups, CleaningRemovesOldCopiesOfClosedTabs) {
  std::filesystem::create_directories(backups_);
  // The present moment is a fixed number handed to the cleaning, so ages are exact to the second:
  // 48 hours stays and 48 hours plus one second goes.
  const long maintenant = 1800000000;
  const long heure = 3600;
  // A copy goes only if it is old enough, its tab is closed and its name has the form tab-….txt in
  // that exact case. The session file and leftover temporary files are kept however old they are.
  struct Cas {
    const char* nom;
    long age;
    bool reste;
  } cas[] = {
      {"tab-vieux.txt", 48 * heure + 1, false},
      {"tab-semaine.txt", 7 * 24 * heure, false},
      {"tab-47h.txt", 47 * heure, true},
      {"tab-48h.txt", 48 * heure, true},  // exactly 48 hours: not more
      {"tab-futur.txt", -heure, true},
      {"tab-ouvert.txt", 7 * 24 * heure, true},  // its tab is open
      {"session.json", 7 * 24 * heure, true},
      {"tab-1.TXT", 7 * 24 * heure, true},
      {"Tab-1.txt", 7 * 24 * heure, true},
      {"tab-1.txt.tornivex-tmp", 7 * 24 * heure, true},
  };
  for (const auto& c : cas) {
    test::ecrire_fichier(backups_ + "/" + c.nom, "x");
    // The date is set after the content, since writing would bring it back to the present.
    test::dater(backups_ + "/" + c.nom, maintenant - c.age);
  }
  ::mkdir((backups_ + "/tab-dossier.txt").c_str(), 0755);
  // Old and fittingly named, but a folder, so it must be kept.
  test::dater(backups_ + "/tab-dossier.txt", maintenant - 7 * 24 * heure);

  const auto quand = std::chrono::system_clock::time_point(std::chrono::seconds(maintenant));
  // Open tabs are given by identifier, without the .txt of their file.
  auto retires = nettoyer_backups(app_, {"tab-ouvert"}, quand, fichiers::disque_systeme());
  ASSERT_TRUE(retires);
  // The two are tab-vieux.txt and tab-semaine.txt.
  EXPECT_EQ(*retires, 2u);
  for (const auto& c : cas) EXPECT_EQ(test::existe(backups_ + "/" + c.nom), c.reste) << c.nom;
  EXPECT_TRUE(test::existe(backups_ + "/tab-dossier.txt"));

  // With nothing kept, the open tab's old copy goes too.
  EXPECT_EQ(*nettoyer_backups(app_, {}, quand, fichiers::disque_systeme()), 1u);
  EXPECT_FALSE(test::existe(backups_ + "/tab-ouvert.txt"));
}

TEST_F(Backups, FolderIsCreatedWhenMissing) {
  // Listing a missing folder creates it and returns an empty list instead of an error.
  EXPECT_TRUE(list_backups(app_, fichiers::disque_systeme())->empty());
  EXPECT_TRUE(test::existe(backups_));
  EXPECT_EQ(*nettoyer_backups(AppHandle{dossier_ / "autres"}, {}, std::chrono::system_clock::now(), fichiers::disque_systeme()), 0u);
  // A handle without a data folder is refused with its own message before any path is built from
  // it.
  EXPECT_EQ(list_backups(AppHandle{}, fichiers::disque_systeme()).error(), "Dossier de données de l'application introuvable");
  test::ecrire_fichier(dossier_ / "fichier", "");
  EXPECT_EQ(list_backups(AppHandle{dossier_ / "fichier"}, fichiers::disque_systeme()).error(),
            "Impossible de créer " + (dossier_ / "fichier/backups") + " : Not a directory");
}

}  // namespace
}  // namespace tornivex::fichiers
