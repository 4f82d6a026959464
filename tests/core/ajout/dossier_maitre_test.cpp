/*
 * Checks where the master folder lies and when it is created, how the Documents folder is read
 * from user-dirs.dirs, how a folder is opened, and how the example fleets are copied. Tests set
 * TORNIVEX_DOSSIER_MAITRE without clearing it themselves, because their MasterEnvironment restores
 * it at the end. Functions are called directly or by command name, in which case the reply starts
 * with "json " or "error ".
 */
#include "ajout/dossier_maitre.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "ajout/master_env.h"
#include "skeleton/calls.h"

namespace tornivex::ajout {
namespace {

namespace fs = std::filesystem;
using ipc::Json;
using testing_support::MasterEnvironment;

TEST(MasterFolder, FromDocumentsUnlessTheVariableHoldsText) {
  MasterEnvironment env;
  testing_support::Commands commands;
  const std::string expected = "json " + Json(env.default_master()).dump();
  // The null entry has to come first: it leaves the variable as MasterEnvironment unset it, and
  // nothing in the loop unsets it again. The last value is not valid UTF-8, as no sequence starts
  // with 0xFF, and it falls back to the default like the blank ones.
  for (const char* value : {static_cast<const char*>(nullptr), "", "  \t", "\xE2\x80\x83", "\xFF/x"}) {
    if (value) setenv("TORNIVEX_DOSSIER_MAITRE", value, 1);
    EXPECT_EQ(commands.call("dossier_maitre", "{}"), expected) << (value ? value : "unset");
    EXPECT_TRUE(fs::is_directory(env.default_master()));
  }
  const std::string chosen = env.tree.path("ailleurs/Maître");
  setenv("TORNIVEX_DOSSIER_MAITRE", chosen.c_str(), 1);
  EXPECT_EQ(dossier_maitre(fichiers::disque_systeme()).value(), chosen);
  // The first call creates the folder; the second finds it there and must give the same answer.
  EXPECT_EQ(dossier_maitre(fichiers::disque_systeme()).value(), chosen);
  EXPECT_TRUE(fs::is_directory(chosen));
}

TEST(MasterFolder, KeepsSurroundingBlanks) {
  MasterEnvironment env;
  const fs::path before = fs::current_path();
  // The value tested is a relative path, so the folder is created under the current one. Moving
  // into the tree keeps it out of wherever the tests were started.
  fs::current_path(env.tree.path());
  setenv("TORNIVEX_DOSSIER_MAITRE", " maitre", 1);
  EXPECT_EQ(dossier_maitre(fichiers::disque_systeme()).value(), " maitre");
  EXPECT_TRUE(fs::is_directory(env.tree.path(" maitre")));
  // The current folder belongs to the whole process, so later tests would inherit it. The checks
  // above are EXPECT and not ASSERT so that a mismatch still reaches this line.
  fs::current_path(before);
}

TEST(MasterFolder, DocumentsFromUserDirs) {
  MasterEnvironment env;
  const std::string home = env.tree.path("home");
  struct Case {
    const char* content;
    // A trailing slash is dropped and an escaped quote is unescaped. A relative path is ignored,
    // and so is $HOMER, which merely begins like $HOME; both give the default, as does an empty
    // file.
    std::string documents;
  } cases[] = {
      {"# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Mes documents\"\n", home + "/Mes documents"},
      {"XDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_DOCUMENTS_DIR=\"/srv/docs/\"\n", "/srv/docs"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/a\\\"b\"\n", home + "/a\"b"},
      {"XDG_DOCUMENTS_DIR=\"relative\"\n", home + "/Documents"},
      {"XDG_DOCUMENTS_DIR=\"$HOMER/x\"\n", home + "/Documents"},
      {"", home + "/Documents"},
  };
  for (const auto& c : cases) {
    // This is the folder XDG_CONFIG_HOME points to; each case overwrites the file of the one
    // before.
    env.tree.write("home/.config/user-dirs.dirs", c.content);
    EXPECT_EQ(dossier_documents(fichiers::disque_systeme()), c.documents) << c.content;
  }
}

TEST(MasterFolder, CreationFailure) {
  MasterEnvironment env;
  const std::string file = env.tree.write("fichier", "x");
  // Here a plain file stands where a parent folder is needed; further down, the file is the chosen
  // path itself. Both must report the same cause.
  setenv("TORNIVEX_DOSSIER_MAITRE", (file + "/Tornivex").c_str(), 1);
  EXPECT_EQ(dossier_maitre(fichiers::disque_systeme()).error(), "Impossible de créer le dossier " + file + "/Tornivex : Not a directory");
  setenv("TORNIVEX_DOSSIER_MAITRE", file.c_str(), 1);
  EXPECT_EQ(dossier_maitre(fichiers::disque_systeme()).error(), "Impossible de créer le dossier " + file + " : Not a directory");
}

TEST(OpenFolder, RefusesWhatIsNoFolderAndStartsWithoutShell) {
  MasterEnvironment env;
  testing_support::Commands commands;
  const std::string file = env.tree.write("f.nc", "x");
  EXPECT_EQ(commands.call("ouvrir_dossier", Json{{"chemin", file}}), "error Dossier introuvable : " + file);
  EXPECT_EQ(ouvrir_dossier(env.tree.path("parti"), fichiers::disque_systeme()).error(), "Dossier introuvable : " + env.tree.path("parti"));
  // Slashes stay and other special characters are escaped byte by byte. Ø is two bytes in UTF-8,
  // so "Ø12" becomes %C3%98 followed by the plain digits 12.
  EXPECT_EQ(uri_fichier("/tmp/Parc axe Ø12 (Fanuc)/a;b#c"),
            "file:///tmp/Parc%20axe%20%C3%9812%20%28Fanuc%29/a%3Bb%23c");
  // A shell would expand $(touch ...) and create the file "pwned". Started directly, the program
  // "true" receives the text as an ordinary argument and ignores it.
  EXPECT_TRUE(lancer_sans_shell({"true", "$(touch " + env.tree.path("pwned") + ")"}));
  EXPECT_EQ(lancer_sans_shell({"tornivex-no-such-program"}).error(), "No such file or directory");
  // Leaves 100 ms for a started process to leave its trace; without the wait, the absence checked
  // next would prove little.
  usleep(100000);
  EXPECT_FALSE(fs::exists(env.tree.path("pwned")));
}

TEST(Examples, InstalledOnceIntoTheMasterFolder) {
  MasterEnvironment env;
  testing_support::Commands commands;
  const std::string examples = env.default_master() + "/Exemples";
  // Only the exact text "fanuc" selects the Fanuc fleet; another case, null or a missing key gives
  // the Siemens one. The last three cases also ask for a fleet that is already installed.
  struct Case {
    const char* payload;
    std::string folder;
  } cases[] = {
      {R"({"langage":"fanuc"})", examples + "/Parc axe Ø12 (Fanuc)"},
      {R"({"langage":"FANUC"})", examples + "/Parc axe Ø12"},
      {R"({"langage":"siemens840d"})", examples + "/Parc axe Ø12"},
      {R"({"langage":null})", examples + "/Parc axe Ø12"},
      {R"({})", examples + "/Parc axe Ø12"},
  };
  for (const auto& c : cases) EXPECT_EQ(commands.call("installer_exemple", c.payload), "json " + Json(c.folder).dump());
  // Nothing half-copied lies beside the two examples.
  std::vector<std::string> names;
  // The order of a directory iterator is unspecified, hence the sort before comparing.
  for (const auto& e : fs::directory_iterator(examples)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Parc axe Ø12", "Parc axe Ø12 (Fanuc)"}));
  EXPECT_TRUE(fs::exists(examples + "/Parc axe Ø12/M01/AXE_D12.MPF"));
  EXPECT_TRUE(fs::exists(examples + "/Parc axe Ø12 (Fanuc)/M04/DRESSAGE.NC"));
  // An installed example is never completed again.
  fs::remove(examples + "/Parc axe Ø12/M01/AXE_D12.MPF");
  // The existing folder is enough to count as installed, so a program the user deleted does not
  // come back.
  EXPECT_EQ(installer_exemple(std::nullopt, fichiers::disque_systeme()).value(), examples + "/Parc axe Ø12");
  EXPECT_FALSE(fs::exists(examples + "/Parc axe Ø12/M01/AXE_D12.MPF"));
}

TEST(Examples, CopyFailureIsReported) {
  MasterEnvironment env;
  // A plain file takes the place of the examples folder, so nothing can be copied below it.
  env.tree.write("home/Documents/Tornivex/Exemples", "a file in the way");
  EXPECT_EQ(installer_exemple("fanuc", fichiers::disque_systeme()).error(), "Copie de l'exemple impossible : Not a directory");
}

}  // namespace
}  // namespace tornivex::ajout
