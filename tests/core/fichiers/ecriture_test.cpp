/*
 * Checks the save path on real files: the target is read back, the editor's text is put into the
 * file's own encoding and line endings, the old bytes go to the history, and a temporary file is
 * then moved over the target. Tables run each combination of encoding and line ending, and a disk
 * that fails at a chosen step shows what remains after each error. Refusals are checked for their
 * message and for leaving the file as it was.
 */
#include "fichiers/ecriture.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "aides.h"
#include "fichiers/versions.h"

namespace tornivex::fichiers {
namespace {

using test::DisquePiege;
using test::Dossier;
using test::Etape;

// A program in one encoding: how é and € are written.
struct Codage {
  const char* nom;
  // marque is the byte-order mark at the head of the file, empty where there is none; the other
  // two are the raw bytes of one character each.
  std::string marque, e_aigu, euro;
};

const Codage kCodages[] = {
    {"UTF-8", "", "\xC3\xA9", "\xE2\x82\xAC"},
    {"UTF-8 BOM", "\xEF\xBB\xBF", "\xC3\xA9", "\xE2\x82\xAC"},
    {"Windows-1252", "", "\xE9", "\x80"},
};

// A line-ending style: the break after each line of the file, and the break
// a save writes.
struct Style {
  const char* nom;
  // One break per line, so a full list also ends the last line. An empty list stands for a file of
  // a single line without a break.
  std::vector<std::string> fins;
  std::string ecrit;
};

// A mixed file and one without breaks have no single style to keep, so both are saved with line
// feeds.
const Style kStyles[] = {
    {"CRLF", {"\r\n", "\r\n", "\r\n"}, "\r\n"},
    {"LF", {"\n", "\n", "\n"}, "\n"},
    {"CR", {"\r", "\r", "\r"}, "\r"},
    {"mixte", {"\r\n", "\n", "\r\n"}, "\n"},
    {"aucune", {}, "\n"},
};

// The changed version adds a euro sign, one byte in Windows-1252 and three in UTF-8, so a save
// that mixed up encodings would show.
std::vector<std::string> lignes(const Codage& c, bool modifie) {
  if (modifie) return {"O2000 (PI" + c.e_aigu + "CE " + c.euro + ")", "G1 X20.", "M30"};
  return {"O1000 (PI" + c.e_aigu + "CE)", "G0 X10.", "M30"};
}

// The lines joined by `fins` (the first lines only when there are fewer breaks).
std::string joindre(const std::vector<std::string>& l, const std::vector<std::string>& fins) {
  std::string s;
  // With three breaks, each line is followed by its own. With none, the loop stops after i = 0 and
  // gives the first line alone, without a break.
  for (std::size_t i = 0; i < l.size() && i <= fins.size(); ++i) s += l[i] + (i < fins.size() ? fins[i] : "");
  return s;
}

class Ecriture : public testing::Test {
 protected:
  Dossier dossier_;
  std::string racine_ = dossier_ / "historique";
  std::string programme_ = dossier_ / "O1000.nc";
};

TEST_F(Ecriture, RoundTripsKeepEncodingAndLineEndings) {
  // The editor's text is UTF-8 whatever the file's encoding, so it is built from this entry, which
  // has no mark.
  const Codage utf8 = kCodages[0];
  for (const auto& codage : kCodages) {
    for (const auto& style : kStyles) {
      const std::string cas = std::string(codage.nom) + " " + style.nom;
      Dossier d;
      const std::string chemin = d / "P.MPF", racine = d / "historique";
      const std::string avant = codage.marque + joindre(lignes(codage, false), style.fins);
      test::ecrire_fichier(chemin, avant);
      // An old, exact date: if the file were rewritten, even with the same bytes, its date would
      // change.
      test::dater(chemin, 1000000000, 5);

      // The editor's text: the same lines joined by LF.
      const std::vector<std::string> lf(style.fins.size(), "\n");
      // First save: the text has not been changed by the user. A file with one consistent form
      // must come out identical.
      ASSERT_TRUE(ecrire_avec_version(chemin, joindre(lignes(utf8, false), lf), racine, fichiers::disque_systeme())) << cas;
      if (std::string(style.nom) == "mixte") {
        // A mixed file takes line feeds throughout; its mixed form is kept.
        EXPECT_EQ(test::lire_fichier(chemin), codage.marque + joindre(lignes(codage, false), {"\n", "\n", "\n"})) << cas;
        EXPECT_EQ(versions_du_fichier(chemin, racine, fichiers::disque_systeme()).size(), 1u) << cas;
      } else {
        // Nothing may be written when the encoded bytes equal those on disk: same content, same
        // date to the nanosecond, and no history folder.
        EXPECT_EQ(test::lire_fichier(chemin), avant) << cas;
        EXPECT_EQ(test::date_de(chemin).tv_sec, 1000000000) << cas;
        EXPECT_EQ(test::date_de(chemin).tv_nsec, 5) << cas;
        EXPECT_FALSE(test::existe(racine)) << cas;
      }

      // Read again here because the first save has already turned a mixed file into LF.
      const std::string ancien = test::lire_fichier(chemin);
      const std::vector<std::string> fins_ecrites(style.fins.size(), style.ecrit);
      ASSERT_TRUE(ecrire_avec_version(chemin, joindre(lignes(utf8, true), lf), racine, fichiers::disque_systeme())) << cas;
      EXPECT_EQ(test::lire_fichier(chemin), codage.marque + joindre(lignes(codage, true), fins_ecrites)) << cas;
      // A mixed file has two versions by now. The first in the list must hold the content just
      // replaced, so the list starts with the newest.
      const auto versions = versions_du_fichier(chemin, racine, fichiers::disque_systeme());
      ASSERT_FALSE(versions.empty()) << cas;
      EXPECT_EQ(test::lire_fichier(dossier_historique_fichier(racine, chemin) + "/" + versions[0].id + ".version"), ancien)
          << cas;
      // The temporary file sits beside the target and must be gone after a successful save.
      EXPECT_FALSE(test::existe(d / "P.MPF.tornivex-tmp")) << cas;
    }
  }
}

TEST(EncoderPour, BytesForTheFilesForm) {
  // Line feeds are converted only when the content has no CR: "A\r\nB\n" for a CR LF file comes
  // out unchanged, since converting it would turn its pair into CR CR LF. For "mixte" and "aucune"
  // the line feeds stay. Empty content for a file with a mark gives the mark alone.
  struct Cas {
    const char* contenu;
    Encodage encodage;
    const char* fin_ligne;
    const char* octets;
  } cas[] = {
      {"\n", Encodage::Utf8, "CRLF", "\r\n"},
      {"\n\nA\n", Encodage::Utf8, "CRLF", "\r\n\r\nA\r\n"},
      {"A\nB", Encodage::Utf8, "CRLF", "A\r\nB"},
      {"A\nB\n", Encodage::Utf8, "CR", "A\rB\r"},
      {"A\nB\n", Encodage::Utf8, "mixte", "A\nB\n"},
      {"A\nB\n", Encodage::Utf8, "aucune", "A\nB\n"},
      {"A\r\nB\n", Encodage::Utf8, "CRLF", "A\r\nB\n"},
      {"\nA", Encodage::Utf8Bom, "CRLF", "\xEF\xBB\xBF\r\nA"},
      {"", Encodage::Utf8Bom, "LF", "\xEF\xBB\xBF"},
      {"é\n€\n", Encodage::Windows1252, "CRLF", "\xE9\r\n\x80\r\n"},
      {"é\n€\n", Encodage::Windows1252, "CR", "\xE9\r\x80\r"},
  };
  for (const auto& c : cas) {
    std::string tampon;
    // The result of fin_ligne_de is dereferenced unchecked, so the names in the table must be ones
    // it knows.
    auto octets = encoder_pour(c.contenu, c.encodage, *fin_ligne_de(c.fin_ligne), tampon);
    ASSERT_TRUE(octets) << c.contenu;
    EXPECT_EQ(*octets, c.octets) << testing::PrintToString(std::string(c.contenu)) << " " << c.fin_ligne;
  }
}

TEST_F(Ecriture, AddedLinesTakeTheFileLineEnding) {
  test::ecrire_fichier(programme_, "G0 X1\r\nM30\r\n");
  // Two lines are added in the middle; they take CR LF like their neighbours, so the file does not
  // become mixed.
  ASSERT_TRUE(ecrire_avec_version(programme_, "G0 X1\nG1 X2\nG1 X3\nM30\n", racine_, fichiers::disque_systeme()));
  EXPECT_EQ(test::lire_fichier(programme_), "G0 X1\r\nG1 X2\r\nG1 X3\r\nM30\r\n");
}

TEST_F(Ecriture, ContentWithoutLineFeedsIsNotConverted) {
  // Content without a line feed has nothing to convert, and a lone CR is left alone even in a CR
  // LF file.
  struct Cas {
    const char* fichier;
    const char* contenu;
    const char* attendu;
  } cas[] = {
      {"A\r\nB\r\n", "G0 X1", "G0 X1"},
      {"A\r\nB\r\n", "A\rB\r", "A\rB\r"},
      {"A\rB\r", "A\r\nB\n", "A\r\nB\n"},  // content already mixed keeps its breaks
  };
  for (const auto& c : cas) {
    test::ecrire_fichier(programme_, c.fichier);
    ASSERT_TRUE(ecrire_avec_version(programme_, c.contenu, racine_, fichiers::disque_systeme())) << c.contenu;
    EXPECT_EQ(test::lire_fichier(programme_), c.attendu);
  }
}

TEST_F(Ecriture, NewFileIsUtf8WithTheEditorsLineFeeds) {
  ASSERT_TRUE(ecrire_avec_version(programme_, "%\nO1000 (é)\nM30\n", racine_, fichiers::disque_systeme()));
  EXPECT_EQ(test::lire_fichier(programme_), "%\nO1000 (\xC3\xA9)\nM30\n");
  // No content was replaced, so there is nothing to put in the history and its folder is not
  // created.
  EXPECT_FALSE(test::existe(racine_));
  EXPECT_EQ(test::contenu(dossier_.chemin()), std::vector<std::string>{"O1000.nc"});

  // A missing parent folder is not created; the save fails, and the message names the target
  // rather than the temporary file.
  auto refus = ecrire_avec_version(dossier_ / "absent/O1.nc", "M30\n", racine_, fichiers::disque_systeme());
  EXPECT_EQ(refus.error(),
            "Erreur d'écriture " + (dossier_ / "absent/O1.nc") + " : No such file or directory — rien n'a été écrit");
}

TEST_F(Ecriture, Windows1252Mapping) {
  // The single byte 0xE9 makes the existing file Windows-1252, which the save must then keep.
  test::ecrire_fichier(programme_, "(\xE9)\n");
  ASSERT_TRUE(ecrire_avec_version(programme_, "(é €)\n(\u0081\u009D\u0178\u2122)\n", racine_, fichiers::disque_systeme()));
  // The euro sign takes 0x80, U+0178 takes 0x9F and U+2122 takes 0x99, while U+0081 and U+009D
  // keep their own number as a byte.
  EXPECT_EQ(test::lire_fichier(programme_), "(\xE9 \x80)\n(\x81\x9D\x9F\x99)\n");
}

TEST_F(Ecriture, CharacterOutsideWindows1252IsRefused) {
  struct Cas {
    const char* fichier;
    const char* contenu;
    const char* message;
  } cas[] = {
      {"A\xE9\rB\rC\rD\rE\r", "A\nB\nC\nD\nE \u2192\n",
       "Le caractère « → » (ligne 5) ne peut pas être écrit en Windows-1252, l'encodage de ce fichier. Rien n'a "
       "été modifié."},
      {"\xE9\r\n", "Ω", "Le caractère « Ω » (ligne 1) ne peut pas être écrit en Windows-1252, l'encodage de ce "
                         "fichier. Rien n'a été modifié."},
      {"\xE9", "é\n\n\U0001F600 \u2192", "Le caractère « \U0001F600 » (ligne 3) ne peut pas être écrit en "
                                         "Windows-1252, l'encodage de ce fichier. Rien n'a été modifié."},
  };
  for (const auto& c : cas) {
    test::ecrire_fichier(programme_, c.fichier);
    EXPECT_EQ(ecrire_avec_version(programme_, c.contenu, racine_, fichiers::disque_systeme()).error(), c.message);
    EXPECT_EQ(test::lire_fichier(programme_), c.fichier);
    // The conversion happens before the snapshot, so a refusal leaves no trace in the history.
    EXPECT_FALSE(test::existe(racine_));
  }
}

TEST_F(Ecriture, TemporaryFileNames) {
  // Long names are cut so that the result fits the usual limit of 255 bytes for a file name: 242
  // characters plus the 13 of ".tornivex-tmp" make 255. Without an extension the suffix has two
  // dots, 14 characters, so 241 are kept.
  const std::string long_nom(250, 'x');
  struct Cas {
    std::string cible, temporaire;
  } cas[] = {
      {"/d/O1000.mpf", "/d/O1000.mpf.tornivex-tmp"},
      {"/d/O1000", "/d/O1000..tornivex-tmp"},
      {"/d/.profil", "/d/.profil..tornivex-tmp"},
      {"O1000.", "O1000..tornivex-tmp"},
      {"/d/" + long_nom + ".nc", "/d/" + long_nom.substr(0, 242) + ".tornivex-tmp"},
      {"/d/" + long_nom, "/d/" + long_nom.substr(0, 241) + "..tornivex-tmp"},
  };
  for (const auto& c : cas) EXPECT_EQ(nom_temporaire(c.cible), c.temporaire);
}

TEST_F(Ecriture, PermissionsAndLinksSurvive) {
  test::ecrire_fichier(programme_, "G0\r\n");
  ::chmod(programme_.c_str(), 0640);
  // The link's target is relative, so it has to be resolved from the link's own folder.
  const std::string lien = dossier_ / "lien.nc";
  ASSERT_EQ(::symlink("O1000.nc", lien.c_str()), 0);
  ASSERT_TRUE(ecrire_avec_version(lien, "G1\n", racine_, fichiers::disque_systeme()));
  struct stat infos;
  // lstat looks at the link itself: moving the temporary file onto the link's path would have
  // replaced it with an ordinary file.
  ASSERT_EQ(::lstat(lien.c_str(), &infos), 0);
  EXPECT_TRUE(S_ISLNK(infos.st_mode));
  EXPECT_EQ(test::lire_fichier(programme_), "G1\r\n");
  ASSERT_EQ(::stat(programme_.c_str(), &infos), 0);
  // The new content arrives in another file, so the permissions have to be copied to it; otherwise
  // 0640 would be lost.
  EXPECT_EQ(infos.st_mode & 07777, 0640u);
  // The history is filed under the path the user saved.
  EXPECT_EQ(versions_du_fichier(lien, racine_, fichiers::disque_systeme()).size(), 1u);

  // A link whose file is gone: the file is created where the link points.
  const std::string pendant = dossier_ / "pendant.nc";
  ASSERT_EQ(::symlink("nouveau.nc", pendant.c_str()), 0);
  ASSERT_TRUE(ecrire_avec_version(pendant, "M30\n", racine_, fichiers::disque_systeme()));
  EXPECT_EQ(test::lire_fichier(dossier_ / "nouveau.nc"), "M30\n");
}

TEST_F(Ecriture, LeftoverTemporaryFileDoesNotBlockTheSave) {
  test::ecrire_fichier(programme_, "G0\n");
  // Same name as the temporary file of the coming save. It must be overwritten or removed, not
  // taken for an obstacle, and none may remain afterwards.
  test::ecrire_fichier(dossier_ / "O1000.nc.tornivex-tmp", "reste d'un essai interrompu");
  ASSERT_TRUE(ecrire_avec_version(programme_, "G1\n", racine_, fichiers::disque_systeme()));
  EXPECT_EQ(test::lire_fichier(programme_), "G1\n");
  EXPECT_FALSE(test::existe(dossier_ / "O1000.nc.tornivex-tmp"));
}

TEST_F(Ecriture, UnreadableTargetsAreRefused) {
  // An existing target is read before it is replaced, so a folder or a pipe is refused at that
  // step, with nothing written and no history created.
  ASSERT_EQ(::mkdir((dossier_ / "dossier.nc").c_str(), 0755), 0);
  EXPECT_EQ(ecrire_avec_version(dossier_ / "dossier.nc", "G0\n", racine_, fichiers::disque_systeme()).error(),
            "Impossible de relire " + (dossier_ / "dossier.nc") + " avant écriture : Is a directory — rien n'a été écrit");
  ASSERT_EQ(::mkfifo((dossier_ / "tube.nc").c_str(), 0644), 0);
  EXPECT_EQ(ecrire_avec_version(dossier_ / "tube.nc", "G0\n", racine_, fichiers::disque_systeme()).error(),
            "Impossible de relire " + (dossier_ / "tube.nc") +
                " avant écriture : ce n'est pas un fichier ordinaire (tube ou périphérique) — rien n'a été écrit");
  EXPECT_EQ(ecrire_avec_version(std::string("/tmp/a\0b", 8), "G0\n", racine_, fichiers::disque_systeme()).error(),
            "Chemin refusé : il contient un caractère nul");
  EXPECT_FALSE(test::existe(racine_));
}

TEST_F(Ecriture, FailureAtEachStepLeavesTheFileAsItWas) {
  // The literal is split after \xA9 because C and E are hexadecimal digits and would be taken into
  // the escape.
  const std::string original = "%\r\nO1000 (PI\xC3\xA9" "CE)\r\nM30\r\n";
  const std::string p = programme_;
  // The rows follow the order of a save. Up to the creation of the version the history gains
  // nothing; from the temporary file on, the snapshot has been taken and stays, even though the
  // save fails.
  struct Cas {
    Etape etape;
    int code;
    std::string message;  // empty: the save succeeds
    bool snapshot;        // the replaced content is in the history afterwards
  } cas[] = {
      {Etape::Examiner, EACCES,
       "Impossible de relire " + p + " avant écriture : Permission denied — rien n'a été écrit", false},
      {Etape::Lire, EIO, "Impossible de relire " + p + " avant écriture : Input/output error — rien n'a été écrit",
       false},
      {Etape::CreerDossiers, EROFS,
       "Historique impossible (" + dossier_historique_fichier(racine_, p) +
           ") : Read-only file system — rien n'a été écrit",
       false},
      {Etape::CreerVersion, ENOSPC, "Copie de sauvegarde impossible : No space left on device — rien n'a été écrit",
       false},
      // A read-only folder refuses the temporary file.
      {Etape::CreerTemporaire, EACCES, "Erreur d'écriture " + p + " : Permission denied — rien n'a été écrit", true},
      {Etape::CreerTemporaire, EROFS, "Erreur d'écriture " + p + " : Read-only file system — rien n'a été écrit",
       true},
      {Etape::Ecrire, ENOSPC, "Erreur d'écriture " + p + " : No space left on device — rien n'a été écrit", true},
      {Etape::Synchroniser, EIO, "Erreur d'écriture " + p + " : Input/output error — rien n'a été écrit", true},
      {Etape::Droits, EPERM, "Erreur d'écriture " + p + " : Operation not permitted — rien n'a été écrit", true},
      {Etape::Fermer, EIO, "Erreur d'écriture " + p + " : Input/output error — rien n'a été écrit", true},
      {Etape::Renommer, EBUSY, "Erreur d'écriture " + p + " : Device or resource busy — rien n'a été écrit", true},
      // The move has happened: a folder that cannot be synced does not undo the save.
      {Etape::SynchroniserDossier, EIO, "", true},
  };
  for (const auto& c : cas) {
    const std::string nom = std::to_string(static_cast<int>(c.etape)) + " " + std::to_string(c.code);
    // Each case starts from the original file and an empty history, because earlier cases leave
    // versions behind.
    std::filesystem::remove_all(racine_);
    test::ecrire_fichier(programme_, original);
    DisquePiege disque(c.etape, c.code);
    // The é becomes a capital É, so the content really differs and the save cannot stop early as
    // unchanged.
    auto resultat = ecrire_avec_version(programme_, "%\nO1000 (PIÉCE)\nM30\n", racine_, disque);
    if (c.message.empty()) {
      EXPECT_TRUE(resultat) << nom;
      EXPECT_EQ(test::lire_fichier(programme_), "%\r\nO1000 (PI\xC3\x89" "CE)\r\nM30\r\n") << nom;
    } else {
      EXPECT_EQ(resultat.error(), c.message) << nom;
      EXPECT_EQ(test::lire_fichier(programme_), original) << nom;
    }
    // Also shows that no temporary file is left. The history folder may exist without a version
    // when the failure came after its creation, so its presence is tested, not deduced from the
    // table.
    EXPECT_EQ(test::contenu(dossier_.chemin()),
              (c.snapshot || test::existe(racine_) ? std::vector<std::string>{"O1000.nc", "historique"}
                                                   : std::vector<std::string>{"O1000.nc"}))
        << nom;
    // Read through the system disk, as the failing one could spoil the check itself.
    const auto versions = versions_du_fichier(programme_, racine_, fichiers::disque_systeme());
    ASSERT_EQ(versions.size(), c.snapshot ? 1u : 0u) << nom;
  }
}

TEST_F(Ecriture, ReadOnlyFolderRefusesTheSave) {
  // Permission bits do not stop the superuser, so the refusal could not be observed.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes in read-only folders";
  // The folder allows reading but no new entry, so the temporary file cannot be created. Its
  // rights are restored at the end so that the temporary folder can be emptied.
  const std::string sous = dossier_ / "ro";
  ::mkdir(sous.c_str(), 0755);
  test::ecrire_fichier(sous + "/O1.nc", "G0\n");
  ::chmod(sous.c_str(), 0555);
  EXPECT_EQ(ecrire_avec_version(sous + "/O1.nc", "G1\n", racine_, fichiers::disque_systeme()).error(),
            "Erreur d'écriture " + sous + "/O1.nc : Permission denied — rien n'a été écrit");
  EXPECT_EQ(test::lire_fichier(sous + "/O1.nc"), "G0\n");
  ::chmod(sous.c_str(), 0755);
}

TEST_F(Ecriture, ReadOnlyFileKeepsItsProtection) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes read-only files";
  test::ecrire_fichier(programme_, "G0\n");
  ::chmod(programme_.c_str(), 0444);
  // Moving a file over another needs rights on the folder, not on the file replaced, so the move
  // alone would succeed here. The save has to respect the file's own protection.
  EXPECT_EQ(ecrire_avec_version(programme_, "G1\n", racine_, fichiers::disque_systeme()).error(),
            "Erreur d'écriture " + programme_ + " : Permission denied — rien n'a été écrit");
  EXPECT_EQ(test::lire_fichier(programme_), "G0\n");
  // Saving it unchanged writes nothing, so it succeeds.
  EXPECT_TRUE(ecrire_avec_version(programme_, "G0\n", racine_, fichiers::disque_systeme()));
}

TEST_F(Ecriture, WriteFileNeedsTheDataFolder) {
  EXPECT_EQ(write_file(AppHandle{}, programme_, "G0\n", fichiers::disque_systeme()).error(), "Dossier de données de l'application introuvable");
  // The refusal comes before anything is written, so the target is not created.
  EXPECT_FALSE(test::existe(programme_));
  ASSERT_TRUE(write_file(AppHandle{dossier_ / "donnees"}, programme_, "G0\n", fichiers::disque_systeme()));
  // Puts known content in place for the next save. The earlier save created the file and so kept
  // no version, which is why the count ends at 1.
  test::ecrire_fichier(programme_, "G0\r\n");
  ASSERT_TRUE(write_file(AppHandle{dossier_ / "donnees"}, programme_, "G1\n", fichiers::disque_systeme()));
  EXPECT_EQ(versions_du_fichier(programme_, dossier_ / "donnees/historique", fichiers::disque_systeme()).size(), 1u);
}

}  // namespace
}  // namespace tornivex::fichiers
