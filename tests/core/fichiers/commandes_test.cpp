/*
 * Calls the check, rename and listing functions directly on real files in a temporary folder,
 * through the system disk they are handed. Each test lays out files, folders and links, then
 * compares the returned value or the exact error text. Listings are flattened into one string, so
 * that order, kind and extension are checked at once.
 */
#include "fichiers/commandes.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "aides.h"

namespace tornivex::fichiers {
namespace {

using test::Dossier;

// A folder gets a trailing "/" and an extension goes in brackets, so an empty extension stays
// distinct from none: "O1000." shows as "O1000.[]" and "O1000" as itself.
std::string montrer(const std::vector<DirEntryInfo>& entrees) {
  std::string s;
  for (const auto& e : entrees)
    s += e.name + (e.is_dir ? "/" : "") + (e.extension ? "[" + *e.extension + "]" : "") + " ";
  return s;
}

TEST(CheckFile, ExistenceTimeAndSize) {
  Dossier d;
  test::ecrire_fichier(d / "a.nc", "G0");
  // 999999999 is the largest count of nanoseconds below a full second; it must come back
  // unrounded.
  test::dater(d / "a.nc", 1700000000, 999999999);
  ::mkdir((d / "sous").c_str(), 0755);
  test::dater(d / "sous", 1600000000);
  test::ecrire_fichier(d / "ancien.nc", "");
  // Ten seconds before 1970, for the refusal checked at the end of the test.
  test::dater(d / "ancien.nc", -10);
  // A path that goes through a file ("a.nc/x") and an empty path count as missing, with zeros,
  // rather than as errors. A folder does exist and has its date.
  struct Cas {
    std::string chemin;
    bool existe;
    std::uint64_t date;
    std::uint32_t nanos;
  } cas[] = {
      {d / "a.nc", true, 1700000000, 999999999},
      {d / "sous", true, 1600000000, 0},
      {d / "absent.nc", false, 0, 0},
      {d / "a.nc/x", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const auto& c : cas) {
    auto r = check_file(c.chemin, fichiers::disque_systeme());
    // Stops the test before an error result is dereferenced.
    ASSERT_TRUE(r) << c.chemin;
    EXPECT_EQ(r->exists, c.existe) << c.chemin;
    EXPECT_EQ(r->modified_at, c.date) << c.chemin;
    EXPECT_EQ(r->modified_ns, c.nanos) << c.chemin;
  }
  EXPECT_EQ(check_file(d / "a.nc", fichiers::disque_systeme())->size, 2u);
  EXPECT_EQ(check_file(d / "absent.nc", fichiers::disque_systeme())->size, 0u);
  // The file exists, but a date before 1970 is an error instead of being reported as 0, the value
  // a missing file has.
  EXPECT_EQ(check_file(d / "ancien.nc", fichiers::disque_systeme()).error(), "Date de modification antérieure à 1970 : " + (d / "ancien.nc"));
}

TEST(RenameFile, NeverReplaces) {
  Dossier d;
  test::ecrire_fichier(d / "a.nc", "A");
  test::ecrire_fichier(d / "b.nc", "B");
  ::mkdir((d / "sous").c_str(), 0755);
  ::symlink("nulle-part", (d / "pendant").c_str());
  // Whatever stands at the destination blocks the rename: a file, a folder, or the source itself.
  // A missing destination folder is not created, and the system's own message is passed on.
  struct Cas {
    std::string de, vers, message;
  } cas[] = {
      {d / "absent.nc", d / "c.nc", "Fichier introuvable : " + (d / "absent.nc")},
      {d / "a.nc", d / "b.nc", "Un fichier existe déjà : " + (d / "b.nc")},
      {d / "a.nc", d / "a.nc", "Un fichier existe déjà : " + (d / "a.nc")},
      {d / "a.nc", d / "sous", "Un fichier existe déjà : " + (d / "sous")},
      // Even a link to nothing is not replaced.
      {d / "a.nc", d / "pendant", "Un fichier existe déjà : " + (d / "pendant")},
      {d / "a.nc", d / "absent/c.nc",
       "Impossible de renommer " + (d / "a.nc") + " en " + (d / "absent/c.nc") + " : No such file or directory"},
  };
  for (const auto& c : cas) EXPECT_EQ(rename_file(c.de, c.vers, fichiers::disque_systeme()).error(), c.message) << c.vers;
  EXPECT_EQ(test::lire_fichier(d / "b.nc"), "B");

  // These run after the table, whose refusals need a.nc in place. A change of case alone is a
  // plain rename here, as the names differ on a case-sensitive file system.
  ASSERT_TRUE(rename_file(d / "a.nc", d / "A.NC", fichiers::disque_systeme()));
  ASSERT_TRUE(rename_file(d / "A.NC", d / "sous/a.nc", fichiers::disque_systeme()));
  EXPECT_EQ(test::lire_fichier(d / "sous/a.nc"), "A");
  // The folder holds just what the two successful moves should leave; the link to nothing is still
  // there.
  EXPECT_EQ(test::contenu(d.chemin()), (std::vector<std::string>{"b.nc", "pendant", "sous"}));
}

TEST(ListDirectory, FoldersFirstThenByLowerCasedName) {
  Dossier d;
  for (const char* dossier : {"b", "A"}) ::mkdir((d / dossier).c_str(), 0755);
  // The names cover the awkward extensions: a leading dot alone makes none (".hidden"), "..x" has
  // "x", and a final dot gives an empty one. Accented capitals check that lower-casing goes beyond
  // ASCII, both for sorting and for "ÉTÉ".
  for (const char* f : {"Z.mpf", "a.NC", ".hidden", "O1000.", "O1000", "été.ÉTÉ", "Éa.nc", "..x"}) test::ecrire_fichier(d / f, "");
  ::symlink("A", (d / "lien").c_str());
  auto liste = list_directory(d.chemin(), fichiers::disque_systeme());
  ASSERT_TRUE(liste);
  // Lower-cased, "éa.nc" sorts before "été.été" because a comes before t. The link to folder A is
  // listed among the files, with no "/".
  EXPECT_EQ(montrer(*liste), "A/ b/ ..x[x] .hidden a.NC[nc] lien O1000 O1000.[] Z.mpf[mpf] Éa.nc[nc] été.ÉTÉ[été] ");
  EXPECT_EQ((*liste)[0].path, d.chemin() + "/A");
  // A trailing slash on the folder must not be doubled in the paths of its entries.
  auto barre = list_directory(d.chemin() + "/", fichiers::disque_systeme());
  EXPECT_EQ((*barre)[0].path, d.chemin() + "/A");
}

// Both names are "p.nc" once lower-cased, so the sort must leave ties in the order the system gave
// them. That order is not fixed, which is why the test reads it itself first. It needs a file
// system that tells the two names apart.
TEST(ListDirectory, EqualLowerCasedNamesKeepTheSystemOrder) {
  Dossier d;
  for (const char* f : {"p.nc", "P.nc"}) test::ecrire_fichier(d / f, "");
  std::vector<std::string> systeme;
  for (const auto& e : std::filesystem::directory_iterator(d.chemin())) systeme.push_back(e.path().filename());
  auto liste = list_directory(d.chemin(), fichiers::disque_systeme());
  ASSERT_EQ(liste->size(), 2u);
  EXPECT_EQ((*liste)[0].name, systeme[0]);
  EXPECT_EQ((*liste)[1].name, systeme[1]);
}

TEST(ListDirectory, Refusals) {
  Dossier d;
  test::ecrire_fichier(d / "f.nc", "");
  // The same path is tried before and after the folder is made: missing, it is refused; empty, it
  // gives an empty list.
  EXPECT_TRUE(list_directory(d / "vide", fichiers::disque_systeme()).error() == "Pas un dossier : " + (d / "vide"));
  EXPECT_EQ(list_directory(d / "f.nc", fichiers::disque_systeme()).error(), "Pas un dossier : " + (d / "f.nc"));
  ::mkdir((d / "vide").c_str(), 0755);
  EXPECT_TRUE(list_directory(d / "vide", fichiers::disque_systeme())->empty());
  EXPECT_EQ(list_directory(std::string("/\0", 2), fichiers::disque_systeme()).error(), "Chemin refusé : il contient un caractère nul");
}

}  // namespace
}  // namespace tornivex::fichiers
