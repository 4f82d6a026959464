/*
 * Checks the pair of files that holds the index of one manual: a .json file with its metadata and
 * passages, and a .f32 file with the raw vectors. A key made from the PDF's name and size names
 * both. ecrire_index writes the pair, lire_meta_index reads the metadata back in full, and
 * lire_resume_index gets just the date, the vector length and the passage count. The disk is
 * passed as an argument, so one test can swap in a disk that refuses whole reads. Hand-written
 * JSON then fixes which texts the readers accept.
 */
#include "manuels/index.h"

#include <gtest/gtest.h>

#include "dossier_temporaire.h"
#include "fichiers/aides.h"

namespace tornivex::manuels {
namespace {

namespace fs = std::filesystem;

// Letters, digits, "-" and "_" stay with their case, and any other character here becomes one "_",
// however many bytes it takes in UTF-8. "Ø12 €.PDF" of 7 bytes gives "_12___PDF-7": one "_" for Ø,
// then three for the blank, the euro sign and the dot. The size after the last "-" keeps two PDFs
// apart when their names fold to the same text, and an empty name still gives a key.
TEST(IndexManuel, Keys) {
  struct Cas {
    const char* nom;
    std::uint64_t taille;
    const char* cle;
  } cas[] = {
      {"Fanuc 0i-TF.pdf", 1048576, "Fanuc_0i-TF_pdf-1048576"},
      {"Manuel Fanuc (tour).pdf", 12, "Manuel_Fanuc__tour__pdf-12"},
      {"Réglage.pdf", 0, "R_glage_pdf-0"},
      {"Ø12 €.PDF", 7, "_12___PDF-7"},
      {"\U0001F600.pdf", 1, "__pdf-1"},
      {"", 3, "-3"},
  };
  for (const auto& c : cas) EXPECT_EQ(cle_index(c.nom, c.taille), c.cle) << c.nom;
}

// Pins the exact bytes of both files, so a change of field order, escaping or float layout shows
// here even if the reader were changed to match.
TEST(IndexManuel, WrittenForms) {
  test::DossierTemporaire dossier;
  const MetaIndex meta{"Réglage \"A\".pdf", 12, 1700000000, "bge-m3", 2,
                       {{"Réglage \"A\".pdf", 1, "G71 U2\nØ12"}, {"Réglage \"A\".pdf", 3, "x"}}};
  ASSERT_TRUE(ecrire_index(dossier.chemin(), "k", meta, {{1.0f, -2.5f}, {0.0f, 1e-3f}}, fichiers::disque_systeme()));
  EXPECT_EQ(test::lire_fichier(dossier.chemin() / "k.json"),
            R"({"nom":"Réglage \"A\".pdf","taille":12,"modifie":1700000000,"modele":"bge-m3","dim":2,"nombre_passages":2,"passages":[)"
            R"({"manuel":"Réglage \"A\".pdf","page":1,"texte":"G71 U2\nØ12"},{"manuel":"Réglage \"A\".pdf","page":3,"texte":"x"}]})");
  // Four bytes per float, low byte first: 1.0f is 0x3F800000 and is stored as 00 00 80 3F. The
  // explicit length 16 is needed because the text starts with a zero byte, where a plain C string
  // would end.
  EXPECT_EQ(test::lire_fichier(dossier.chemin() / "k.f32"),
            std::string("\x00\x00\x80\x3F\x00\x00\x20\xC0\x00\x00\x00\x00\x6F\x12\x83\x3A", 16));
  EXPECT_EQ(lire_meta_index(dossier.chemin(), "k", fichiers::disque_systeme()), meta);
  // The vectors lie end to end with no separator, so decoding the whole file gives one flat list
  // of four. The "dim" of 2 in the metadata is what splits it back into two vectors.
  EXPECT_EQ(decoder_vecteur(test::lire_fichier(dossier.chemin() / "k.f32")), (std::vector<float>{1.0f, -2.5f, 0.0f, 1e-3f}));
  // Only the pair: no temporary file stays behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dossier.chemin()), fs::directory_iterator()), 2);
}

