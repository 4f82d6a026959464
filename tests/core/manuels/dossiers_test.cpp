/*
 * Drives the commands that list, index and read PDF manuals, on a temporary folder tree. Calls go
 * through appeler, whose text begins with "json ", "octets " or "erreur ", so one comparison
 * covers both the kind of answer and its content. Tests place files among the manuals, index them
 * with page texts they hand in, then look at the answers and at the index files on disk. An index
 * counts only while it matches the size and modification time of its manual.
 */
#include "manuels/dossiers.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fichiers/aides.h"
#include "manuels/index.h"
#include "manuels/environnement.h"

namespace tornivex::manuels {
namespace {

namespace fs = std::filesystem;

class DossiersManuels : public EnvironnementManuels {
 protected:
  // The names listed by manuels_etat, with their index state.
  std::string etat() {
    const auto r = appeler("manuels_etat", ipc::Json::object());
    // An error is passed on as it is, so a failed comparison shows its message.
    if (!r.starts_with("json ")) return r;
    std::string s;
    // Held in a variable because the loop walks a reference into it; before C++23, a temporary
    // parsed in the loop header would be gone before the first turn.
    const auto lu = nlohmann::json::parse(r.substr(5));
    for (const auto& m : lu["manuels"]) {
      s += m["nom"].get<std::string>();
      // An indexed manual reads "a.pdf[2]", or "a.pdf[2 v]" if it has vectors; one without an
      // index is the bare name. Each entry ends with a space, the last one too.
      if (m["indexe"].get<bool>()) s.append("[").append(m["passages"].dump()).append(m["vecteurs"].get<bool>() ? " v]" : "]");
      s += ' ';
    }
    return s;
  }
  // A page of text long enough to give one passage.
  static std::string page(const std::string& mots) { return mots + std::string(40, '.'); }
};

TEST_F(DossiersManuels, FirstCallCreatesTheFolders) {
  EXPECT_EQ(appeler("manuels_etat", ipc::Json::object()),
            "json {\"dossier\":\"" + manuels().string() + "\",\"manuels\":[]}");
  // Asking for the state is enough to create both folders; nothing has to be indexed first.
  EXPECT_TRUE(fs::is_directory(manuels()));
  EXPECT_TRUE(fs::is_directory(index()));
}

TEST_F(DossiersManuels, ListingFiltersAndSorts) {
  // The extension is accepted in any case but needs something before it: ".pdf" is left out, while
  // "..pdf" passes with "." as its stem.
  for (const char* nom : {"Tour.PDF", "fraisage.pdf", "Écart.pdf", "zèbre.Pdf", "notes.txt", "pdf", ".pdf", "..pdf",
                          "a.pdf.bak"})
    poser_pdf(nom);
  fs::create_directory(manuels() / "dossier.pdf");
  // A folder with a matching name is listed too. The order ignores case, so "fraisage" comes
  // before "Tour", but an accented capital is not sorted with its base letter: "Écart" comes after
  // "zèbre".
  EXPECT_EQ(etat(), "..pdf dossier.pdf fraisage.pdf Tour.PDF zèbre.Pdf Écart.pdf ");
}

TEST_F(DossiersManuels, FullRecordForm) {
  poser_pdf("Réglage.pdf", "12345");
  // A model name asks for vectors, hence "vecteurs":true below. The answer is the number of
  // passages.
  ASSERT_EQ(indexer("Réglage.pdf", {page("Vitesse de broche")}, "bge-m3"), "json 1");
  EXPECT_EQ(appeler("manuels_etat", ipc::Json::object()),
            "json {\"dossier\":\"" + manuels().string() + "\",\"manuels\":[{\"nom\":\"Réglage.pdf\",\"chemin\":\"" +
                (manuels() / "Réglage.pdf").string() +
                "\",\"taille\":5,\"indexe\":true,\"passages\":1,\"vecteurs\":true}]}");
}

TEST_F(DossiersManuels, IndexValidity) {
  poser_pdf("mots.pdf");
  poser_pdf("vide.pdf");
  poser_pdf("touche.pdf");
  poser_pdf("grandi.pdf");
  // No model is given, so the passages are stored without vectors and the server is not called.
  ASSERT_EQ(indexer("mots.pdf", {page("a"), page("b")}), "json 2");
  // Neither page is long enough to give a passage. The refusal comes before any vector is asked
  // for, so the server sees no request even though a model is named.
  EXPECT_EQ(indexer("vide.pdf", {"court", ""}, "bge-m3"), "erreur aucun texte dans ce PDF (document scanné ?)");
  ASSERT_EQ(indexer("touche.pdf", {page("c")}), "json 1");
  ASSERT_EQ(indexer("grandi.pdf", {page("d")}), "json 1");
  EXPECT_EQ(etat(), "grandi.pdf[1] mots.pdf[2] touche.pdf[1] vide.pdf ");
  // The key of an index is the file name with its point turned into "_", then the size in bytes:
  // an 8-byte "vide.pdf" gives "vide_pdf-8".
  EXPECT_FALSE(fs::exists(index() / "vide_pdf-8.json"));
  EXPECT_TRUE(serveur_.requetes().empty());

  // Saved again (new time, same size): stale. Resized: another key.
  const timespec temps[2] = {{0, UTIME_OMIT}, {1, 0}};
  ::utimensat(AT_FDCWD, (manuels() / "touche.pdf").c_str(), temps, 0);
  // The content grows from 8 to 16 bytes, so the index is now looked up under a key that has no
  // file.
  poser_pdf("grandi.pdf", "%PDF-1.4 et plus");
  EXPECT_EQ(etat(), "grandi.pdf mots.pdf[2] touche.pdf vide.pdf ");
  // Listing only ignores the outdated index files; it does not delete them.
  EXPECT_TRUE(fs::exists(index() / "touche_pdf-8.json"));
  EXPECT_TRUE(fs::exists(index() / "grandi_pdf-8.json"));
}

TEST_F(DossiersManuels, AnIndexWithoutPassagesIsNone) {
  // As written for a scanned manual before such manuals were refused.
  const auto pdf = poser_pdf("scanné.pdf");
  // Called for its effect: it creates the index folder that ecrire_index needs below.
  appeler("manuels_etat", ipc::Json::object());
  struct stat etat_pdf {};
  ASSERT_EQ(::stat(pdf.c_str(), &etat_pdf), 0);
  // Name, size and modification time all match the manual, so the missing passages are the only
  // reason left for not counting it as indexed.
  ASSERT_TRUE(ecrire_index(index(), cle_index("scanné.pdf", 8),
                           MetaIndex{"scanné.pdf", 8, static_cast<std::uint64_t>(etat_pdf.st_mtim.tv_sec), "", 0, {}}, {},
                           fichiers::disque_systeme()));
  EXPECT_EQ(etat(), "scanné.pdf ");
}

TEST_F(DossiersManuels, ReadingAManual) {
  // The length is given because the text holds a zero byte, where a plain literal would stop: 8 +
  // 1 + 1 + 5 = 15 bytes.
  const std::string octets("%PDF-1.4\0\xFF%%EOF", 15);
  const auto pdf = poser_pdf("a.pdf", octets);
  fs::create_directories(manuels() / "sous");
  std::ofstream(manuels() / "sous" / "b.pdf") << "b";
  std::ofstream(racine_.chemin() / "dehors.pdf") << "x";
  fs::create_symlink(racine_.chemin() / "dehors.pdf", manuels() / "lien.pdf");
  fs::create_symlink(pdf, racine_.chemin() / "vers-a.pdf");
  ::mkfifo((manuels() / "fifo.pdf").c_str(), 0600);
  const std::string refus = "erreur Seuls les PDF du dossier Manuels peuvent être lus";
  // What counts is where the path really leads once links and ".." are resolved: a link from
  // outside to a manual is read, a link among the manuals to an outside file is refused. The file
  // must lie directly in the folder and be a regular one; opening the fifo would block, as nothing
  // writes to it.
  struct Cas {
    std::string chemin;
    std::string attendu;
  } cas[] = {
      {pdf.string(), "octets " + octets},
      {(manuels() / "sous" / ".." / "a.pdf").string(), "octets " + octets},
      {(racine_.chemin() / "vers-a.pdf").string(), "octets " + octets},
      {(manuels() / "sous" / "b.pdf").string(), refus},
      {(manuels() / "lien.pdf").string(), refus},
      {(racine_.chemin() / "dehors.pdf").string(), refus},
      {manuels().string(), refus},
      {(manuels() / "sous").string(), refus},
      {(manuels() / "fifo.pdf").string(), refus},
      {(manuels() / "absent.pdf").string(), "erreur " + (manuels() / "absent.pdf").string() + " : No such file or directory"},
  };
  for (const auto& c : cas) EXPECT_EQ(appeler("manuels_lire_pdf", {{"chemin", c.chemin}}), c.attendu) << c.chemin;
}

TEST_F(DossiersManuels, OnlyWholePdfFilesAreRead) {
  const std::string zeros(1 << 20, '\0');
  // "%PDF-" must lie wholly within the first 1024 bytes: 1019 spaces + 5 fits, 1020 does not.
  // Likewise "%%EOF" must lie within the last 1024: followed by 1019 bytes it is found, followed
  // by 1020 it is not. The header is judged first, so a file of zeros is no PDF rather than an
  // incomplete one.
  struct Cas {
    std::string octets;
    std::string attendu;  // "" for the bytes themselves
  } cas[] = {
      {"%PDF-1.7\n" + zeros, "erreur PDF incomplet : sa fin manque (téléchargement interrompu ?)"},
      {zeros, "erreur ce fichier n'est pas un PDF"},
      {"", "erreur ce fichier n'est pas un PDF"},
      {"%PDF", "erreur ce fichier n'est pas un PDF"},
      {std::string(1020, ' ') + "%PDF-1.4\n%%EOF", "erreur ce fichier n'est pas un PDF"},
      {std::string(1019, ' ') + "%PDF-1.4\n%%EOF", ""},
      {"%PDF-1.4\n%%EOF" + std::string(1024 - 5, '\0'), ""},
      {"%PDF-1.4\n%%EOF" + std::string(1024 - 4, '\0'), "erreur PDF incomplet : sa fin manque (téléchargement interrompu ?)"},
      {"%PDF-1.4" + zeros + "%%EOF\r\n", ""},
  };
  for (const auto& c : cas) {
    const auto pdf = poser_pdf("m.pdf", c.octets);
    EXPECT_EQ(appeler("manuels_lire_pdf", {{"chemin", pdf.string()}}), c.attendu.empty() ? "octets " + c.octets : c.attendu)
        << c.octets.size();
  }
}

TEST_F(DossiersManuels, FolderErrors) {
  // "Manuels" is a file: the Manuels folder cannot be created.
  fs::create_directories(racine_.chemin() / "maitre");
  // The parent folder had to be made first, since an ofstream creates only the file.
  std::ofstream(manuels()) << "x";
  EXPECT_EQ(appeler("manuels_etat", ipc::Json::object()),
            "erreur Impossible de créer " + manuels().string() + " : Not a directory");
  // The master folder cannot be created.
  std::ofstream(racine_.chemin() / "fichier") << "x";
  ::setenv("TORNIVEX_DOSSIER_MAITRE", (racine_.chemin() / "fichier" / "m").c_str(), 1);
  // The variable is read again at this call, so the new master folder applies at once. Its error
  // has another wording than that of the Manuels folder.
  EXPECT_EQ(appeler("manuels_etat", ipc::Json::object()),
            "erreur Impossible de créer le dossier " + (racine_.chemin() / "fichier" / "m").string() +
                " : Not a directory");
}

TEST_F(DossiersManuels, IndexingFailuresNameTheFileAndLeaveNoPartialIndex) {
  poser_pdf("a.pdf");
  // A full disk: the metadata cannot be written after the (empty) vectors were.
  fichiers::test::DisquePiege plein(fichiers::test::Etape::Ecrire, ENOSPC, ".json.tornivex-tmp");
  // A dispatcher of its own, because the disk is part of the context. It holds a pointer to plein,
  // which must therefore be declared first to outlive it.
  ipc::Dispatcher sur_disque_plein{ipc::Context{AppHandle{racine_.chemin() / "donnees"}, nullptr, &plein}};
  const auto reponse = sur_disque_plein.call(
      "manuels_indexer", ipc::Payload{{{"chemin", (manuels() / "a.pdf").string()}, {"pages", {page("a")}}, {"modele", ""}}});
  // The write fails on the temporary file, but the message names the final one.
  EXPECT_EQ(reponse.body, "Erreur d'écriture " + (index() / "a_pdf-8.json").string() +
                              " : No space left on device — rien n'a été écrit");
  // The vector file already written is taken back as well, and no temporary file stays behind.
  EXPECT_TRUE(fs::is_empty(index()));
  EXPECT_EQ(indexer("absent.pdf", {page("a")}),
            "erreur " + (manuels() / "absent.pdf").string() + " : No such file or directory");
}

}  // namespace
}  // namespace tornivex::manuels
