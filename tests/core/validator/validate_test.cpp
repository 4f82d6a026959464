// The validate command: dialect choice, its JSON answer through the
// dispatcher, and its behaviour on any text.

#include "validator/validate.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "findings.h"
#include "ipc/dispatcher.h"
#include "parser/lignes.h"

namespace tornivex::validator {
namespace {

using testing::forms;
using Optional = std::optional<std::string>;

TEST(Validate, DialectChoice) {
  struct Case {
    const char* name;
    const char* source;
    Optional dialect;
    Optional chemin;
    std::vector<std::string> expected;
  } cases[] = {
      {"empty, Fanuc", "", "fanuc", {}, {}},
      {"empty, Siemens 840D", "", "siemens840d", {}, {}},
      {"explicit Fanuc, blanks and capitals", "END2", "  Fanuc ", {}, {"FE04 Error 1 0-3 END2 sans DO2 ouvert avant"}},
      {"explicit siemens", "O1000\nEND2", "siemens", {},
       {"E006 Error 2 0-0 Fin de programme manquante (M30, M2, M17 ou RET requis)"}},
      {"content decides", "O1000\nEND2", {}, {}, {"FE04 Error 2 0-3 END2 sans DO2 ouvert avant"}},
      {"unknown dialect lets the content decide", "O1000\nEND2", "840d", {},
       {"FE04 Error 2 0-3 END2 sans DO2 ouvert avant"}},
      {"extension helps the content", "O1000\nEND2", {}, "/prog/PIECE.MPF",
       {"E006 Error 2 0-0 Fin de programme manquante (M30, M2, M17 ou RET requis)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(forms(validate(c.source, c.dialect, c.chemin).value()), c.expected) << c.name;
}

// Calls the command by name through a dispatcher, so that the payload and the JSON answer are
// tested along with the rules. Googletest builds a new fixture for each test, so no state passes
// between them.
class ValidateCommand : public ::testing::Test {
 protected:
  ipc::Answer call(const ipc::Json& payload) { return dispatcher_.call("validate", ipc::Payload{payload}); }
  // Must stay declared before dispatcher_, whose context keeps its address: members are built in
  // this order and destroyed in reverse.
  lancement::FichiersLancement lancement_;
  ipc::Dispatcher dispatcher_{ipc::Context{AppHandle{}, &lancement_}};
};

// Answers are compared as exact text, so key order and spacing matter too. The raw strings need
// the delimiter j because some messages end in a parenthesis followed by a quote, which would
// close a plain raw string. The \n in a payload stays two characters here and becomes a line break
// when the JSON is parsed.
TEST_F(ValidateCommand, AnswersTheFindingsAsJson) {
  struct Case {
    const char* payload;
    const char* expected;
  } cases[] = {
      {R"j({"source":""})j", "[]"},
      {R"j({"source":"G0 X1\nM30","dialect":null,"chemin":null})j", "[]"},
      {R"j({"source":"END2","dialect":"fanuc"})j",
       R"j([{"line":1,"col_start":0,"col_end":3,"severity":"Error","message":"END2 sans DO2 ouvert avant","code":"FE04"}])j"},
      {R"j({"source":"T1 M3 F100\nG1 X1\nM30","dialect":"siemens840d"})j",
       R"j([{"line":2,"col_start":0,"col_end":2,"severity":"Info",)j"
       R"j("message":"Arrosage non activé (M7/M8 absent) — vérifier si c'est voulu","code":"W010"}])j"},
      {R"j({"source":"GOTOF \"A\"","dialect":"siemens"})j",
       R"j([{"line":1,"col_start":6,"col_end":9,"severity":"Error",)j"
       R"j("message":"GOTOF vers « \"A\" » : cette cible n'existe pas dans le programme","code":"E010"},)j"
       R"j({"line":1,"col_start":0,"col_end":0,"severity":"Error",)j"
       R"j("message":"Fin de programme manquante (M30, M2, M17 ou RET requis)","code":"E006"}])j"},
      // A leader before the first "%", a subprogram, the contour after M30: nothing to say.
      {R"j({"source":"PART 35\n%\nO1000;\nG0 X10.;\nM30;\n%"})j", "[]"},
      {R"j({"source":"PROC CONTOUR1\nG1 X20 Z-5 F0.2\nM17"})j", "[]"},
      {R"j({"source":"T1 M3 F0.2 M8\nM5 M30\nCONTOUR1:\nG1 X20 Z0\nCONTOUR1_E:","dialect":"siemens"})j", "[]"},
      {R"j({"source":"G96\nG0 X1","dialect":"fanuc"})j",
       R"j([{"line":1,"col_start":0,"col_end":3,"severity":"Warning","message":"G96 sans vitesse maxi avant )j"
       R"j((G50 S… ou G92 S… selon la machine) : la broche accélère quand le diamètre diminue","code":"FW01"},)j"
       R"j({"line":2,"col_start":0,"col_end":2,"severity":"Warning",)j"
       R"j("message":"Pas de fin de programme (M30, M02 ou M99 pour un sous-programme)","code":"FW02"}])j"},
  };
  for (const auto& c : cases) {
    const ipc::Answer answer = call(ipc::Json::parse(c.payload));
    EXPECT_EQ(answer.kind, ipc::Answer::Kind::Json) << c.payload;
    EXPECT_EQ(answer.body, c.expected) << c.payload;
  }
}

