// Paths given to the commands: one check refuses a path the system would cut
// at a NUL, a file that never ends stops at the reading limit, and a huge
// path does not make a huge error.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/path_text.h"
#include "dossier_temporaire.h"
#include "environnement.h"
#include "fichiers/aides.h"
#include "json/writer.h"
#include "skeleton/calls.h"
#include "skeleton/records.h"

namespace tornivex::ipc {
namespace {

using fichiers::test::Dossier;

// Runs commands by name with JSON arguments, as a caller of the application would, and compares
// the reply as text; a failure starts with "error ".
class CheminsCommandes : public testing::Test {
 protected:
  std::string appeler(std::string_view nom, const Json& arguments) { return commandes_.call(nom, arguments); }

  // Goes through the project's own writer and back, so the argument has the shape the commands
  // expect for a model.
  static Json modele() {
    skeleton::Model m;
    m.source = "G0 X40\n";
    return Json::parse(json::to_json(m));
  }

  // The order matters: the environment variable needs the folder path, and it must be set before
  // the commands are built. Destruction runs the other way, so the folder goes last.
  Dossier dossier_;
  tornivex::test::Environnement maitre_{"TORNIVEX_DOSSIER_MAITRE", (dossier_ / "maitre").c_str()};
  testing_support::Commands commandes_{AppHandle{dossier_ / "donnees"}};
};

TEST_F(CheminsCommandes, APathHoldingANulIsRefusedByEveryCommand) {
  const std::string d = dossier_.chemin();
  // The files and folders made here are the ones a path cut at its NUL would reach. Without them a
  // command could fail just because nothing was found, and the check would prove little.
  std::filesystem::create_directories(d + "/maitre/Manuels/M1");
  fichiers::test::ecrire_fichier(d + "/maitre/Manuels/guide.pdf", "%PDF-1.4");
  fichiers::test::ecrire_fichier(d + "/P.nc", "G0\n");
  fichiers::test::ecrire_fichier(d + "/a.tnxfamily", "{}");
  // The NUL is built by count because the literal "\0" converts to an empty string. For P.nc the
  // result is "P.nc", NUL, ".txt", which a C call would open as P.nc.
  const auto nul = [](const std::string& avant, const std::string& apres) { return avant + std::string(1, '\0') + apres; };
  // Commands taking several paths appear once for each argument tested, with the others valid, so
  // that one alone must cause the refusal.
  struct Cas {
    std::string_view commande;
    Json arguments;
  } cas[] = {
      {"save_family_cmd",
       {{"path", nul(d + "/b.tnxfamily", ".txt")}, {"family", Json::parse(json::to_json(skeleton::Family{}))}}},
      {"load_family_cmd", {{"path", nul(d + "/a.tnxfamily", ".txt")}}},
      {"ouvrir_dossier", {{"chemin", nul(d, "/x")}}},
      {"analyser_dossier", {{"chemin", nul(d, "/x")}}},
      {"scan_family_folder_cmd", {{"folder", nul(d, "/x")}, {"model", modele()}}},
      {"scan_subfolder_family_cmd",
       {{"folder", nul(d, "/x")}, {"modelSubfolder", "M1"}, {"variablesByFile", Json::object()}}},
      {"scan_subfolder_family_cmd",
       {{"folder", d}, {"modelSubfolder", nul("M1", "x")}, {"variablesByFile", Json::object()}}},
      {"scan_subfolder_tree_cmd", {{"folder", nul(d, "/x")}, {"modelSubfolder", "M1"}}},
      {"scan_subfolder_tree_cmd", {{"folder", d}, {"modelSubfolder", nul("M1", "x")}}},
      {"search_text_in_family_cmd",
       {{"folder", nul(d, "/x")}, {"modelSubfolder", "M1"}, {"relativeFile", "P.nc"}, {"searchText", "G0"},
        {"line", 0u}, {"colStart", 0u}, {"colEnd", 2u}}},
      {"search_text_in_family_cmd",
       {{"folder", d}, {"modelSubfolder", "M1"}, {"relativeFile", nul("P.nc", ".txt")}, {"searchText", "G0"},
        {"line", 0u}, {"colStart", 0u}, {"colEnd", 2u}}},
      {"manuels_lire_pdf", {{"chemin", nul(d + "/maitre/Manuels/guide.pdf", ".txt")}}},
      {"manuels_indexer", {{"chemin", nul(d + "/maitre/Manuels/guide.pdf", ".txt")}, {"pages", Json::array({"a"})}, {"modele", ""}}},
      {"read_file", {{"path", nul(d + "/P.nc", ".txt")}}},
      {"read_file_line", {{"path", nul(d + "/P.nc", ".txt")}, {"line", 0u}}},
      {"file_format", {{"path", nul(d + "/P.nc", ".txt")}}},
      {"file_versions", {{"path", nul(d + "/P.nc", ".txt")}}},
      {"restore_file_version", {{"path", nul(d + "/P.nc", ".txt")}, {"id", "20260101-000000-000"}}},
      {"write_file", {{"path", nul(d + "/P.nc", ".txt")}, {"content", "G1\n"}}},
      {"copier_fichier_nouveau", {{"source", nul(d + "/P.nc", ".txt")}, {"cible", d + "/Q.nc"}}},
      {"supprimer_fichier_inchange", {{"path", nul(d + "/P.nc", ".txt")}, {"attendu", "G0\n"}}},
      {"check_file", {{"path", nul(d + "/P.nc", ".txt")}}},
      {"rename_file", {{"oldPath", nul(d + "/P.nc", ".txt")}, {"newPath", d + "/R.nc"}}},
      {"list_directory", {{"path", nul(d, "/x")}}},
  };
  // This listing holds only the names directly in the folder, so changed contents and deeper files
  // need the separate checks at the end.
  const auto avant = fichiers::test::contenu(d);
  for (const auto& c : cas)
    EXPECT_EQ(appeler(c.commande, c.arguments), "error Chemin refusé : il contient un caractère nul") << c.commande;
  // Nothing was written in place of the named files.
  EXPECT_EQ(fichiers::test::contenu(d), avant);
  EXPECT_EQ(fichiers::test::lire_fichier(d + "/a.tnxfamily"), "{}");
  EXPECT_FALSE(std::filesystem::exists(d + "/donnees/manuels-index/guide_pdf-8.json"));
}

TEST_F(CheminsCommandes, AFileThatNeverEndsStopsAtTheReadingLimit) {
  // A "regular" file of size 0 that reads on for hundreds of gigabytes.
  const std::string sans_fin = "/proc/self/pagemap";
  // The file reports a size of 0, so a check on the size alone would let it through. The limit has
  // to count the bytes as they are read.
  const std::string erreur = "Impossible de lire " + sans_fin + " : fichier trop volumineux (plus de 256 Mio)";
  EXPECT_EQ(appeler("read_file", {{"path", sans_fin}}), "error " + erreur);
  EXPECT_EQ(appeler("file_format", {{"path", sans_fin}}), "error " + erreur);
  EXPECT_EQ(appeler("copier_fichier_nouveau", {{"source", sans_fin}, {"cible", dossier_ / "copie.nc"}}),
            "error " + erreur);
  // A copy stopped by the limit must not leave a partial target.
  EXPECT_FALSE(fichiers::test::existe(dossier_ / "copie.nc"));
  // Loading a family words its error differently, so only the reason at the end is shared.
  EXPECT_EQ(appeler("load_family_cmd", {{"path", sans_fin}}),
            "error Erreur lecture " + sans_fin + ": fichier trop volumineux (plus de 256 Mio)");
}

TEST(CheminMessage, VeryLongPathsKeepTheirStartAndEnd) {
  // A path of 200 bytes is still given whole. The next one has 308 and keeps 100 at each end:
  // "/x/" with 97 letters, then 95 letters with "/y.nc".
  const std::string court(200, 'a');
  EXPECT_EQ(chemin_message(court), court);
  EXPECT_EQ(chemin_message("/x/" + std::string(300, 'b') + "/y.nc"),
            "/x/" + std::string(97, 'b') + "…" + std::string(95, 'b') + "/y.nc");
  // Never cut inside a character: "é" is two bytes, each cut moves to the
  // nearest boundary outside the kept bytes.
  std::string accents = "x";
  // This makes 301 bytes, with each "é" starting at an odd offset. A cut at 100 would split the
  // one at 99, so the start keeps 99 bytes. The end begins at 301 - 100 = 201, already a boundary.
  for (int i = 0; i < 150; ++i) accents += "é";
  EXPECT_EQ(chemin_message(accents), std::string(accents, 0, 99) + "…" + std::string(accents, 201));
}

TEST_F(CheminsCommandes, AHugePathMakesAShortError) {
  // Ten mebibytes in a single name, far beyond what the system accepts, so an error that repeated
  // the path would be just as large.
  const std::string enorme = dossier_ / (std::string(10 << 20, 'a') + ".nc");
  for (std::string_view commande : {"read_file", "load_family_cmd", "analyser_dossier", "check_file"}) {
    // This command names its argument differently; under the wrong key the long path would not be
    // tested at all.
    const Json arguments = commande == "analyser_dossier" ? Json{{"chemin", enorme}} : Json{{"path", enorme}};
    const std::string reponse = appeler(commande, arguments);
    // A path shortened as above takes 203 bytes with its ellipsis, which leaves room for the
    // message around it.
    EXPECT_LT(reponse.size(), 400u) << commande;
  }
}

}  // namespace
}  // namespace tornivex::ipc
