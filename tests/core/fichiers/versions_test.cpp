/*
 * Exercises the version history kept beside the safe write: each save that changes a file first
 * copies its old content into a folder derived from the file's path, and a restore goes through
 * the same steps. The tests follow that cycle from folder name to snapshot id, pruning, listing
 * and restore. They share a fixture with one program file and one history root. A snapshot
 * therefore holds what the file contained before a save, one step behind the text just written.
 */
#include "fichiers/versions.h"

#include <time.h>

#include <gtest/gtest.h>

#include "aides.h"
#include "environnement.h"
#include "fichiers/ecriture.h"

namespace tornivex::fichiers {
namespace {

using test::Dossier;

class Versions : public testing::Test {
 protected:
  // Saves `texte` at `programme_` through the safe write.
  void sauver(const std::string& texte) { ASSERT_TRUE(ecrire_avec_version(programme_, texte, racine_, fichiers::disque_systeme())); }
  // Keeps the order of versions_du_fichier, newest first, so front is the latest snapshot and back
  // is the next one to be pruned.
  std::vector<std::string> ids() {
    std::vector<std::string> r;
    for (const auto& v : versions_du_fichier(programme_, racine_, fichiers::disque_systeme())) r.push_back(v.id);
    return r;
  }

  // Members are initialised in declaration order and each path below is built from earlier ones,
  // so this order must stay.
  Dossier dossier_;
  std::string racine_ = dossier_ / "historique";
  std::string programme_ = dossier_ / "O1000.MPF";
  std::string historique_ = dossier_historique_fichier(racine_, programme_);
};

TEST(DossierHistorique, NamedByTheHashOfThePathAsGiven) {
  // A folder name is 16 hash characters, an underscore and the file name cut to 238 bytes: 16 + 1
  // + 238 = 255, the usual limit for one name on Linux. With an empty root the result starts with
  // a slash, so substr(1, 16) picks out the hash.
  const std::string long_nom(250, 'n');
  struct Cas {
    std::string chemin, dossier;
  } cas[] = {
      // The path is hashed as it is: this one is already in lower case with backslashes.
      {"c:\\programmes\\o1000.mpf", "R/fd29d5d24ee91e6c_c:\\programmes\\o1000.mpf"},
      {"/p/O1000.MPF", "R/6af1ef01796b2e32_O1000.MPF"},
      {"/p/", "R/" + dossier_historique_fichier("", "/p/").substr(1, 16) + "_p"},
      {"/", "R/" + dossier_historique_fichier("", "/").substr(1, 16) + "_"},
      {"/p/..", "R/" + dossier_historique_fichier("", "/p/..").substr(1, 16) + "_"},
      {"/p/" + long_nom, "R/" + dossier_historique_fichier("", "/p/" + long_nom).substr(1, 16) + "_" +
                             long_nom.substr(0, 238)},
  };
  // The 18 characters compared below are "R/" plus the 16 of the hash, so the readable part of the
  // name cannot be what makes the two differ.
  for (const auto& c : cas) EXPECT_EQ(dossier_historique_fichier("R", c.chemin), c.dossier) << c.chemin;
  // Paths that differ only in case or separators are different files here.
  EXPECT_NE(dossier_historique_fichier("R", "/p/o1000.mpf").substr(0, 18),
            dossier_historique_fichier("R", "/p/O1000.MPF").substr(0, 18));
  EXPECT_NE(dossier_historique_fichier("R", "/p\\a"), dossier_historique_fichier("R", "/p/a"));
}

TEST(IdVersion, LocalTimeToTheMillisecond) {
  {
    // The C library keeps the zone it last read, so tzset has to follow each change of TZ. The
    // final call comes once both scopes have ended, so that later tests do not inherit this zone.
    tornivex::test::Environnement utc("TZ", "UTC");
    ::tzset();
    EXPECT_EQ(id_version(1741943702047), "20250314-091502-047");
    EXPECT_EQ(id_version(0), "19700101-000000-000");
  }
  {
    // POSIX counts offsets west of Greenwich, so CET-1 is one hour ahead of UTC and 09:15 becomes
    // 10:15.
    tornivex::test::Environnement paris("TZ", "CET-1");
    ::tzset();
    EXPECT_EQ(id_version(1741943702047), "20250314-101502-047");
  }
  ::tzset();
}

TEST_F(Versions, SixChangingSavesKeepFiveSnapshots) {
  test::ecrire_fichier(programme_, "N0\n");
  // The saves N1 to N6 snapshot N0 to N5 in turn. That makes six, so the oldest, N0, is pruned and
  // N1 to N5 remain.
  for (int i = 1; i <= 6; ++i) sauver("N" + std::to_string(i) + "\n");
  auto noms = test::contenu(historique_);
  // Five snapshots plus chemin.txt, which records the full path that the folder name only hashes.
  // Ids start with a digit and so sort before it.
  ASSERT_EQ(noms.size(), 6u);
  EXPECT_EQ(noms.back(), "chemin.txt");
  EXPECT_EQ(test::lire_fichier(historique_ + "/chemin.txt"), programme_);
  const auto versions = versions_du_fichier(programme_, racine_, fichiers::disque_systeme());
  ASSERT_EQ(versions.size(), 5u);
  // Newest first, ids strictly decreasing even when saves share a millisecond.
  for (std::size_t i = 0; i < versions.size(); ++i) {
    // Index 0 is the newest and holds N5, index 4 holds N1.
    EXPECT_EQ(test::lire_fichier(historique_ + "/" + versions[i].id + ".version"), "N" + std::to_string(5 - i) + "\n");
    EXPECT_EQ(versions[i].taille, 3u);
    if (i > 0) {
      EXPECT_LT(versions[i].id, versions[i - 1].id);
    }
  }
}

TEST_F(Versions, IdsKeepIncreasingWhenTheClockIsBehind) {
  // A snapshot dated ahead of the clock, as after the clock was set back.
  test::ecrire_fichier(programme_, "A\n");
  std::filesystem::create_directories(historique_);
  // An id that would not come after the newest one is replaced by that one plus a millisecond.
  // From 998 the next is 999, then the carry runs through to the year 3000.
  test::ecrire_fichier(historique_ + "/29991231-235959-998.version", "futur");
  sauver("B\n");
  sauver("C\n");
  EXPECT_EQ(ids(), (std::vector<std::string>{"30000101-000000-000", "29991231-235959-999", "29991231-235959-998"}));
  // These four saves bring the total to seven snapshots. The two dated 2999 are dropped, and 004
  // holds F because it was taken just before G was written.
  for (const char* t : {"D\n", "E\n", "F\n", "G\n"}) sauver(t);
  // The pruning removed the oldest ones, never the snapshots just taken.
  EXPECT_EQ(ids(), (std::vector<std::string>{"30000101-000000-004", "30000101-000000-003", "30000101-000000-002",
                                             "30000101-000000-001", "30000101-000000-000"}));
  EXPECT_EQ(test::lire_fichier(historique_ + "/30000101-000000-004.version"), "F\n");
}

TEST_F(Versions, ListingReadsWhatTheFolderHolds) {
  // A file that was never saved has no history folder; that gives an empty list, not an error.
  EXPECT_TRUE(versions_du_fichier(programme_, racine_, fichiers::disque_systeme()).empty());
  std::filesystem::create_directories(historique_);
  test::ecrire_fichier(historique_ + "/b.version", "12345");
  // The suffix is matched with its case, so this file is left out, while a bare ".version" is
  // listed with an empty id.
  test::ecrire_fichier(historique_ + "/a.VERSION", "x");
  test::ecrire_fichier(historique_ + "/.version", "");
  ::symlink("absent", (historique_ + "/c.version").c_str());
  const auto versions = versions_du_fichier(programme_, racine_, fichiers::disque_systeme());
  ASSERT_EQ(versions.size(), 3u);
  EXPECT_EQ(versions[0].id, "c");
  EXPECT_EQ(versions[0].taille, 0u);  // cannot be examined
  EXPECT_EQ(versions[1].id, "b");
  EXPECT_EQ(versions[1].taille, 5u);
  EXPECT_EQ(versions[2].id, "");
}

TEST_F(Versions, InvalidIdsAreRefusedBeforeAnyDiskAccess) {
  // An id becomes part of a file name, so separators, dots and NUL are refused. The last one needs
  // its length of 3 to keep the bytes after the NUL.
  const std::string ids[] = {"..", "../x", "a/b", "a\\b", "20250314-091502-047.version", std::string("a\0b", 3)};
  for (const auto& id : ids) {
    test::DisquePiege disque(test::Etape::Aucune, 0);
    EXPECT_EQ(restaurer_version(programme_, id, racine_, disque).error(), "Identifiant de version invalide") << id;
    EXPECT_EQ(disque.ecritures, 0);
  }
  // A well-formed id passes that check and fails only when the snapshot is looked up.
  EXPECT_EQ(restaurer_version(programme_, "20250314-091502-047", racine_, fichiers::disque_systeme()).error(),
            "Version introuvable : No such file or directory");
}

TEST_F(Versions, RestoreSnapshotsTheCurrentContentFirst) {
  test::ecrire_fichier(programme_, "V0\r\n");
  // The file starts with CRLF and the safe write keeps that ending, so saving "V5\n" leaves
  // "V5\r\n" on disk. The snapshots are V0 to V4.
  for (int i = 1; i <= 5; ++i) sauver("V" + std::to_string(i) + "\n");
  auto avant = ids();
  ASSERT_EQ(avant.size(), 5u);
  const std::string plus_ancien = avant.back();  // holds V0

  // Saving V5 before the restore makes a sixth snapshot, so V0, the very one being restored, is
  // pruned. Its content must already have been read by then.
  ASSERT_TRUE(restaurer_version(programme_, plus_ancien, racine_, fichiers::disque_systeme()));
  EXPECT_EQ(test::lire_fichier(programme_), "V0\r\n");
  auto apres = ids();
  ASSERT_EQ(apres.size(), 5u);
  EXPECT_EQ(std::find(apres.begin(), apres.end(), plus_ancien), apres.end());
  EXPECT_EQ(test::lire_fichier(historique_ + "/" + apres[0] + ".version"), "V5\r\n");

  // Back to the newest; then restoring it again finds equal bytes, writes
  // nothing and keeps no snapshot.
  ASSERT_TRUE(restaurer_version(programme_, apres[0], racine_, fichiers::disque_systeme()));
  EXPECT_EQ(test::lire_fichier(programme_), "V5\r\n");
  const auto liste = ids();
  // A fixed old date makes any rewrite visible, even one that would put back the same bytes.
  test::dater(programme_, 1000000000);
  ASSERT_TRUE(restaurer_version(programme_, apres[0], racine_, fichiers::disque_systeme()));
  EXPECT_EQ(test::date_de(programme_).tv_sec, 1000000000);
  EXPECT_EQ(ids(), liste);
}

TEST_F(Versions, RestoreRecreatesADeletedFile) {
  test::ecrire_fichier(programme_, "A\n");
  sauver("B\n");
  const std::string id = ids()[0];
  std::filesystem::remove(programme_);
  ASSERT_TRUE(restaurer_version(programme_, id, racine_, fichiers::disque_systeme()));
  EXPECT_EQ(test::lire_fichier(programme_), "A\n");
  // With the file gone there was no current content to keep, so the restore added no snapshot.
  EXPECT_EQ(ids().size(), 1u);

  // The folder of a file must exist.
  const std::string ailleurs = dossier_ / "parti/O2.nc";
  // The history is built by hand because no save could succeed in a folder that does not exist.
  // The restore finds the snapshot but does not create the missing folder.
  const std::string dossier_ailleurs = dossier_historique_fichier(racine_, ailleurs);
  std::filesystem::create_directories(dossier_ailleurs);
  test::ecrire_fichier(dossier_ailleurs + "/20250101-000000-000.version", "X\n");
  EXPECT_EQ(restaurer_version(ailleurs, "20250101-000000-000", racine_, fichiers::disque_systeme()).error(),
            "Erreur d'écriture " + ailleurs + " : No such file or directory — rien n'a été écrit");
}

TEST_F(Versions, RestoreFailingToWriteLeavesTheFile) {
  test::ecrire_fichier(programme_, "A\n");
  sauver("B\n");
  const std::string id = ids()[0];
  // The first disk fails while the file itself is written, the second while the snapshot is
  // created. Both must leave B in place, since a file is never replaced without its copy.
  test::DisquePiege disque(test::Etape::Ecrire, ENOSPC);
  EXPECT_EQ(restaurer_version(programme_, id, racine_, disque).error(),
            "Erreur d'écriture " + programme_ + " : No space left on device — rien n'a été écrit");
  EXPECT_EQ(test::lire_fichier(programme_), "B\n");
  test::DisquePiege historique(test::Etape::CreerVersion, ENOSPC);
  EXPECT_EQ(restaurer_version(programme_, id, racine_, historique).error(),
            "Copie de sauvegarde impossible : No space left on device — rien n'a été écrit");
  EXPECT_EQ(test::lire_fichier(programme_), "B\n");
}

TEST_F(Versions, LongFileNamesStillGetAHistory) {
  // At 255 bytes the name has no room for a suffix, so a temporary file called after it could not
  // be created. The folder listing below also shows that nothing was left behind.
  const std::string nom(255, 'L');
  const std::string chemin = dossier_ / nom;
  test::ecrire_fichier(chemin, "A\n");
  ASSERT_TRUE(ecrire_avec_version(chemin, "B\n", racine_, fichiers::disque_systeme()));
  EXPECT_EQ(test::lire_fichier(chemin), "B\n");
  ASSERT_EQ(versions_du_fichier(chemin, racine_, fichiers::disque_systeme()).size(), 1u);
  EXPECT_EQ(test::contenu(dossier_.chemin()), (std::vector<std::string>{nom, "historique"}));
}

TEST_F(Versions, CommandsNeedTheDataFolder) {
  EXPECT_EQ(file_versions(AppHandle{}, programme_, fichiers::disque_systeme()).error(), "Dossier de données de l'application introuvable");
  EXPECT_EQ(restore_file_version(AppHandle{}, programme_, "x", fichiers::disque_systeme()).error(),
            "Dossier de données de l'application introuvable");
  // Listing is read-only: a data folder that does not exist yet gives an empty list and is not
  // created.
  auto vide = file_versions(AppHandle{dossier_ / "donnees"}, programme_, fichiers::disque_systeme());
  ASSERT_TRUE(vide);
  EXPECT_TRUE(vide->empty());
  EXPECT_FALSE(test::existe(dossier_ / "donnees"));
}

}  // namespace
}  // namespace tornivex::fichiers
