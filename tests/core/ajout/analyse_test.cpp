/*
 * Pins what folder analysis reports for fleets built on disk: machines, the programs they share,
 * programs at the root, fleets further down and the place relative to the master folder. A test
 * first creates a MasterEnvironment, which points HOME and the master folder into its own tree,
 * then writes files and analyses a folder there. Most results are compared as whole JSON texts, so
 * the order of entries is pinned along with their content.
 */
#include "ajout/analyse.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ajout/master_env.h"
#include "skeleton/calls.h"

namespace tornivex::ajout {
namespace {

namespace fs = std::filesystem;
using ipc::Json;
using testing_support::MasterEnvironment;

// Folds success and failure into one string so that a single comparison covers both. A failure
// reads "error " plus the message, as in a command's reply, but a success carries no "json "
// prefix here.
std::string analysed(const std::string& folder) {
  auto a = analyser_dossier(folder, fichiers::disque_systeme());
  return a ? json::to_json(*a) : "error " + a.error();
}

TEST(Analysis, FleetOfFourMachines) {
  MasterEnvironment env;
  for (const char* m : {"M01", "M02", "M04"}) env.tree.write(std::string("Parc/") + m + "/AXE_D12.MPF", "M30\n");
  // The same name in lower case still counts as shared: "communs" shows AXE_D12.MPF, the spelling
  // of the other machines, while M03 keeps its own spelling in its list.
  env.tree.write("Parc/M03/axe_d12.mpf", "M30\n");
  // A program in a subfolder belongs to the machine above it and is listed by its path relative to
  // that machine, prog/O1.nc.
  env.tree.write("Parc/M02/prog/O1.nc", "M30\n");
  // These three pin the sort order: case is ignored first, so a.NC comes before AXE_D12.MPF and
  // B.nc, and names equal but for case follow byte order, A.nc before a.NC.
  env.tree.write("Parc/M02/B.nc", "M30\n");
  env.tree.write("Parc/M02/a.NC", "M30\n");
  env.tree.write("Parc/M02/A.nc", "M30\n");
  // Only the last extension counts, so x.nc.bak is left out just like x.old.
  env.tree.write("Parc/M02/x.nc.bak", "M30\n");
  env.tree.write("Parc/M02/x.old", "M30\n");
  // These three folders hold the shared program too, yet must not show up as machines.
  env.tree.write("Parc/_old/AXE_D12.MPF", "M30\n");
  env.tree.write("Parc/.git/AXE_D12.MPF", "M30\n");
  env.tree.write("Parc/Backup/AXE_D12.MPF", "M30\n");
  // The link leads from inside M02 back to M02. Following it would list the same programs again
  // under prog/boucle/, or never end.
  fs::create_directory_symlink(env.tree.path("Parc/M02"), env.tree.path("Parc/M02/prog/boucle"));
  EXPECT_EQ(analysed(env.tree.path("Parc")),
            R"({"dans_maitre":false,"est_maitre":false,"machines":[)"
            R"({"nom":"M01","programmes":["AXE_D12.MPF"]},)"
            R"({"nom":"M02","programmes":["A.nc","a.NC","AXE_D12.MPF","B.nc","prog/O1.nc"]},)"
            R"({"nom":"M03","programmes":["axe_d12.mpf"]},)"
            R"({"nom":"M04","programmes":["AXE_D12.MPF"]}],)"
            R"("communs":["AXE_D12.MPF"],"programmes_racine":[],"parcs":[]})");
}

TEST(Analysis, FleetsBelowAndTheMasterFolder) {
  MasterEnvironment env;
  const std::string master = env.default_master();
  // Atelier/seul holds a single machine and is therefore missing from "parcs" below: a fleet needs
  // at least two.
  for (const char* m : {"A/M1", "A/M2", "Atelier/B/M1", "Atelier/B/M2", "Atelier/seul/M1"})
    env.tree.write("home/Documents/Tornivex/" + std::string(m) + "/P.nc", "M30\n");
  // Five levels below: found; six levels below: its top folder is a machine.
  for (const char* m : {"1/2/3/4/C5/M1", "1/2/3/4/C5/M2", "x/2/3/4/5/C6/M1", "x/2/3/4/5/C6/M2"})
    env.tree.write("home/Documents/Tornivex/" + std::string(m) + "/P.nc", "M30\n");
  env.tree.write("home/Documents/Tornivex/b.nc", "");
  env.tree.write("home/Documents/Tornivex/C.NC", "");
  env.tree.write("home/Documents/Tornivex/a.nc", "");
  testing_support::Commands commands;
  // x is the only machine at this level, so both of its programs count as common. Folders that are
  // fleets or lead to one appear under "parcs" and not as machines.
  EXPECT_EQ(commands.call("analyser_dossier", Json{{"chemin", master}}),
            "json "
            R"({"dans_maitre":true,"est_maitre":true,"machines":[)"
            R"({"nom":"x","programmes":["2/3/4/5/C6/M1/P.nc","2/3/4/5/C6/M2/P.nc"]}],"communs":)"
            R"(["2/3/4/5/C6/M1/P.nc","2/3/4/5/C6/M2/P.nc"],"programmes_racine":["a.nc","b.nc","C.NC"],"parcs":[)"
            R"({"nom":"1/2/3/4/C5","chemin":")" +
                master +
                R"(/1/2/3/4/C5","machines":["M1","M2"]},)"
                R"({"nom":"A","chemin":")" +
                master +
                R"(/A","machines":["M1","M2"]},)"
                R"({"nom":"Atelier/B","chemin":")" +
                master + R"(/Atelier/B","machines":["M1","M2"]}]})");
  // A fleet inside the master folder sets dans_maitre but not est_maitre; the master folder itself
  // sets both.
  const std::string a = analysed(master + "/A");
  EXPECT_TRUE(a.starts_with(R"({"dans_maitre":true,"est_maitre":false,"machines":[{"nom":"M1")")) << a;
  // Another spelling of the same folder is still the master folder.
  fs::create_directory_symlink(master, env.tree.path("lien"));
  EXPECT_TRUE(analysed(env.tree.path("lien") + "/").starts_with(R"({"dans_maitre":true,"est_maitre":true,)"));
}

