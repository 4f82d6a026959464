// Request bodies holding a lone UTF-16 surrogate, as JSON.stringify writes
// one: read as U+FFFD by the commands that only read the text, refused with
// the argument and line by those that hand it back or write it.

#include "ipc/corps_json.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ipc/dispatcher.h"
#include "dossier_temporaire.h"

namespace tornivex::ipc {
namespace {

// The value read, then "key:line:unit" for each replaced half.
std::string read(std::string_view body) {
  Json value;
  std::vector<LoneSurrogate> replaced;
  // A body that does not parse gives this fixed text, which keeps it apart from a body that parses
  // with replacements.
  if (!read_json_body(body, value, replaced)) return "not JSON";
  std::string out = value.dump();
  for (const LoneSurrogate& s : replaced) out += " " + s.key + ":" + std::to_string(s.line) + ":" + std::to_string(s.unit);
  return out;
}

TEST(CorpsJson, LoneSurrogatesReadAsReplacement) {
  // A full pair is decoded to one character, and an escaped backslash before "ud800" is plain
  // text; neither is reported. A high half followed by another escape is replaced alone, so the
  // "é" after it survives.
  struct Case {
    const char* body;
    const char* expected;
  } cases[] = {
      {R"({"source":"G1 X1"})", R"({"source":"G1 X1"})"},
      {R"({"source":"G1\n\udc80X"})", "{\"source\":\"G1\\n\xEF\xBF\xBDX\"} source:2:56448"},
      {R"({"source":"\ud83d\ude00"})", "{\"source\":\"\xF0\x9F\x98\x80\"}"},
      {R"({"source":"\\ud800"})", R"({"source":"\\ud800"})"},
      {R"({"path":"/a","content":"l1\nl2\u000al3 \uD83D"})", "{\"content\":\"l1\\nl2\\nl3 \xEF\xBF\xBD\",\"path\":\"/a\"} content:3:55357"},
      {R"({"list":["a\"b",{"k":"\udfff"}],"n":1})", "{\"list\":[\"a\\\"b\",{\"k\":\"\xEF\xBF\xBD\"}],\"n\":1} list:1:57343"},
      {R"({"source":"\ud800)", "not JSON"},
      {R"({"source":"\ud800\u00e9"})", "{\"source\":\"\xEF\xBF\xBD\xC3\xA9\"} source:1:55296"},
      {"not json", "not JSON"},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.body), c.expected) << c.body;
}

class LoneSurrogateCommands : public testing::Test {
 protected:
  // Passes on the list of replaced halves along with the value, since the value alone no longer
  // shows that U+FFFD stood for something else. EXPECT is used because ASSERT needs a function
  // returning void.
  Answer call(std::string_view name, std::string_view body) {
    Payload payload;
    EXPECT_TRUE(read_json_body(body, payload.value, payload.lone_surrogates)) << body;
    return dispatcher_.call(name, std::move(payload));
  }
  test::DossierTemporaire dossier_;
  lancement::FichiersLancement lancement_;
  // The context keeps the address of lancement_, which must therefore be declared first and
  // outlive the dispatcher.
  Dispatcher dispatcher_{Context{AppHandle{dossier_ / "donnees"}, &lancement_}};
};

TEST_F(LoneSurrogateCommands, ReadingCommandsSeeReplacement) {
  // The half reads as U+FFFD, one column, like the page's one UTF-16 unit.
  const std::string replaced = "O1000\nG1 \xEF\xBF\xBD X1\nM30";
  for (const char* command : {"parse_gcode", "validate", "compute_toolpath", "compute_toolpath_compact", "detect_dialect"}) {
    SCOPED_TRACE(command);
    const Answer lone = call(command, R"({"source":"O1000\nG1 \udc80 X1\nM30","dialect":"fanuc"})");
    // The same text with U+FFFD already in place and no half listed: both calls must give the same
    // body.
    const Answer plain = dispatcher_.call(command, Payload{Json{{"source", replaced}, {"dialect", "fanuc"}}});
    // Needed beside the comparison, since two identical failures would also be equal.
    EXPECT_NE(lone.kind, Answer::Kind::Failure) << lone.body;
    EXPECT_EQ(lone.body, plain.body);
  }
  EXPECT_EQ(call("get_doc", R"({"code":"G\ud800"})").body, "null");
}

TEST_F(LoneSurrogateCommands, CommandsThatGiveTheTextBackRefuse) {
  const std::string path = (dossier_ / "O1000.nc").string();
  // In the raw string "\n" stays a JSON escape, so the text has four lines once decoded and the
  // half is on the third.
  const Answer save = call("write_file", R"({"path":")" + path + R"(","content":"O1000\nG1 X1\n(\ud83d)\nM30"})");
  EXPECT_EQ(save.kind, Answer::Kind::Failure);
  EXPECT_EQ(save.body,
            "Le texte « content » contient à la ligne 3 une moitié isolée de paire UTF-16 (U+D83D), qu'aucun texte "
            "UTF-8 ne peut contenir : supprimez ou retapez ce caractère");
  // The refusal comes before any write, so the target is not even created.
  EXPECT_FALSE(std::filesystem::exists(path));

  // Renumbering returns the program text, so a replaced character would end up in the user's file.
  const Answer renumbered = call("renumber_lines", R"({"source":"G0\n\udc00","start":10,"step":10})");
  EXPECT_EQ(renumbered.kind, Answer::Kind::Failure);
  EXPECT_EQ(renumbered.body,
            "Le texte « source » contient à la ligne 2 une moitié isolée de paire UTF-16 (U+DC00), qu'aucun texte "
            "UTF-8 ne peut contenir : supprimez ou retapez ce caractère");
  EXPECT_EQ(call("remove_line_numbers", R"({"source":"\udc00"})").kind, Answer::Kind::Failure);
}

}  // namespace
}  // namespace tornivex::ipc
