/*
 * Checks text file reading against the real disk: which encoding and line ending are recognised,
 * and which paths are refused with which message. Every row of both tables goes through read_file
 * and file_format, so the two must agree on each file. The decoding rows also go through
 * lire_fichier_texte, which gives text, encoding and line ending together.
 */
#include "fichiers/lecture.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "aides.h"

namespace tornivex::fichiers {
namespace {

using test::Dossier;

TEST(Lecture, DecodesTheFile) {
  Dossier d;
  // A byte order mark alone does not settle the encoding. In the fourth row the E9 after it is not
  // valid UTF-8, so the whole file is read as Windows-1252 and the mark comes out as three
  // characters.
  struct Cas {
    const char* octets;
    const char* texte;
    Encodage encodage;
    const char* fin_ligne;
  } cas[] = {
      {"", "", Encodage::Utf8, "aucune"},
      {"\xEF\xBB\xBF", "", Encodage::Utf8Bom, "aucune"},
      {"\xEF\xBB\xBF" "G0\r\nM30\r\n", "G0\r\nM30\r\n", Encodage::Utf8Bom, "CRLF"},
      {"\xEF\xBB\xBF\xE9", "\u00EF\u00BB\u00BF\u00E9", Encodage::Windows1252, "aucune"},
      {"(\xE9)\rM30\r", "(é)\rM30\r", Encodage::Windows1252, "CR"},
      {"G0\nM30\r\n", "G0\nM30\r\n", Encodage::Utf8, "mixte"},
  };
  for (const auto& c : cas) {
    test::ecrire_fichier(d / "P.nc", c.octets);
    auto f = lire_fichier_texte(d / "P.nc", fichiers::disque_systeme());
    ASSERT_TRUE(f) << c.octets;
    EXPECT_EQ(f->texte, c.texte);
    EXPECT_EQ(f->encodage, c.encodage) << c.octets;
    EXPECT_EQ(written_name(f->fin_ligne), c.fin_ligne) << c.octets;
    EXPECT_EQ(*read_file(d / "P.nc", fichiers::disque_systeme()), c.texte);
    EXPECT_EQ(written_name(file_format(d / "P.nc", fichiers::disque_systeme())->fin_ligne), c.fin_ligne);
  }
}

TEST(Lecture, OnlyRegularFilesAreRead) {
  Dossier d;
  ASSERT_EQ(::mkfifo((d / "tube").c_str(), 0644), 0);
  // The last path needs its explicit length of 14 (10 bytes, the NUL, 3 more): a plain literal
  // would end at the NUL.
  struct Cas {
    std::string chemin, message;
  } cas[] = {
      {d / "absent.nc", "Impossible de lire " + (d / "absent.nc") + " : No such file or directory"},
      {d.chemin(), "Impossible de lire " + d.chemin() + " : Is a directory"},
      // Answered at once: nothing waits for a writer on the other end.
      {d / "tube", "Impossible de lire " + (d / "tube") + " : ce n'est pas un fichier ordinaire (tube ou périphérique)"},
      {"/dev/null", "Impossible de lire /dev/null : ce n'est pas un fichier ordinaire (tube ou périphérique)"},
      {std::string("/etc/hosts\0.nc", 14), "Chemin refusé : il contient un caractère nul"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(read_file(c.chemin, fichiers::disque_systeme()).error(), c.message);
    EXPECT_EQ(file_format(c.chemin, fichiers::disque_systeme()).error(), c.message);
  }
}

}  // namespace
}  // namespace tornivex::fichiers
