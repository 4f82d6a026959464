#include "ipc/kept_texts.h"

#include <gtest/gtest.h>

#include "fichiers/aides.h"
#include "ipc/dispatcher.h"
#include "journal/journal.h"
#include "validator/compact.h"
#include "validator/validate.h"

namespace tornivex::ipc {
namespace {

TEST(ReplaceLines, LinesOfTheBaseReplaced) {
  struct Case {
    const char* name;
    const char* base;
    std::size_t first, last;
    const char* lines;
    const char* expected;
  } cases[] = {
      {"inside a line", "G0 X0\nG1 X1\nM30", 2, 2, "G1 X2", "G0 X0\nG1 X2\nM30"},
      {"first line", "G0 X0\nG1 X1\nM30", 1, 1, "N5 G0", "N5 G0\nG1 X1\nM30"},
      {"last line", "G0 X0\nG1 X1\nM30", 3, 3, "M30\nM2", "G0 X0\nG1 X1\nM30\nM2"},
      {"two lines into one", "G0 X0\nG1 X1\nM30", 1, 2, "G0 X0 G1 X1", "G0 X0 G1 X1\nM30"},
      {"an empty last line", "G0\n", 2, 2, "M30", "G0\nM30"},
      {"every line", "G0\nG1", 1, 2, "", ""},
  };
  for (const auto& c : cases) {
    const auto text = replace_lines(c.base, c.first, c.last, c.lines);
    ASSERT_TRUE(text) << c.name << ": " << text.error();
    EXPECT_EQ(*text, c.expected) << c.name;
  }
  for (const auto& [first, last] : {std::pair{3, 3}, {2, 3}, {0, 1}, {2, 1}}) {
    EXPECT_FALSE(replace_lines("G0\nG1", first, last, "x")) << first << "-" << last;
  }
}

TEST(KeptTexts, TheLeastRecentlyUsedGoesPastTheCapacity) {
  KeptTexts kept(2);
  const auto text = [](const char* t) { return NamedText{std::make_shared<const std::string>(t), ""}; };
  kept.keep("a", text("A"));
  kept.keep("b", text("B"));
  kept.keep("a", text("A2"));
  kept.keep("c", text("C"));
  EXPECT_EQ(kept.find("b").text, nullptr);
  EXPECT_EQ(*kept.find("a").text, "A2");
  kept.keep("d", text("D"));  // "a" was used after "c"
  EXPECT_EQ(kept.find("c").text, nullptr);
  EXPECT_EQ(*kept.find("a").text, "A2");
  EXPECT_EQ(*kept.find("d").text, "D");
}

class KeptCommands : public testing::Test {
 protected:
  void SetUp() override { journal::fermer_journal(); }
  Answer call(std::string_view name, Json payload) { return dispatcher_.call(name, Payload{std::move(payload)}); }
  Answer validate(const std::string& source, const char* dialect) {
    return call("validate", Json{{"source", source}, {"dialect", dialect}, {"chemin", nullptr}});
  }
  // The request naming a text: whole without `base`, else lines of `base`.
  static Json named(const std::string& texte, const Json& base, unsigned first, unsigned last, const std::string& source) {
    return Json{{"texte", texte}, {"base", base}, {"first", first}, {"last", last}, {"source", source}};
  }
  fichiers::test::Dossier dossier_;
  lancement::FichiersLancement lancement_;
  Dispatcher dispatcher_{Context{AppHandle{dossier_ / "donnees"}, &lancement_}};
};

// The kept form answers what validate answers, for the whole text and for
// the text rebuilt from the kept one and the changed lines.
TEST_F(KeptCommands, AgreesWithValidate) {
  const std::string program = "G18 G90 G95\nT1 D1\nM3 S1000\nG1 X10 F0.2\nM30";
  for (const char* dialect : {"siemens840d", "fanuc"}) {
    SCOPED_TRACE(dialect);
    const auto name = [&](const char* n) { return std::string(dialect) + n; };
    const Answer whole = call("validate_kept", Json{{"texte", name("1")}, {"base", nullptr}, {"first", 0u}, {"last", 0u},
                                                    {"source", program}, {"dialect", dialect}, {"chemin", nullptr}});
    EXPECT_EQ(whole.kind, Answer::Kind::Json);
    EXPECT_EQ(whole.body, validate(program, dialect).body);

    const std::string edited = "G18 G90 G95\nT1 D1\nM3 S1000\nR1=1\nIF R1>0\nWHILE[#1LT3]DO1\nG1 X10\nM30";
    const Answer lines = call("validate_kept", Json{{"texte", name("2")}, {"base", name("1")}, {"first", 4u}, {"last", 4u},
                                                    {"source", "R1=1\nIF R1>0\nWHILE[#1LT3]DO1\nG1 X10"}, {"dialect", dialect},
                                                    {"chemin", nullptr}});
    EXPECT_EQ(lines.kind, Answer::Kind::Json);
    EXPECT_NE(lines.body, whole.body);
    EXPECT_EQ(lines.body, validate(edited, dialect).body);

    // The second text is kept too: checked again with no line changed.
    const Answer again = call("validate_kept", Json{{"texte", name("3")}, {"base", name("2")}, {"first", 1u}, {"last", 1u},
                                                    {"source", "G18 G90 G95"}, {"dialect", dialect}, {"chemin", nullptr}});
    EXPECT_EQ(again.body, lines.body);
  }
}

TEST_F(KeptCommands, UnknownBaseOrLinesAreRefused) {
  const Answer unknown = call("validate_kept", Json{{"texte", "x2"}, {"base", "nowhere"}, {"first", 1u}, {"last", 1u},
                                                    {"source", "G1"}, {"dialect", "fanuc"}, {"chemin", nullptr}});
  EXPECT_EQ(unknown.kind, Answer::Kind::Failure);
  EXPECT_EQ(unknown.body, "texte de base inconnu : nowhere");
  ASSERT_EQ(call("validate_kept", Json{{"texte", "x1"}, {"base", nullptr}, {"first", 0u}, {"last", 0u}, {"source", "G0"},
                                       {"dialect", "fanuc"}, {"chemin", nullptr}})
                .kind,
            Answer::Kind::Json);
  const Answer past = call("validate_kept", Json{{"texte", "x3"}, {"base", "x1"}, {"first", 2u}, {"last", 2u},
                                                 {"source", "G1"}, {"dialect", "fanuc"}, {"chemin", nullptr}});
  EXPECT_EQ(past.kind, Answer::Kind::Failure);
}

// The tool path of a kept text is the very bytes of compute_toolpath_compact
// for the same text: whole, rebuilt from changed lines, and named again as it is.
TEST_F(KeptCommands, ToolpathAgreesWithTheCompactForm) {
  const std::string program = "%\nO1\nG21 G18 G99\nT0101\nG0 X20 Z2\nG1 Z-10 F0.2\nG2 X30 Z-15 R5\nM30\n%\n";
  const std::string edited = "%\nO1\nG21 G18 G99\nT0101\nG0 X20 Z2\nG1 Z-12 F0.2\nG3 X40 Z-20 R10\nG1 X50\nM30\n%\n";
  const auto compact = [&](const std::string& source) {
    return call("compute_toolpath_compact", Json{{"source", source}, {"dialect", "fanuc"}});
  };
  const auto kept = [&](Json request) {
    request["dialect"] = "fanuc";
    return call("compute_toolpath_compact_kept", std::move(request));
  };
  const Answer whole = kept(named("t1", nullptr, 0, 0, program));
  EXPECT_EQ(whole.kind, Answer::Kind::Bytes);
  EXPECT_EQ(whole.body, compact(program).body);
  const Answer lines = kept(named("t2", "t1", 6, 7, "G1 Z-12 F0.2\nG3 X40 Z-20 R10\nG1 X50"));
  EXPECT_EQ(lines.kind, Answer::Kind::Bytes);
  EXPECT_NE(lines.body, whole.body);
  EXPECT_EQ(lines.body, compact(edited).body);
  // Named again with no line: the kept text, for any command.
  EXPECT_EQ(kept(named("t2", "t2", 0, 0, "")).body, lines.body);
  EXPECT_EQ(call("validate_kept", named("t2", "t2", 0, 0, "")).body, validate(edited, "fanuc").body);
}

// The compact findings of a kept text are those of validate, in columns.
TEST_F(KeptCommands, CompactFindingsAgreeWithValidate) {
  const std::string program = "G18 G90 G95\nT1 D1\nG1 X10\nIF R1>0\nM30";
  const auto findings = validator::validate(program, "siemens840d", std::nullopt);
  ASSERT_TRUE(findings) << findings.error();
  ASSERT_FALSE(findings->empty());
  Json request = named("c1", nullptr, 0, 0, program);
  request["dialect"] = "siemens840d";
  request["chemin"] = nullptr;
  const Answer whole = call("validate_compact_kept", request);
  EXPECT_EQ(whole.kind, Answer::Kind::Bytes);
  EXPECT_EQ(whole.body, validator::to_compact(*findings));
  request = named("c1", "c1", 0, 0, "");
  request["dialect"] = "siemens840d";
  EXPECT_EQ(call("validate_compact_kept", request).body, whole.body);
}

TEST_F(KeptCommands, EveryKeptCommandRefusesAnUnknownBase) {
  for (const char* command : {"validate_kept", "validate_compact_kept", "compute_toolpath_compact_kept", "write_backup_kept"}) {
    Json request = named("u2", "nowhere", 1, 1, "G1");
    request["filename"] = "tab-1.txt";
    const Answer unknown = call(command, request);
    EXPECT_EQ(unknown.kind, Answer::Kind::Failure) << command;
    EXPECT_EQ(unknown.body, "texte de base inconnu : nowhere") << command;
  }
  EXPECT_FALSE(fichiers::test::existe(dossier_ / "donnees/backups/tab-1.txt"));
  // Named again, a text takes no line.
  ASSERT_EQ(call("validate_kept", named("u1", nullptr, 0, 0, "G0")).kind, Answer::Kind::Json);
  EXPECT_EQ(call("validate_kept", named("u1", "u1", 0, 0, "G1")).kind, Answer::Kind::Failure);
}

// The backup writes exactly the page's text, whichever command sent it first.
TEST_F(KeptCommands, BackupWritesExactlyTheNamedText) {
  const std::string backup = dossier_ / "donnees/backups/tab-1.txt";
  const auto write = [&](Json request) {
    request["filename"] = "tab-1.txt";
    return call("write_backup_kept", std::move(request));
  };
  ASSERT_EQ(call("validate_kept", named("b1", nullptr, 0, 0, "G0 X1\r\n(é)\nM30")).kind, Answer::Kind::Json);
  ASSERT_EQ(write(named("b1", "b1", 0, 0, "")).body, "null");
  EXPECT_EQ(fichiers::test::lire_fichier(backup), "G0 X1\r\n(é)\nM30");
  ASSERT_EQ(write(named("b2", "b1", 2, 3, "(è)\nG1\n")).body, "null");
  EXPECT_EQ(fichiers::test::lire_fichier(backup), "G0 X1\r\n(è)\nG1\n");
  ASSERT_EQ(write(named("b3", nullptr, 0, 0, "M30\n")).body, "null");
  EXPECT_EQ(fichiers::test::lire_fichier(backup), "M30\n");

  // A text that is not exactly the page's (a lone surrogate read as U+FFFD) is
  // never written, nor any text built on it; the tool path still reads it.
  Payload lone{named("s1", nullptr, 0, 0, "G0 \xEF\xBF\xBD"), false, {{"source", 1, 0xD800}}};
  lone.value["filename"] = "tab-1.txt";
  const Answer refused = dispatcher_.call("write_backup_kept", lone);
  EXPECT_EQ(refused.kind, Answer::Kind::Failure);
  EXPECT_NE(refused.body.find("UTF-16"), std::string::npos) << refused.body;
  EXPECT_EQ(write(named("s2", "s1", 1, 1, "G1")).kind, Answer::Kind::Failure);
  EXPECT_EQ(call("compute_toolpath_compact_kept", named("s3", "s1", 0, 0, "")).kind, Answer::Kind::Bytes);
  EXPECT_EQ(fichiers::test::lire_fichier(backup), "M30\n");
}

// A program read for a tab: its text with line feeds only, as UTF-8 bytes,
// kept under the name the page gave, so the check and the backup name it.
TEST_F(KeptCommands, ReadProgramIsKeptWithLineFeeds) {
  const std::string p = dossier_ / "O1.nc";
  struct Case {
    const char* name;
    const char* bytes;
    const char* text;
  } cases[] = {
      {"CR LF", "%\r\nG1 X1\r\nM30\r\n", "%\nG1 X1\nM30\n"},
      {"lone CR and mixed", "G0\rG1\r\nG2\n\r", "G0\nG1\nG2\n\n"},
      {"Windows-1252", "(\xE9)\nM30", "(\xC3\xA9)\nM30"},
      {"UTF-8 with its mark", "\xEF\xBB\xBF(\xC3\xA8)", "(\xC3\xA8)"},
      {"no line end", "M30", "M30"},
  };
  for (const auto& c : cases) {
    fichiers::test::ecrire_fichier(p, c.bytes);
    const std::string name = std::string("r-") + c.name;
    const Answer read = call("read_file_kept", Json{{"path", p}, {"texte", name}});
    ASSERT_EQ(read.kind, Answer::Kind::Bytes) << c.name << ": " << read.body;
    EXPECT_EQ(read.body, c.text) << c.name;
    Json check = named(name, name, 0, 0, "");
    check["dialect"] = "siemens840d";
    EXPECT_EQ(call("validate_kept", check).body, validate(c.text, "siemens840d").body) << c.name;
  }
  Json backup = named("r-UTF-8 with its mark", "r-UTF-8 with its mark", 0, 0, "");
  backup["filename"] = "tab-1.txt";
  ASSERT_EQ(call("write_backup_kept", backup).body, "null");
  EXPECT_EQ(fichiers::test::lire_fichier(dossier_ / "donnees/backups/tab-1.txt"), "(\xC3\xA8)");

  // A file that cannot be read keeps nothing under the name.
  const Answer absent = call("read_file_kept", Json{{"path", dossier_ / "absent"}, {"texte", "r-absent"}});
  EXPECT_EQ(absent.kind, Answer::Kind::Failure);
  EXPECT_EQ(absent.body, "Impossible de lire " + (dossier_ / "absent") + " : No such file or directory");
  EXPECT_EQ(call("validate_kept", named("r-absent", "r-absent", 0, 0, "")).body, "texte de base inconnu : r-absent");
}

// A program opened again is compared by the core with the text it keeps for
// the page: the same text read again (CR LF read as line feeds) holds it; a
// changed file, a kept text not exactly the page's, an unknown name or a
// file that cannot be read does not.
TEST_F(KeptCommands, AFileHoldsAKeptTextOnlyWhenItIsThatText) {
  const std::string p = dossier_ / "O2.nc";
  fichiers::test::ecrire_fichier(p, "G0 X1\r\n(\xC3\xA9)\r\nM30\r\n");
  ASSERT_EQ(call("read_file_kept", Json{{"path", p}, {"texte", "o1"}}).kind, Answer::Kind::Bytes);
  const auto holds = [&](const std::string& texte) {
    return call("file_holds_kept", Json{{"path", p}, {"texte", texte}});
  };
  EXPECT_EQ(holds("o1").body, "true");
  ASSERT_EQ(call("compute_toolpath_compact_kept", named("o2", "o1", 3, 3, "M2")).kind, Answer::Kind::Bytes);
  EXPECT_EQ(holds("o2").body, "false");
  fichiers::test::ecrire_fichier(p, "G0 X1\n(\xC3\xA9)\nM2\n");
  EXPECT_EQ(holds("o2").body, "true");
  EXPECT_EQ(holds("o1").body, "false");

  Payload lone{named("o3", nullptr, 0, 0, "G0 \xEF\xBF\xBD"), false, {{"source", 1, 0xD800}}};
  ASSERT_EQ(dispatcher_.call("compute_toolpath_compact_kept", lone).kind, Answer::Kind::Bytes);
  fichiers::test::ecrire_fichier(p, "G0 \xEF\xBF\xBD");
  EXPECT_EQ(holds("o3").body, "false");

  const Answer unknown = holds("o-inconnu");
  EXPECT_EQ(unknown.kind, Answer::Kind::Failure);
  EXPECT_EQ(unknown.body, "texte de base inconnu : o-inconnu");
  const Answer absent = call("file_holds_kept", Json{{"path", dossier_ / "absent"}, {"texte", "o1"}});
  EXPECT_EQ(absent.kind, Answer::Kind::Failure);
  EXPECT_EQ(absent.body, "Impossible de lire " + (dossier_ / "absent") + " : No such file or directory");
}

// A write that fails is answered as a failure, never as done.
TEST(KeptBackup, AFailedWriteIsAFailure) {
  struct DisquePlein : fichiers::DisqueSysteme {
    std::error_code ecrire(int, std::string_view) override { return {ENOSPC, std::generic_category()}; }
  } plein;
  fichiers::test::Dossier dossier;
  lancement::FichiersLancement lancement;
  Dispatcher dispatcher{Context{AppHandle{dossier / "donnees"}, &lancement, &plein}};
  const Answer answer = dispatcher.call(
      "write_backup_kept",
      Payload{Json{{"filename", "tab-1.txt"}, {"texte", "p1"}, {"base", nullptr}, {"first", 0u}, {"last", 0u},
                   {"source", "G0"}}});
  EXPECT_EQ(answer.kind, Answer::Kind::Failure);
  EXPECT_NE(answer.body.find("No space left on device"), std::string::npos) << answer.body;
}

}  // namespace
}  // namespace tornivex::ipc