TEST(Analysis, ProgramsAtTheRootOnly) {
  MasterEnvironment env;
  // The expected order a, b, C ignores case, since byte order would put C.NC first. The .txt and
  // .tmp files are not programs.
  for (const char* p : {"b.nc", "C.NC", "a.nc", "notes.txt", "x.tmp"}) env.tree.write(std::string("F/") + p, "");
  EXPECT_EQ(analysed(env.tree.path("F")), R"({"dans_maitre":false,"est_maitre":false,"machines":[],"communs":[],)"
                                          R"("programmes_racine":["a.nc","b.nc","C.NC"],"parcs":[]})");
}

TEST(Analysis, NotAFolder) {
  MasterEnvironment env;
  const std::string file = env.tree.write("f.nc", "");
  EXPECT_EQ(analysed(file), "error Dossier introuvable : " + file);
  EXPECT_EQ(analysed(env.tree.path("none")), "error Dossier introuvable : " + env.tree.path("none"));
  // A refused analysis must not create the master folder as a side effect.
  EXPECT_FALSE(fs::exists(env.default_master()));
}

TEST(Analysis, InstalledExamples) {
  MasterEnvironment env;
  testing_support::Commands commands;
  struct Case {
    const char* langage;
    const char* program;
  } cases[] = {{"siemens840d", "AXE_D12.MPF"}, {"fanuc", "AXE_D12.NC"}};
  for (const auto& c : cases) {
    const std::string installed = commands.call("installer_exemple", Json{{"langage", c.langage}});
    ASSERT_TRUE(installed.starts_with("json ")) << installed;
    // The reply is "json " followed by a quoted JSON string. Skipping those five characters and
    // parsing the rest gives the folder path without its quotes and escapes.
    const std::string folder = Json::parse(installed.substr(5)).get<std::string>();
    auto a = analyser_dossier(folder, fichiers::disque_systeme());
    ASSERT_TRUE(a) << a.error();
    EXPECT_TRUE(a->dans_maitre);
    EXPECT_FALSE(a->est_maitre);
    std::vector<std::string> machines;
    for (const auto& m : a->machines) machines.push_back(m.nom);
    EXPECT_EQ(machines, (std::vector<std::string>{"M01", "M02", "M03", "M04"})) << c.langage;
    // The fleets share other programs as well, or may come to, so only the presence of this one is
    // checked.
    EXPECT_NE(std::find(a->communs.begin(), a->communs.end(), c.program), a->communs.end()) << c.langage;
    EXPECT_TRUE(a->parcs.empty());
    EXPECT_TRUE(a->programmes_racine.empty());
  }
  // Both fleets seen from the examples folder.
  auto both = analyser_dossier(env.default_master() + "/Exemples", fichiers::disque_systeme());
  ASSERT_TRUE(both);
  // An assertion that stops the test, because the lines below index both entries.
  ASSERT_EQ(both->parcs.size(), 2u);
  EXPECT_EQ(both->parcs[0].nom, "Parc axe Ø12");
  EXPECT_EQ(both->parcs[1].nom, "Parc axe Ø12 (Fanuc)");
  EXPECT_EQ(both->parcs[1].machines, (std::vector<std::string>{"M01", "M02", "M03", "M04"}));
}

}  // namespace
}  // namespace tornivex::ajout
