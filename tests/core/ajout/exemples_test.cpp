// The example fleets shipped with the program: each program reads as the
// dialect of its fleet and checks without errors.

#include <filesystem>

#include <gtest/gtest.h>

#include "ajout/dossier_maitre.h"
#include "fichiers/decodage.h"
#include "parser/dialecte.h"
#include "skeleton/temp_tree.h"
#include "validator/validate.h"

namespace tornivex::ajout {
namespace {

TEST(ExampleFleets, ProgramsReadAsTheirDialectAndCheckWithoutErrors) {
  const auto resources = dossier_ressources(fichiers::disque_systeme());
  ASSERT_TRUE(resources) << resources.error();
  struct Case {
    const char* fleet;
    parser::Dialect dialect;
  } cases[] = {{"exemple-parc", parser::Dialect::Siemens840d}, {"exemple-parc-fanuc", parser::Dialect::Fanuc}};
  for (const auto& c : cases) {
    int programs = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(*resources + "/" + c.fleet)) {
      // Folders are skipped, but any regular file is taken for a program, so a note or readme
      // added to a fleet would fail the checks below.
      if (!e.is_regular_file()) continue;
      ++programs;
      const std::string path = e.path().string();
      const std::string source = fichiers::decoder_texte(test::lire_fichier(path)).texte;
      EXPECT_EQ(parser::detect_dialect(source, path), c.dialect) << path;
      // Without a path the extension cannot help, so the text alone has to settle the dialect.
      EXPECT_EQ(parser::detect_dialect(source, std::nullopt), c.dialect) << path << " (content alone)";
      const std::string dialect(parser::written_name(c.dialect));
      // The dialect is passed explicitly, so the rules that run do not hang on the detection
      // tested above.
      const auto issues = validator::validate(source, dialect, path);
      ASSERT_TRUE(issues) << path << " " << issues.error();
      // Only errors fail the test; findings of lower severity are tolerated in the examples.
      for (const auto& issue : *issues)
        EXPECT_NE(issue.severity, validator::Severity::Error)
            << path << ":" << issue.line << " " << issue.code << " " << issue.message;
    }
    // Catches a fleet that is empty or incomplete, for which the loop would otherwise pass
    // unnoticed. Adding or removing an example means changing this number.
    EXPECT_EQ(programs, 11) << c.fleet;
  }
}

}  // namespace
}  // namespace tornivex::ajout