// Random text mostly made of what the tokenizers and rules treat specially.
std::string random_text(std::mt19937& rng, std::size_t size, bool raw_bytes) {
  static constexpr std::string_view pieces[] = {
      "N",   "G",     "M",      "T",    "S",      "F",     "D",     "X",     "Z",      "P",       "Q",     "I",
      "K",   "0",     "1",      "5",    "99",     ".",     "-",     "+",     "=",      "[",       "]",     "(",
      ")",   ";",     ":",      "\"",   "#",      "%",     "/",     " ",     "\t",     "\n",      "\r\n",  "\r",
      "DO",  "END",   "GOTO",   "IF",   "WHILE",  "ENDIF", "ENDWHILE", "FOR", "ENDFOR", "CASE", "ENDCASE", "LOOP",
      "ENDLOOP", "GOTOF", "GOTOB", "MCALL", "CYCLE82", "LIMS", "CR=", "RET", "G1 ",  "G2 ",  "G41 ", "G96 ",
      "G33 ", "G70 ", "G71 ", "G50 ", "M3 ", "M5 ", "M6 ", "M30", "é",    "😀",   "\u00A0", "\x1A",
  };
  // Both bounds of this distribution are included, hence the - 1.
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::string text;
  while (text.size() < size) {
    // About one draw in eight adds an arbitrary byte, which can break the UTF-8. Without raw_bytes
    // each piece is whole UTF-8, as a JSON string requires.
    if (raw_bytes && rng() % 8 == 0)
      text += static_cast<char>(rng() & 0xFF);
    else
      text += pieces[pick(rng)];
  }
  return text;
}

// Every finding names a line of the text, columns inside it, a known code
// with its severity.
void check_findings(std::string_view source, const std::vector<ValidationIssue>& issues) {
  std::vector<std::size_t> widths;
  parser::for_each_line(source, [&](std::string_view line) {
    parser::LineChars chars;
    chars.assign(line);
    // Widths are in characters, like the columns of the findings; a byte count would let a column
    // past the end of a line with "é" go unnoticed.
    widths.push_back(chars.size());
  });
  static const std::set<std::string> errors = {"FE01", "FE02", "FE03", "FE04", "FE05", "E001", "E002",
                                               "E003", "E004", "E005", "E006", "E007", "E008", "E009", "E010"};
  static const std::set<std::string> warnings = {"FW01", "FW02", "W001", "W002", "W003", "W004", "W005",
                                                 "W007", "W008", "W009", "W011", "W012", "W013", "W014"};
  for (const ValidationIssue& i : issues) {
    ASSERT_GE(i.line, 1u);
    ASSERT_LE(i.line, widths.size());
    // Equal columns are allowed, since findings for a whole line use 0-0, even on an empty line.
    ASSERT_LE(i.col_start, i.col_end);
    ASSERT_LE(i.col_end, widths[i.line - 1]);
    ASSERT_FALSE(i.message.empty());
    // W010 is in neither set because it alone has severity Info. A code that is in no set ends in
    // the last branch and fails there.
    if (errors.count(i.code))
      ASSERT_EQ(i.severity, Severity::Error) << i.code;
    else if (warnings.count(i.code))
      ASSERT_EQ(i.severity, Severity::Warning) << i.code;
    else
      ASSERT_TRUE(i.code == "W010" && i.severity == Severity::Info) << i.code;
  }
}

// The fixed seed makes a failing round repeatable with the same standard library. Each text goes
// through both dialects and through the choice by content.
TEST(Validate, AnyBytesGiveFindingsInPlace) {
  std::mt19937 rng(20261217);
  const Optional dialects[] = {"fanuc", "siemens840d", std::nullopt};
  for (int round = 0; round < 300; ++round) {
    const std::string source = random_text(rng, rng() % 3000, true);
    for (const Optional& dialect : dialects) {
      // Adds the round number to failures raised inside check_findings, which does not know it.
      SCOPED_TRACE(round);
      check_findings(source, validate(source, dialect, std::nullopt).value());
    }
  }
}

TEST_F(ValidateCommand, AnyTextGetsAJsonList) {
  std::mt19937 rng(17122026);
  const char* dialects[] = {"fanuc", "siemens840d", "auto"};
  for (int round = 0; round < 200; ++round) {
    const std::string source = random_text(rng, rng() % 2000, false);
    for (const char* dialect : dialects) {
      // The list of name and value pairs becomes a JSON object, because each pair starts with a
      // string.
      const ipc::Answer answer = call({{"source", source}, {"dialect", dialect}});
      ASSERT_EQ(answer.kind, ipc::Answer::Kind::Json) << round;
      // ordered_json keeps the keys as they stand in the text; plain json would sort them, put
      // "code" first and fail the comparison of keys below.
      const auto list = nlohmann::ordered_json::parse(answer.body);
      ASSERT_TRUE(list.is_array());
      for (const auto& finding : list) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : finding.items()) keys.push_back(key);
        ASSERT_EQ(keys, (std::vector<std::string>{"line", "col_start", "col_end", "severity", "message", "code"}));
        const std::string severity = finding["severity"];
        ASSERT_TRUE(severity == "Error" || severity == "Warning" || severity == "Info") << severity;
      }
    }
  }
}

}  // namespace
}  // namespace tornivex::validator
