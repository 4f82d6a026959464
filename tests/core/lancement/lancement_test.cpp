/*
 * Checks which command-line arguments count as files to open and what the start of the program
 * does with them. The filter judges one argument against a base folder, and the collection does so
 * for a whole command line. on_setup starts the journal, writes the migration messages there and
 * leaves the files in a FichiersLancement. As the journal is shared by the whole process, the
 * tests that run on_setup close it first, and again before reading it back.
 */
#include "lancement/lancement.h"

#include <sstream>

#include <gtest/gtest.h>

#include "dossier_temporaire.h"
#include "journal/journal.h"

namespace tornivex::lancement {
namespace {

namespace fs = std::filesystem;
using test::DossierTemporaire;
using test::ecrire_fichier;

class LancementTest : public testing::Test {
 protected:
  void SetUp() override {
    ecrire_fichier(temp_ / "prog.nc", "G0 X0\n");
    ecrire_fichier(temp_ / "-file.nc", "G0 X0\n");
    fs::create_directory(temp_ / "sous-dossier");
    fs::create_symlink(temp_ / "prog.nc", temp_ / "lien.nc");
    // A link can be created without its target, which gives a path that exists as a link but leads
    // to no file.
    fs::create_symlink(temp_ / "absent.nc", temp_ / "lien-mort.nc");
  }
  // Only builds the text of the path; the entry need not exist.
  std::string sous(std::string_view nom) const { return (temp_ / nom).string(); }

  DossierTemporaire temp_;
};

TEST_F(LancementTest, FilterKeepsExistingFilesOnly) {
  // A relative name is joined to the base folder. A link is kept under its own name, not replaced
  // by its target.
  struct Case {
    std::string argument;
    std::optional<std::string> garde;
  } cases[] = {
      {"prog.nc", sous("prog.nc")},
      {sous("prog.nc"), sous("prog.nc")},  // absolute: taken as it is
      {"lien.nc", sous("lien.nc")},        // a link to a file is the file
      {"-x", std::nullopt},
      {"--flag", std::nullopt},
      {"-", std::nullopt},
      {"-file.nc", std::nullopt},  // an option even though the file exists
      {"sous-dossier", std::nullopt},
      {sous("sous-dossier"), std::nullopt},
      {"absent.nc", std::nullopt},
      {"lien-mort.nc", std::nullopt},
      {"", std::nullopt},  // names the base folder
      {"/", std::nullopt},
  };
  for (const auto& c : cases) {
    auto garde = filtrer_fichiers_lancement(c.argument, temp_.chemin());
    // Compared as text, which is stricter than comparing paths: fs::path treats "a//b" and "a/b"
    // as equal.
    EXPECT_EQ(garde ? std::optional(garde->string()) : std::nullopt, c.garde) << c.argument;
  }
}

TEST_F(LancementTest, CollectSkipsTheProgramAndKeepsOrderAndDuplicates) {
  // The first argument names an existing file, yet it is skipped for its position. Three remain:
  // "prog.nc" made absolute, the link, and "prog.nc" again.
  const std::vector<std::string> arguments = {sous("prog.nc"), "prog.nc", "-v", "absent.nc", "sous-dossier",
                                              sous("lien.nc"), "prog.nc"};
  EXPECT_EQ(collecter_fichiers_lancement(arguments, temp_.chemin()),
            (std::vector<std::string>{sous("prog.nc"), sous("lien.nc"), sous("prog.nc")}));
  EXPECT_TRUE(collecter_fichiers_lancement({"tornivex"}, temp_.chemin()).empty());
  // An empty command line has no program name to skip and must give an empty list.
  EXPECT_TRUE(collecter_fichiers_lancement({}, temp_.chemin()).empty());
}

TEST_F(LancementTest, NamesThatAreNotUtf8AreShownWithReplacementCharacters) {
  // The byte E9 opens a three-byte sequence in UTF-8, but 'p' cannot continue it, so this one byte
  // becomes one U+FFFD.
  ecrire_fichier(temp_ / "d\xE9part.nc");
  EXPECT_EQ(collecter_fichiers_lancement({"tornivex", "d\xE9part.nc"}, temp_.chemin()),
            std::vector<std::string>{sous("d\uFFFDpart.nc")});
}

// The journal's lines without their time stamps.
std::vector<std::string> entrees(const fs::path& fichier) {
  std::vector<std::string> resultat;
  std::istringstream in(test::lire_fichier(fichier));
  // The stamp "YYYY-MM-DD HH:MM:SS.mmm " takes 10 + 1 + 12 + 1 = 24 characters. A shorter line
  // makes substr throw, which fails the test.
  for (std::string ligne; std::getline(in, ligne);) resultat.push_back(ligne.substr(24));
  return resultat;
}

TEST_F(LancementTest, SetupJournalsTheStartAndMigrationThenGathersTheFiles) {
  journal::fermer_journal();
  const fs::path donnees = temp_ / "donnees";
  FichiersLancement etat;
  // The level follows the wording of the message: "impossible pour l'instant" in the middle gives
  // an error, while a message that merely begins with "Impossible" stays an info.
  on_setup(AppHandle{donnees},
           {"Données reprises de /a vers /b (l'ancien dossier est conservé)",
            "Reprise des données de /c impossible pour l'instant (Permission denied) : nouvel essai au prochain "
            "lancement",
            "Impossible n'est pas un échec"},
           {"tornivex", sous("prog.nc"), "-v", sous("prog.nc")}, etat);
  journal::fermer_journal();

  EXPECT_EQ(entrees(journal::chemin_journal_du_jour(donnees / "journal")),
            (std::vector<std::string>{
                "[INFO] Tornivex v0.14.4 démarré (0 ancien(s) journal(aux) supprimé(s))",
                "[INFO] Données reprises de /a vers /b (l'ancien dossier est conservé)",
                "[ERROR] Reprise des données de /c impossible pour l'instant (Permission denied) : nouvel essai au "
                "prochain lancement",
                "[INFO] Impossible n'est pas un échec",
            }));
  // The file given twice is kept twice and "-v" is dropped. Taking the list empties it, so the
  // second call finds nothing.
  EXPECT_EQ(etat.prendre(), (std::vector<std::string>{sous("prog.nc"), sous("prog.nc")}));
  EXPECT_TRUE(etat.prendre().empty());
}

TEST_F(LancementTest, SetupWithoutDataFolderStillGathersTheFiles) {
  journal::fermer_journal();
  FichiersLancement etat;
  // With no data folder the journal has no place to go and is not started, but the files are still
  // gathered.
  on_setup(AppHandle{}, {"Reprise des données de /c impossible"}, {"tornivex", sous("prog.nc")}, etat);
  EXPECT_EQ(etat.prendre(), std::vector<std::string>{sous("prog.nc")});

  // The journal stayed closed: the message was dropped, not kept for later.
  journal::demarrer_journal(temp_ / "journal", "0.14.4");
  journal::fermer_journal();
  EXPECT_EQ(entrees(journal::chemin_journal_du_jour(temp_ / "journal")),
            std::vector<std::string>{"[INFO] Tornivex v0.14.4 démarré (0 ancien(s) journal(aux) supprimé(s))"});
}

}  // namespace
}  // namespace tornivex::lancement
