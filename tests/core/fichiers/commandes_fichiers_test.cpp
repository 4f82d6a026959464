// The file commands as the page sees them: keys sent, JSON answered.

#include <gtest/gtest.h>

#include "aides.h"
#include "fichiers/versions.h"
#include "ipc/dispatcher.h"

namespace tornivex::ipc {
namespace {

using fichiers::test::Dossier;

// Each test sends commands by name through a real dispatcher and compares the answer as one
// string. The members are built in declaration order: the dispatcher's context needs the temporary
// folder's path and the address of lancement_, so both must stay declared above dispatcher_.
class CommandesFichiers : public testing::Test {
 protected:
  // Puts "error " or "json " in front of the body, so a single comparison checks the outcome and
  // the text together. A failure's body is plain text, while a success is JSON: a string answer
  // keeps its quotes and a command with nothing to return gives "json null".
  std::string appeler(std::string_view nom, const Json& arguments) {
    Answer a = dispatcher_.call(nom, Payload{arguments});
    return (a.kind == Answer::Kind::Failure ? "error " : "json ") + a.body;
  }

  Dossier dossier_;
  lancement::FichiersLancement lancement_;
  Dispatcher dispatcher_{Context{AppHandle{dossier_ / "donnees"}, &lancement_}};
};

TEST_F(CommandesFichiers, ReadingAndFormat) {
  const std::string p = dossier_ / "O1000.nc";
  // The file starts with a UTF-8 mark and holds a quote and an accented letter. The answer must
  // drop the mark, keep CR LF as it stands and escape the quotes, while the é goes through
  // unescaped.
  fichiers::test::ecrire_fichier(p, "\xEF\xBB\xBF%\r\n(\"\xC3\xA9\")\r\n");
  EXPECT_EQ(appeler("read_file", {{"path", p}}), "json \"%\\r\\n(\\\"é\\\")\\r\\n\"");
  EXPECT_EQ(appeler("file_format", {{"path", p}}), R"(json {"encodage":"UTF-8 BOM","fin_ligne":"CRLF"})");
  // A 0xE9 followed by ")" is not valid UTF-8, so the same path now reads as Windows-1252. The
  // text has no break at all, hence "aucune".
  fichiers::test::ecrire_fichier(p, "(\xE9)");
  EXPECT_EQ(appeler("file_format", {{"path", p}}), R"(json {"encodage":"Windows-1252","fin_ligne":"aucune"})");
  EXPECT_EQ(appeler("read_file", {{"path", dossier_ / "absent"}}),
            "error Impossible de lire " + (dossier_ / "absent") + " : No such file or directory");
  // The length 12 is needed: built from the literal alone, the string would end at the null
  // character and name /etc/hosts, ten characters long.
  EXPECT_EQ(appeler("read_file", {{"path", std::string("/etc/hosts\0x", 12)}}),
            "error Chemin refusé : il contient un caractère nul");
}

// A UTF-16 file (its byte-order mark either way round) is refused by every
// reading, never taken for Windows-1252; a lone 0xFF byte still is Windows-1252.
TEST_F(CommandesFichiers, Utf16IsRefused) {
  using namespace std::string_literals;
  const std::string p = dossier_ / "U.nc";
  const std::string refus =
      "error Impossible de lire " + p + " : fichier en UTF-16, encodage non pris en charge (enregistrez-le en UTF-8 ou en Windows-1252)";
  // The s suffix keeps the embedded zero bytes. The first two values are "G1" in little-endian and
  // big-endian order, written with the three-digit escape \000 so that the digit 1 after it stays
  // a separate character. The third is a mark with no text after it, refused all the same.
  for (const std::string& octets : {"\xFF\xFEG\0001\0"s, "\xFE\xFF\0G\0001"s, "\xFF\xFE"s}) {
    fichiers::test::ecrire_fichier(p, octets);
    EXPECT_EQ(appeler("read_file", {{"path", p}}), refus) << json::to_json(octets);
    EXPECT_EQ(appeler("file_format", {{"path", p}}), refus) << json::to_json(octets);
    EXPECT_EQ(appeler("read_file_line", {{"path", p}, {"line", 0u}}), refus) << json::to_json(octets);
  }
  // 0xFF followed by 0xFD is not a byte-order mark, so both bytes are read as Windows-1252
  // letters.
  fichiers::test::ecrire_fichier(p, "\xFF\xFD");
  EXPECT_EQ(appeler("read_file", {{"path", p}}), "json \"ÿý\"");
}

// One line of the text read_file gives, cut at CR LF, CR or LF; null past
// the last line; the refusals of read_file.
TEST_F(CommandesFichiers, OneLineOfAFile) {
  using namespace std::string_literals;
  const std::string p = dossier_ / "P.nc";
  // Stands for a line past the end, which to_json must turn into null, as opposed to an empty
  // line, which gives "".
  const std::optional<std::string> aucune;
  struct Cas {
    std::string octets;
    unsigned ligne;
    std::optional<std::string> texte;
  } cas[] = {
      {"a\r\nb\rc\nd", 0, "a"},
      {"a\r\nb\rc\nd", 1, "b"},
      {"a\r\nb\rc\nd", 3, "d"},
      {"a\r\nb\rc\nd", 4, aucune},
      {"a\r\nb\r\n", 1, "b"},
      {"a\r\nb\r\n", 2, ""},
      {"a\r\nb\r\n", 3, aucune},
      {"a\n\r\nb", 1, ""},
      {"a\r\rb", 2, "b"},
      {"a\nb", 2, aucune},
      {"", 0, ""},
      {"", 1, aucune},
      {"\xEF\xBB\xBFG0 X1\r\nM30", 0, "G0 X1"},
      {"(\xE9)\rG0 X\xB0\r", 1, "G0 X\u00B0"},
      {"N1\nG0 \0X\t\"\xC3\xA9\xF0\x9F\x94\xA7\n"s, 1, "G0 \0X\t\"\u00E9\U0001F527"s},
  };
  for (const auto& c : cas) {
    fichiers::test::ecrire_fichier(p, c.octets);
    EXPECT_EQ(appeler("read_file_line", {{"path", p}, {"line", c.ligne}}), "json " + json::to_json(c.texte))
        << json::to_json(c.octets) << " " << c.ligne;
  }
  // Comparing with read_file's own answer, rather than a copied message, keeps the two commands
  // tied together for a missing file and for a folder.
  EXPECT_EQ(appeler("read_file_line", {{"path", dossier_ / "absent"}, {"line", 0u}}),
            appeler("read_file", {{"path", dossier_ / "absent"}}));
  EXPECT_EQ(appeler("read_file_line", {{"path", dossier_.chemin()}, {"line", 0u}}),
            appeler("read_file", {{"path", dossier_.chemin()}}));
}

TEST_F(CommandesFichiers, WriteVersionsAndRestore) {
  const std::string p = dossier_ / "O1000.nc";
  fichiers::test::ecrire_fichier(p, "G0\r\n");
  EXPECT_EQ(appeler("file_versions", {{"path", p}}), "json []");
  // The editor sends a lone line feed, and the file on disk used CR LF, so the four bytes "G1\r\n"
  // are written.
  EXPECT_EQ(appeler("write_file", {{"path", p}, {"content", "G1\n"}}), "json null");
  EXPECT_EQ(fichiers::test::lire_fichier(p), "G1\r\n");
  // The id is not known in advance, so it is read straight from the history folder the command
  // uses, "historique" under the data folder. The ASSERT on the size protects the versions[0] that
  // follows.
  const auto versions = fichiers::versions_du_fichier(p, dossier_ / "donnees/historique", fichiers::disque_systeme());
  ASSERT_EQ(versions.size(), 1u);
  // taille is the size in bytes of the replaced content: "G0\r\n" makes 4.
  EXPECT_EQ(appeler("file_versions", {{"path", p}}), "json [{\"id\":\"" + versions[0].id + "\",\"taille\":4}]");
  EXPECT_EQ(appeler("restore_file_version", {{"path", p}, {"id", versions[0].id}}), "json null");
  EXPECT_EQ(fichiers::test::lire_fichier(p), "G0\r\n");
  // An id that would climb out of the history folder is rejected as malformed.
  EXPECT_EQ(appeler("restore_file_version", {{"path", p}, {"id", "../x"}}), "error Identifiant de version invalide");
}

// The steps build on one another: b must exist for the second copy to be refused, and it must be
// deleted before check_file can report it missing.
TEST_F(CommandesFichiers, CopyDeleteCheckRename) {
  const std::string a = dossier_ / "a.nc", b = dossier_ / "b.nc", c = dossier_ / "c.nc";
  fichiers::test::ecrire_fichier(a, "M30\n");
  EXPECT_EQ(appeler("copier_fichier_nouveau", {{"source", a}, {"cible", b}}), "json null");
  EXPECT_EQ(appeler("copier_fichier_nouveau", {{"source", a}, {"cible", b}}),
            "error " + b + " existe déjà : rien n'a été copié");
  // The expected text lacks the final line feed, which is enough for the file to count as changed
  // and stay in place.
  EXPECT_EQ(appeler("supprimer_fichier_inchange", {{"path", b}, {"attendu", "M30"}}),
            "error " + b + " a été modifié depuis : laissé en place");
  EXPECT_EQ(appeler("supprimer_fichier_inchange", {{"path", b}, {"attendu", "M30\n"}}), "json null");
  // A missing file is a normal answer with zeros, not an error.
  EXPECT_EQ(appeler("check_file", {{"path", b}}), R"(json {"exists":false,"modified_at":0,"modified_ns":0,"size":0})");
  // Sets a known date, so that the seconds and nanoseconds in the answer can be written out
  // literally.
  fichiers::test::dater(a, 1700000000, 500000000);
  EXPECT_EQ(appeler("check_file", {{"path", a}}), R"(json {"exists":true,"modified_at":1700000000,"modified_ns":500000000,"size":4})");
  EXPECT_EQ(appeler("rename_file", {{"oldPath", a}, {"newPath", c}}), "json null");
  // After the first rename a is gone and c exists, so both refusals could apply; the missing
  // source is the one reported.
  EXPECT_EQ(appeler("rename_file", {{"oldPath", a}, {"newPath", c}}), "error Fichier introuvable : " + a);
}

TEST_F(CommandesFichiers, ListDirectory) {
  const std::string d = dossier_ / "liste";
  std::filesystem::create_directories(d + "/Sous");
  fichiers::test::ecrire_fichier(d + "/O1.MPF", "");
  fichiers::test::ecrire_fichier(d + "/O2", "");
  // Folders come before files and carry a null extension. An extension is given in lower case,
  // "MPF" becoming "mpf", and a file name without a dot has null.
  EXPECT_EQ(appeler("list_directory", {{"path", d}}),
            "json [{\"name\":\"Sous\",\"path\":\"" + d + "/Sous\",\"is_dir\":true,\"extension\":null},"
            "{\"name\":\"O1.MPF\",\"path\":\"" + d + "/O1.MPF\",\"is_dir\":false,\"extension\":\"mpf\"},"
            "{\"name\":\"O2\",\"path\":\"" + d + "/O2\",\"is_dir\":false,\"extension\":null}]");
  EXPECT_EQ(appeler("list_directory", {{"path", d + "/O2"}}), "error Pas un dossier : " + d + "/O2");
  // The same listing by columns: extensions runs parallel to files, so O2 must keep its null for
  // the positions to match. Folders are given by name alone.
  EXPECT_EQ(appeler("list_directory_columns", {{"path", d}}),
            R"(json {"folders":["Sous"],"files":["O1.MPF","O2"],"extensions":["mpf",null]})");
  EXPECT_EQ(appeler("list_directory_columns", {{"path", d + "/O2"}}), "error Pas un dossier : " + d + "/O2");
}

TEST_F(CommandesFichiers, Backups) {
  EXPECT_EQ(appeler("list_backups", Json::object()), "json []");
  EXPECT_EQ(appeler("write_backup", {{"filename", "tab-1.txt"}, {"content", "G0"}}), "json null");
  EXPECT_EQ(appeler("read_backup", {{"filename", "tab-1.txt"}}), "json \"G0\"");
  EXPECT_EQ(appeler("list_backups", Json::object()), "json [\"tab-1.txt\"]");
  // A backup is named by a bare file name; one that leads out of the folder is refused and quoted
  // in the message.
  EXPECT_EQ(appeler("read_backup", {{"filename", "../donnees"}}), "error Nom de sauvegarde refusé : ../donnees");
  // With tab-1.txt in store, an empty list of names to keep still answers 0.
  EXPECT_EQ(appeler("nettoyer_backups", {{"garder", Json::array()}}), "json 0");
  // A string where a list is expected fails on the argument's type, and the message names both the
  // argument and the command.
  EXPECT_EQ(appeler("nettoyer_backups", {{"garder", "tab-1"}}),
            "error invalid args `garder` for command `nettoyer_backups`: invalid type: string \"tab-1\", expected a "
            "sequence");
  EXPECT_EQ(appeler("clear_backups", Json::object()), "json null");
  EXPECT_EQ(appeler("list_backups", Json::object()), "json []");
}

TEST_F(CommandesFichiers, WithoutDataFolder) {
  // An AppHandle built without a folder stands for an application whose data folder cannot be
  // found.
  Dispatcher sans{Context{AppHandle{}, &lancement_}};
  // Several of these paths name nothing on disk, yet the answer must be about the data folder: its
  // absence is reported ahead of any trouble with the path, the id or the backup name.
  for (const auto& [nom, arguments] : std::vector<std::pair<std::string, Json>>{
           {"write_file", {{"path", dossier_ / "x"}, {"content", ""}}},
           {"file_versions", {{"path", "x"}}},
           {"restore_file_version", {{"path", "x"}, {"id", "y"}}},
           {"supprimer_fichier_inchange", {{"path", "x"}, {"attendu", ""}}},
           {"read_backup", {{"filename", "session.json"}}},
           {"write_backup", {{"filename", "session.json"}, {"content", ""}}},
           {"list_backups", Json::object()},
           {"clear_backups", Json::object()},
           {"nettoyer_backups", {{"garder", Json::array()}}},
       }) {
    Answer a = sans.call(nom, Payload{arguments});
    EXPECT_EQ(a.kind, Answer::Kind::Failure) << nom;
    EXPECT_EQ(a.body, "Dossier de données de l'application introuvable") << nom;
  }
  // The refused write_file must not have created its target, even though its folder exists.
  EXPECT_FALSE(fichiers::test::existe(dossier_ / "x"));
}

}  // namespace
}  // namespace tornivex::ipc
