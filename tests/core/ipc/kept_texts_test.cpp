#include "ipc/kept_texts.h"

#include <gtest/gtest.h>

#include "ipc/dispatcher.h"
#include "journal/journal.h"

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

TEST(KeptTexts, TheOldestGoesPastTheCapacity) {
  KeptTexts kept(2);
  kept.keep("a", std::make_shared<const std::string>("A"));
  kept.keep("b", std::make_shared<const std::string>("B"));
  kept.keep("a", std::make_shared<const std::string>("A2"));
  kept.keep("c", std::make_shared<const std::string>("C"));
  EXPECT_EQ(kept.find("b"), nullptr);
  EXPECT_EQ(*kept.find("a"), "A2");
  EXPECT_EQ(*kept.find("c"), "C");
}

class ValidateKept : public testing::Test {
 protected:
  void SetUp() override { journal::fermer_journal(); }
  Answer call(std::string_view name, Json payload) { return dispatcher_.call(name, Payload{std::move(payload)}); }
  Answer validate(const std::string& source, const char* dialect) {
    return call("validate", Json{{"source", source}, {"dialect", dialect}, {"chemin", nullptr}});
  }
  lancement::FichiersLancement lancement_;
  Dispatcher dispatcher_{Context{AppHandle{}, &lancement_}};
};

// The kept form answers what validate answers, for the whole text and for
// the text rebuilt from the kept one and the changed lines.
TEST_F(ValidateKept, AgreesWithValidate) {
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

TEST_F(ValidateKept, UnknownBaseOrLinesAreRefused) {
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

}  // namespace
}  // namespace tornivex::ipc