// An index made without a model still has both files; the vector file is present with zero bytes
// rather than absent.
TEST(IndexManuel, WithoutVectorsTheVectorFileIsEmpty) {
  test::DossierTemporaire dossier;
  ASSERT_TRUE(ecrire_index(dossier.chemin(), "k", MetaIndex{"a.pdf", 1, 2, "", 0, {}}, {}, fichiers::disque_systeme()));
  EXPECT_EQ(test::lire_fichier(dossier.chemin() / "k.json"),
            R"({"nom":"a.pdf","taille":1,"modifie":2,"modele":"","dim":0,"nombre_passages":0,"passages":[]})");
  EXPECT_TRUE(fs::exists(dossier.chemin() / "k.f32"));
  EXPECT_EQ(fs::file_size(dossier.chemin() / "k.f32"), 0u);
}

// The vector file has to be written before the metadata: if it fails, k.json still describes the
// previous index.
TEST(IndexManuel, FailedWriteKeepsThePreviousMetadata) {
  test::DossierTemporaire dossier;
  const MetaIndex ancien{"a.pdf", 1, 2, "m", 1, {{"a.pdf", 1, "ancien"}}};
  ASSERT_TRUE(ecrire_index(dossier.chemin(), "k", ancien, {{1.0f}}, fichiers::disque_systeme()));
  // The vector file cannot be replaced: nothing else is written.
  fs::remove(dossier.chemin() / "k.f32");
  // A folder takes the vector file's name, so a regular file cannot replace it, and the system's
  // reason "Is a directory" ends up in the message.
  fs::create_directories(dossier.chemin() / "k.f32" / "x");
  const auto r = ecrire_index(dossier.chemin(), "k", MetaIndex{"a.pdf", 1, 3, "m", 1, {{"a.pdf", 1, "neuf"}}}, {{2.0f}}, fichiers::disque_systeme());
  EXPECT_EQ(r.error(), "Erreur d'écriture " + (dossier.chemin() / "k.f32").string() +
                           " : Is a directory — rien n'a été écrit");
  EXPECT_EQ(lire_meta_index(dossier.chemin(), "k", fichiers::disque_systeme()), ancien);
  // The two entries are k.json and the folder k.f32; the iterator does not go down to "x". A third
  // entry would be a leftover temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dossier.chemin()), fs::directory_iterator()), 2);
}

