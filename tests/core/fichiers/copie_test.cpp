/*
 * Checks copying a file to a new place and deleting a file whose text is still the expected one.
 * Deletion compares the decoded text, saves the bytes in the history, then removes the file, and a
 * failure at one step must stop those after it. The tests use real files, with disks that fail on
 * purpose for the errors, and look at what is left on disk as well as at the message.
 */
#include "fichiers/copie.h"

#include <gtest/gtest.h>

#include "aides.h"
#include "fichiers/versions.h"

namespace tornivex::fichiers {
namespace {

using test::Dossier;

class Copie : public testing::Test {
 protected:
  // Runs before each test, once the paths below are set. The mark and the CR LF breaks make a copy
  // or snapshot that re-encoded the text differ from the source.
  void SetUp() override { test::ecrire_fichier(source_, "\xEF\xBB\xBF%\r\nO1000 (\xC3\xA9)\r\n"); }
  Dossier dossier_;
  std::string source_ = dossier_ / "O1000.nc";
  std::string racine_ = dossier_ / "historique";
};

TEST_F(Copie, CopiesByteForByteWhereNothingExists) {
  const std::string cible = dossier_ / "O2000.nc";
  ASSERT_TRUE(copier_fichier_nouveau(source_, cible, fichiers::disque_systeme()));
  EXPECT_EQ(test::lire_fichier(cible), test::lire_fichier(source_));
}

TEST_F(Copie, Refusals) {
  const std::string existant = dossier_ / "existant.nc";
  // Same bytes as the source: the copy is refused because the target exists, whatever it contains.
  test::ecrire_fichier(existant, test::lire_fichier(source_));
  const std::string pendant = dossier_ / "pendant.nc";
  ::symlink("ailleurs.nc", pendant.c_str());
  // A pipe with no writer could block whoever opens it for reading; it must be refused as not
  // being an ordinary file.
  ASSERT_EQ(::mkfifo((dossier_ / "tube").c_str(), 0644), 0);
  // Among the targets, a bare name such as "O2.nc" has no folder part and is refused, not placed
  // in the current directory. A path running through a file is reported as a missing folder.
  struct Cas {
    std::string source, cible, message;
  } cas[] = {
      {source_, existant, existant + " existe déjà : rien n'a été copié"},
      {source_, dossier_.chemin(), dossier_.chemin() + " existe déjà : rien n'a été copié"},
      // A link to nothing is never replaced, nor followed.
      {source_, pendant, pendant + " existe déjà : rien n'a été copié"},
      {source_, dossier_ / "absent/O2.nc", "Dossier introuvable pour " + (dossier_ / "absent/O2.nc")},
      {source_, "O2.nc", "Dossier introuvable pour O2.nc"},
      {source_, existant + "/O2.nc", "Dossier introuvable pour " + existant + "/O2.nc"},
      {dossier_ / "absent.nc", dossier_ / "O3.nc",
       "Impossible de lire " + (dossier_ / "absent.nc") + " : No such file or directory"},
      {dossier_ / "tube", dossier_ / "O3.nc",
       "Impossible de lire " + (dossier_ / "tube") + " : ce n'est pas un fichier ordinaire (tube ou périphérique)"},
      {source_, std::string("/tmp/x\0y", 8), "Chemin refusé : il contient un caractère nul"},
  };
  for (const auto& c : cas) EXPECT_EQ(copier_fichier_nouveau(c.source, c.cible, fichiers::disque_systeme()).error(), c.message) << c.cible;
  // No refused case may leave anything behind: no O3.nc, and no ailleurs.nc, which would appear if
  // the link had been followed.
  EXPECT_EQ(test::contenu(dossier_.chemin()),
            (std::vector<std::string>{"O1000.nc", "existant.nc", "pendant.nc", "tube"}));
  EXPECT_EQ(test::lire_fichier(existant), test::lire_fichier(source_));
}

TEST_F(Copie, FailedWriteLeavesNoPartialCopy) {
  // A full disk: every write fails.
  struct DisquePlein : DisqueSysteme {
    // Only the write is replaced, so the target can still be created before the failure; the copy
    // must then remove it.
    std::error_code ecrire(int, std::string_view) override { return {ENOSPC, std::generic_category()}; }
  } plein;
  EXPECT_EQ(copier_fichier_nouveau(source_, dossier_ / "O2.nc", plein).error(),
            "Erreur d'écriture " + (dossier_ / "O2.nc") + " : No space left on device — rien n'a été écrit");
  EXPECT_FALSE(test::existe(dossier_ / "O2.nc"));
}

TEST_F(Copie, DeletesOnlyAnUnchangedFileAfterASnapshot) {
  // The text compared ignores the encoding, the mark and the line-ending style.
  ASSERT_TRUE(supprimer_si_inchange(source_, "%\nO1000 (é)\n", racine_, fichiers::disque_systeme()));
  EXPECT_FALSE(test::existe(source_));
  // The history can be read after the deletion, since it is filed by path and does not need the
  // file.
  const auto versions = versions_du_fichier(source_, racine_, fichiers::disque_systeme());
  ASSERT_EQ(versions.size(), 1u);
  // The snapshot holds the original bytes, with their mark and CR LF, although the comparison was
  // made on normalised text.
  EXPECT_EQ(test::lire_fichier(dossier_historique_fichier(racine_, source_) + "/" + versions[0].id + ".version"),
            "\xEF\xBB\xBF%\r\nO1000 (\xC3\xA9)\r\n");

  const std::string latin = dossier_ / "latin.nc";
  // A lone CR on disk matches the CR LF given, so line endings are normalised on both sides, and
  // the Windows-1252 é matches the UTF-8 one.
  test::ecrire_fichier(latin, "(\xE9)\r");
  ASSERT_TRUE(supprimer_si_inchange(latin, "(é)\r\n", racine_, fichiers::disque_systeme()));
  EXPECT_FALSE(test::existe(latin));
}

TEST_F(Copie, KeepsAChangedFile) {
  // Each expected text differs from the file by one detail: an accent, the final line break, a
  // trailing space, a capital. No such difference is overlooked.
  struct Cas {
    const char* attendu;
  } cas[] = {{"%\nO1000 (e)\n"}, {"%\nO1000 (é)"}, {"%\nO1000 (é) \n"}, {"%\nO1000 (É)\n"}};
  for (const auto& c : cas) {
    EXPECT_EQ(supprimer_si_inchange(source_, c.attendu, racine_, fichiers::disque_systeme()).error(), source_ + " a été modifié depuis : laissé en place");
    EXPECT_TRUE(test::existe(source_));
  }
  // The comparison comes before the snapshot, so a refusal does not even create the history
  // folder.
  EXPECT_FALSE(test::existe(racine_));
  EXPECT_EQ(supprimer_si_inchange(dossier_ / "absent.nc", "", racine_, fichiers::disque_systeme()).error(),
            "Impossible de lire " + (dossier_ / "absent.nc") + " : No such file or directory");
}

TEST_F(Copie, DeleteStopsWhenTheSnapshotOrTheDeletionFails) {
  // The disk refuses to create the history folder. Without a snapshot the deletion must not be
  // attempted.
  test::DisquePiege sans_historique(test::Etape::CreerDossiers, EACCES);
  EXPECT_EQ(supprimer_si_inchange(source_, "%\nO1000 (é)\n", racine_, sans_historique).error(),
            "Historique impossible (" + dossier_historique_fichier(racine_, source_) +
                ") : Permission denied — rien n'a été écrit");
  EXPECT_TRUE(test::existe(source_));
  // Here the snapshot succeeds and the removal fails: the file stays, and so does the version
  // already saved, hence the size of 1.
  test::DisquePiege refus(test::Etape::Supprimer, EBUSY);
  EXPECT_EQ(supprimer_si_inchange(source_, "%\nO1000 (é)\n", racine_, refus).error(),
            "Suppression impossible de " + source_ + " : Device or resource busy");
  EXPECT_TRUE(test::existe(source_));
  EXPECT_EQ(versions_du_fichier(source_, racine_, fichiers::disque_systeme()).size(), 1u);
}

TEST_F(Copie, DeleteCommandNeedsTheDataFolder) {
  // The text "" does not match the file either; the missing data folder is what gets reported.
  EXPECT_EQ(supprimer_fichier_inchange(AppHandle{}, source_, "", fichiers::disque_systeme()).error(),
            "Dossier de données de l'application introuvable");
  ASSERT_TRUE(supprimer_fichier_inchange(AppHandle{dossier_ / "donnees"}, source_, "%\nO1000 (é)\n", fichiers::disque_systeme()));
  // Given the data folder, the command keeps its snapshots in "historique" inside it.
  EXPECT_EQ(versions_du_fichier(source_, dossier_ / "donnees/historique", fichiers::disque_systeme()).size(), 1u);
}

}  // namespace
}  // namespace tornivex::fichiers
