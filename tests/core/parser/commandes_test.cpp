// The language commands as the page calls them.

#include <gtest/gtest.h>

#include "ipc/dispatcher.h"
#include "parser/limites.h"
#include "validator/diagnostics.h"

namespace tornivex::ipc {
namespace {

// Drives the language commands through the dispatcher with JSON payloads, as a caller of the
// program would, and compares the serialised answers.
class LangageCommands : public testing::Test {
 protected:
  std::string call(std::string_view name, std::string_view payload) {
    Answer a = dispatcher_.call(name, Payload{Json::parse(payload)});
    // A success body is already JSON text, so it is compared as it is; the prefix marks a refusal.
    return (a.kind == Answer::Kind::Failure ? "error " : "") + a.body;
  }
  Answer call_with_source(std::string_view name, std::string source, const char* dialect = "fanuc") {
    // Builds the arguments directly, which spares very large sources a round of JSON escaping and
    // parsing. The same four keys go to every command, including those that have no use for
    // "start" or "step".
    Json args = {{"source", std::move(source)}, {"dialect", dialect}, {"start", 10u}, {"step", 10u}};
    return dispatcher_.call(name, Payload{std::move(args)});
  }
  // Declared before the dispatcher, whose context keeps a pointer to it, so that it is built first
  // and destroyed last.
  lancement::FichiersLancement lancement_;
  Dispatcher dispatcher_{Context{AppHandle{}, &lancement_}};
};

// In the renumbering rows, a start and step of 0 give N10 and N20, as 10 and 10 would, and P5 Q5
// follow block 5 to its new number 10. The program number, lines holding just a comment and "%"
// get no number. From 4294967295 with step 1, the second line would need 4294967296, beyond 32
// bits, so the whole command fails. Removing numbers keeps N10 because GOTOB still jumps to it,
// and turns "\r\n" into "\n".
TEST_F(LangageCommands, Answers) {
  struct Case {
    const char* command;
    // A null dialect means detection, where the path counts: "a.mpf" makes "(A) N3" Siemens, and
    // "P.SPF" outweighs O1000.
    const char* payload;
    // Columns count characters from 0 with an exclusive end: "é" fills column 0 to 1 despite its
    // two bytes, the tab takes the next, and the open string runs from 2 to 4. The key order is
    // part of the comparison.
    const char* expected;
  } cases[] = {
      {"parse_gcode", R"j({"source":""})j", R"j({"name":"","blocks":[],"total_lines":0})j"},
      // Fanuc keeps the block start after a comment; Siemens 840D reads "(" as punctuation.
      {"parse_gcode", R"j({"source":"(A) N3","dialect":"fanuc"})j",
       R"j({"name":"","blocks":[{"line_number":1,"block_number":3,"tokens":[)j"
       R"j({"kind":"Comment","text":"(A)","span":{"line":1,"col_start":0,"col_end":3}},)j"
       R"j({"kind":"BlockNumber","text":"N3","span":{"line":1,"col_start":4,"col_end":6}}],)j"
       R"j("is_skip":false,"raw_text":"(A) N3"}],"total_lines":1})j"},
      {"parse_gcode", R"j({"source":"(A) N3","dialect":null,"chemin":"a.mpf"})j",
       R"j({"name":"","blocks":[{"line_number":1,"block_number":null,"tokens":[)j"
       R"j({"kind":"Punctuation","text":"(","span":{"line":1,"col_start":0,"col_end":1}},)j"
       R"j({"kind":"Unknown","text":"A","span":{"line":1,"col_start":1,"col_end":2}},)j"
       R"j({"kind":"Punctuation","text":")","span":{"line":1,"col_start":2,"col_end":3}},)j"
       R"j({"kind":"Unknown","text":"N3","span":{"line":1,"col_start":4,"col_end":6}}],)j"
       R"j("is_skip":false,"raw_text":"(A) N3"}],"total_lines":1})j"},
      {"parse_gcode", R"j({"source":"é\t\"x","dialect":"siemens"})j",
       R"j({"name":"","blocks":[{"line_number":1,"block_number":null,"tokens":[)j"
       R"j({"kind":"Unknown","text":"é","span":{"line":1,"col_start":0,"col_end":1}},)j"
       R"j({"kind":"StringLiteral","text":"\"x","span":{"line":1,"col_start":2,"col_end":4}}],)j"
       R"j("is_skip":false,"raw_text":"é\t\"x"}],"total_lines":1})j"},
      {"detect_dialect", R"j({"source":"O1000"})j", R"j("fanuc")j"},
      {"detect_dialect", R"j({"source":"O1000","chemin":"P.SPF"})j", R"j("siemens840d")j"},
      {"get_doc", R"j({"code":"M5","dialect":"fanuc"})j",
       R"j({"code":"M05","title":"Arrêt broche","syntax":"M05","description":"Arrête la broche.","parameters":[]})j"},
      {"get_doc", R"j({"code":"G01"})j", "null"},
      {"renumber_lines", R"j({"source":"N5 G0\nG71 P5 Q5","start":0,"step":0})j", R"j("N10 G0\nN20 G71 P10 Q10")j"},
      {"renumber_lines", R"j({"source":"%\nO1000 (ARBRE)\n(EBAUCHE)\nG0 X10\nM30\n%\n","start":10,"step":10})j",
       R"j("%\nO1000 (ARBRE)\n(EBAUCHE)\nN10 G0 X10\nN20 M30\n%\n")j"},
      {"renumber_lines", R"j({"source":"G0\nG1","start":4294967295,"step":1})j",
       "error numéro de bloc trop grand : la ligne 2 recevrait N4294967296, au-delà de 4294967295"},
      {"remove_line_numbers", R"j({"source":"N10 G0\r\nN20 GOTOB N10\r\n"})j", R"j("N10 G0\nGOTOB N10\n")j"},
      {"parse_gcode", R"j({"source":1})j",
       "error invalid args `source` for command `parse_gcode`: invalid type: integer `1`, expected a string"},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.command, c.payload), c.expected) << c.command << " " << c.payload;
}