// Each text is read as a whole or refused as a whole. Key order, unknown keys and positional
// arrays are accepted, while a known field that is missing, repeated or of the wrong type refuses
// the text. "nombre_passages" may be left out, but when present it must be a number equal to the
// passages listed: 2 with a single passage is refused.
TEST(IndexManuel, ReaderIsStrict) {
  // One valid passage, shared by the cases whose point lies outside the passages.
  const std::string p = R"({"manuel":"a.pdf","page":1,"texte":"t"})";
  struct Cas {
    const char* nom;
    std::string texte;
    bool lu;
  } cas[] = {
      {"complete", R"({"nom":"a.pdf","taille":1,"modifie":2,"modele":"","dim":0,"passages":[)" + p + "]}", true},
      {"keys in any order, extra key",
       R"({"passages":[{"texte":"t","x":[1,{}],"page":1,"manuel":"a.pdf"}],"dim":0,"extra":null,"modele":"","modifie":2,"taille":1,"nom":"a.pdf"})",
       true},
      {"with its count", R"({"nom":"a.pdf","taille":1,"modifie":2,"modele":"","dim":0,"nombre_passages":1,"passages":[)" + p + "]}",
       true},
      {"wrong count", R"({"nom":"a.pdf","taille":1,"modifie":2,"modele":"","dim":0,"nombre_passages":2,"passages":[)" + p + "]}",
       false},
      {"count as text", R"({"nom":"a.pdf","taille":1,"modifie":2,"modele":"","dim":0,"nombre_passages":"1","passages":[)" + p + "]}",
       false},
      {"repeated count",
       R"({"nombre_passages":1,"nom":"a.pdf","taille":1,"modifie":2,"modele":"","dim":0,"nombre_passages":1,"passages":[)" + p + "]}",
       false},
      {"array forms", R"(["a.pdf",1,2,"",0,[["a.pdf",1,"t"]]])", true},
      {"white space around", " \n{\"nom\":\"a.pdf\",\"taille\":1,\"modifie\":2,\"modele\":\"\",\"dim\":0,\"passages\":[]}\t\n",
       true},
      {"repeated extra key", R"({"x":1,"x":2,"nom":"a.pdf","taille":1,"modifie":2,"modele":"","dim":0,"passages":[]})",
       true},
      {"field name repeated inside an ignored value",
       R"({"x":{"nom":1,"nom":2},"nom":"a.pdf","taille":1,"modifie":2,"modele":"","dim":0,"passages":[]})", true},
      {"repeated field", R"({"nom":"a.pdf","nom":"b.pdf","taille":1,"modifie":2,"modele":"","dim":0,"passages":[]})",
       false},
      {"repeated passage field",
       R"({"nom":"a.pdf","taille":1,"modifie":2,"modele":"","dim":0,"passages":[{"manuel":"a.pdf","page":1,"page":1,"texte":"t"}]})",
       false},
      {"page 2.0",
       R"({"nom":"a.pdf","taille":1,"modifie":2,"modele":"","dim":0,"passages":[{"manuel":"a.pdf","page":2.0,"texte":"t"}]})",
       false},
      {"negative page",
       R"({"nom":"a.pdf","taille":1,"modifie":2,"modele":"","dim":0,"passages":[{"manuel":"a.pdf","page":-1,"texte":"t"}]})",
       false},
      {"without dim", R"({"nom":"a.pdf","taille":1,"modifie":2,"modele":"","passages":[]})", false},
      {"text as number", R"({"nom":1,"taille":1,"modifie":2,"modele":"","dim":0,"passages":[]})", false},
      {"null passages", R"({"nom":"a.pdf","taille":1,"modifie":2,"modele":"","dim":0,"passages":null})", false},
      {"passage without text",
       R"({"nom":"a.pdf","taille":1,"modifie":2,"modele":"","dim":0,"passages":[{"manuel":"a.pdf","page":1}]})", false},
      {"short array", R"(["a.pdf",1,2,"",0])", false},
      {"long array", R"(["a.pdf",1,2,"",0,[],7])", false},
      {"something after the value",
       R"({"nom":"a.pdf","taille":1,"modifie":2,"modele":"","dim":0,"passages":[]} {})", false},
      {"not UTF-8", "{\"nom\":\"a\xE9.pdf\",\"taille\":1,\"modifie\":2,\"modele\":\"\",\"dim\":0,\"passages\":[]}", false},
      {"not JSON", "nom=a.pdf", false},
      {"empty", "", false},
  };
  for (const auto& c : cas) EXPECT_EQ(lire_meta_index_texte(c.texte).has_value(), c.lu) << c.nom;
}

// An absent file and a path that cannot be read as a file both give an empty result, not an
// exception. The folder "dossier.json" stands for the second case.
TEST(IndexManuel, MissingFileReadsAsNothing) {
  test::DossierTemporaire dossier;
  EXPECT_FALSE(lire_meta_index(dossier.chemin(), "absent", fichiers::disque_systeme()));
  fs::create_directory(dossier.chemin() / "dossier.json");
  EXPECT_FALSE(lire_meta_index(dossier.chemin(), "dossier", fichiers::disque_systeme()));
}

TEST(IndexManuel, SummaryFromTheStartOfTheFile) {
  test::DossierTemporaire dossier;
  // Three passages and a dimension of 1, so that a mix-up of the two numbers in the summary would
  // show.
  const MetaIndex meta{"a.pdf", 9, 1700000000, "m", 1, {{"a.pdf", 1, "x"}, {"a.pdf", 2, "y"}, {"a.pdf", 2, "z"}}};
  ASSERT_TRUE(ecrire_index(dossier.chemin(), "k", meta, {{1.0f}, {1.0f}, {1.0f}}, fichiers::disque_systeme()));
  const ResumeIndex attendu{1700000000, 1, 3};
  // The whole file is never read: a disk that refuses whole reads still gives the summary.
  fichiers::test::DisquePiege sans_lecture(fichiers::test::Etape::Lire, EIO);
  EXPECT_EQ(lire_resume_index(dossier.chemin(), "k", sans_lecture), attendu);
  EXPECT_EQ(lire_resume_index(dossier.chemin(), "absent", fichiers::disque_systeme()), std::nullopt);
}

// The quick read needs the date, the dimension and the count near the start of the file, before
// the passages. When one is not found there, the whole file is read and the passages are counted:
// the first case has none written and gives 2. A 70000-character model name pushes the later
// fields out of reach in the same way. A text with a repeated field or a negative date gives no
// summary at all.
TEST(IndexManuel, SummaryOfAnIndexWithoutItsCountReadsTheWholeFile) {
  test::DossierTemporaire dossier;
  const std::string p = R"({"manuel":"a.pdf","page":1,"texte":"t"})";
  struct Cas {
    const char* nom;
    std::string texte;
    std::optional<ResumeIndex> resume;
  } cas[] = {
      {"written without the count", R"({"nom":"a.pdf","taille":1,"modifie":2,"modele":"m","dim":3,"passages":[)" + p + "," + p + "]}",
       ResumeIndex{2, 3, 2}},
      {"count after the passages",
       R"({"nom":"a.pdf","passages":[)" + p + R"(],"taille":1,"modifie":2,"modele":"","dim":0,"nombre_passages":1})",
       ResumeIndex{2, 0, 1}},
      {"fields past the read start",
       R"({"nom":"a.pdf","taille":1,"modifie":2,"modele":")" + std::string(70000, 'm') +
           R"(","dim":0,"nombre_passages":1,"passages":[)" + p + "]}",
       ResumeIndex{2, 0, 1}},
      {"array form", R"(["a.pdf",1,2,"",0,[)" + p + "]]", ResumeIndex{2, 0, 1}},
      {"repeated field before the passages",
       R"({"nom":"a.pdf","nom":"b.pdf","taille":1,"modifie":2,"modele":"","dim":0,"nombre_passages":1,"passages":[)" + p + "]}",
       std::nullopt},
      {"negative date", R"({"nom":"a.pdf","taille":1,"modifie":-2,"modele":"","dim":0,"nombre_passages":1,"passages":[)" + p + "]}",
       std::nullopt},
      {"not JSON", "nom=a.pdf", std::nullopt},
  };
  for (const auto& c : cas) {
    // No k.f32 is written here, so the summary must come from the JSON file alone.
    test::ecrire_fichier(dossier.chemin() / "k.json", c.texte);
    EXPECT_EQ(lire_resume_index(dossier.chemin(), "k", fichiers::disque_systeme()), c.resume) << c.nom;
  }
}

// Nine bytes hold two whole floats, and the odd byte at the end is dropped. The second float is a
// NaN, which never equals itself, so the test compares the count and not the values.
TEST(IndexManuel, VectorBytes) {
  EXPECT_EQ(decoder_vecteur(std::string("\x00\x00\x80\x3F\x00\x00\xC0\x7F\x01", 9)).size(), 2u);
  EXPECT_TRUE(decoder_vecteur("").empty());
}

}  // namespace
}  // namespace tornivex::manuels