// A hostile program is refused with the limit it passes, before it costs
// gigabytes; a program at the limits is still answered.
TEST_F(LangageCommands, ProgramLimits) {
  using namespace parser;
  // Each of these three texts goes one step past a single limit, so the message shows which check
  // refused it. The blanks form one line, the newlines hold no words, and each "=" counts as one
  // word.
  const std::string too_large(kMaxSourceBytes + 1, ' ');
  const std::string too_long(kMaxSourceLines + 1, '\n');
  const std::string too_dense(kMaxSourceWords + 1, '=');
  for (const char* command :
       {"parse_gcode", "validate", "compute_toolpath", "compute_toolpath_compact", "detect_dialect", "renumber_lines",
        "remove_line_numbers"}) {
    // The same checks run for seven commands, so the trace names the one that failed.
    SCOPED_TRACE(command);
    EXPECT_EQ(call_with_source(command, too_large).body, kTooLarge);
    EXPECT_EQ(call_with_source(command, too_long).body, kTooManyLines);
  }
  // The commands that parse share one reading of the program: the
  // words are counted over the whole program, on one line or many.
  const Answer dense = call_with_source("parse_gcode", too_dense);
  EXPECT_EQ(dense.kind, Answer::Kind::Failure);
  EXPECT_EQ(dense.body, kTooManyWords);
  std::string dense_lines;
  // Sixteen words a line, on one line more than the quotient, passes the limit whatever the
  // remainder: for a limit of 100, 7 lines give 112 words. No line comes near the limit by itself,
  // so this fails if words are counted line by line.
  for (std::size_t k = 0; k <= kMaxSourceWords / 16; ++k) dense_lines += "================\n";
  EXPECT_EQ(call_with_source("compute_toolpath", dense_lines).body, kTooManyWords);
  // Renumbering reads the words of the lines that may name a block.
  std::string references = "G70";
  // Counting a letter and its number as two words, half the limit plus one pairs is enough: for a
  // limit of 100, 51 pairs give 102. The leading G70 makes this a line whose P words name blocks,
  // which is what gets it read at all.
  for (std::size_t k = 0; k <= kMaxSourceWords / 2; ++k) references += "P1";
  EXPECT_EQ(call_with_source("renumber_lines", references).body, kTooManyWords);
  EXPECT_EQ(call_with_source("remove_line_numbers", references).body, kTooManyWords);

  // A text of exactly the allowed number of newlines passes, so the empty text after the last one
  // does not count as a further line. Neither program gives any finding, hence the empty list.
  EXPECT_EQ(call_with_source("validate", std::string(kMaxSourceLines, '\n')).body, "[]");
  EXPECT_EQ(call_with_source("validate", std::string(kMaxSourceWords, '=')).body, "[]");
}

// Three findings for each G1 of a Siemens program without feed, spindle or
// tool: past a million, the check is refused rather than answered.
TEST_F(LangageCommands, TooManyFindings) {
  std::string moves;
  // The extra move covers the rounding of the division: for a limit of 1000000, 333334 moves give
  // 1000002 findings, while 333333 would stop at 999999 and be answered.
  for (std::size_t k = 0; k < validator::kMaxFindings / 3 + 1; ++k) moves += "G1 ";
  const Answer a = call_with_source("validate", moves, "siemens");
  EXPECT_EQ(a.kind, Answer::Kind::Failure);
  EXPECT_EQ(a.body, validator::kTooManyFindings);
}

}  // namespace
}  // namespace tornivex::ipc
