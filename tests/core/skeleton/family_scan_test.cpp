/*
 * Checks how folders of machine programs are scanned and compared with a model, from small text
 * rules up to whole fleet answers. Path filters pick folders and files, lines are normalised, and
 * a program is then compared with the prepared model by line position to give a status, variable
 * values and differing lines. The fleet tests set one reference subfolder against its sibling
 * folders and share a fixture that builds the tree before each test. The last group looks up a
 * span of text at one position in the machines. Temporary paths are replaced by a fixed mark
 * before full answers are compared.
 */
#include "skeleton/family_scan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "skeleton/calls.h"
#include "skeleton/placed.h"
#include "skeleton/temp_tree.h"
#include "skeleton/walk.h"

namespace tornivex::skeleton {
namespace {

using testing_support::placed;
using testing_support::TempTree;

// `text` with every occurrence of `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains the searched text
  // is not replaced again: "aa" with "a" to "ba" gives "baba". The searched text must not be
  // empty, as an empty one is found at every position and the loop would not end.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A folder is ignored when its name starts with a dot or underscore, or is archive, old or backup
// as a whole word in any letter case, so Archives and my_old are kept. A program is recognised by
// its last extension, also in any case. In .nc the dot starts the name and there is no extension,
// while ..nc has the stem "." and the extension nc, so it meets both rules.
TEST(FolderFilters, Names) {
  struct Case {
    const char* name;
    bool ignored;
    bool program;
  } cases[] = {
      {".git", true, false},       {"_modeles", true, false},   {"Archive", true, false},   {"OLD", true, false},
      {"BackUp", true, false},     {"Archives", false, false},  {"old-prog", false, false}, {"my_old", false, false},
      {"", false, false},          {"P1.NC", false, true},      {"p2.Mpf", false, true},    {"x.gcode", false, true},
      {"a.b.tap", false, true},    {"o.SPF", false, true},      {"k.ngc", false, true},     {"k.cnc", false, true},
      {"P1.nc.bak", false, false}, {"notes.txt", false, false}, {"README", false, false},   {".nc", true, false},
      {"x.nc1", false, false},     {"x.", false, false},        {"..nc", true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_ignored_folder(c.name), c.ignored) << c.name;
    EXPECT_EQ(has_program_extension(std::string("/some/dir/") + c.name), c.program) << c.name;
  }
}

// Paths are compared name by name, not as raw text: /a/bc is not inside /a/b although the string
// begins the same. Repeated slashes, "." parts and a final slash make no difference, and a path
// outside the base gives nullopt rather than a path with "..".
TEST(FolderFilters, RelativePaths) {
  EXPECT_EQ(relative_to("/a/b/c/d.nc", "/a/b"), "c/d.nc");
  EXPECT_EQ(relative_to("/a/b/c/d.nc", "/a/b/"), "c/d.nc");
  EXPECT_EQ(relative_to("/a//b/./d.nc", "/a/b"), "d.nc");
  EXPECT_EQ(relative_to("/a/bc/d.nc", "/a/b"), std::nullopt);
  EXPECT_EQ(relative_to("/a/B/d.nc", "/a/b"), std::nullopt);  // names compare exactly
  EXPECT_EQ(join("/a/", "b"), "/a/b");
  EXPECT_EQ(join("/a", "b"), "/a/b");
}

TEST(ReadRegularFile, RefusesWhatIsNoFile) {
  TempTree tree;
  // Opening a FIFO for plain reading blocks until a writer appears, and none ever does here, so a
  // reader that did not guard against it would hang the test instead of failing it.
  ASSERT_EQ(mkfifo(tree.path("x.nc").c_str(), 0600), 0);
  EXPECT_EQ(read_regular_file(tree.path("x.nc"), fichiers::disque_systeme()).error(), "n'est pas un fichier ordinaire");
  EXPECT_EQ(read_regular_file(tree.path(), fichiers::disque_systeme()).error(), "Is a directory");
  EXPECT_EQ(read_regular_file(tree.path("none"), fichiers::disque_systeme()).error(), "No such file or directory");
  // A large file must come back whole, which a reader that stopped after one small buffer would
  // not manage.
  const std::string big(100000, 'x');
  EXPECT_EQ(*read_regular_file(tree.write("big.nc", big), fichiers::disque_systeme()), big);
}

// Outer blanks go first, then a block number made of N or n and decimal digits, and inner runs of
// blanks shrink to one space. The number needs no blank after it, so N10G0 becomes G0, while NX10
// has no digit after N and stays. Letter case is kept, which is why g0 and G0 later count as
// different.
TEST(Normalisation, Lines) {
  struct Case {
    const char* line;
    const char* normalised;
  } cases[] = {
      {"N10 G0  X10", "G0 X10"},
      {"N20 G0 X10 ", "G0 X10"},
      {"N0010 G0", "G0"},
      {"  n5\tG1 Z-2 \r", "G1 Z-2"},
      {"N10", ""},
      {"N10G0", "G0"},
      {"NX10", "NX10"},
      {"g0 X10", "g0 X10"},
      {"", ""},
      {" \t ", ""},
      {"\xC2\xA0G0\xE2\x80\x83X1\xE3\x80\x80", "G0 X1"},  // no-break, em and ideographic spaces
      {"N\xD9\xA3 G0", "G0"},                             // an Arabic-Indic digit is a decimal digit
      {"; Ø12  fini", "; Ø12 fini"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_family_line(c.line), c.normalised) << c.line;
  // Lines end at the newline alone. A carriage return counts as a blank, so C and D stay on one
  // line. The empty line is kept because later comparisons go by line index, and the final newline
  // does not open a fifth line.
  EXPECT_EQ(normalize_family_text("A\r\nN2  B\n\nC\rD\n"), (std::vector<std::string>{"A", "B", "", "C D"}));
  EXPECT_TRUE(normalize_family_text("").empty());
}

// A program number line is O or o with digits, optionally followed by one closed comment in
// parentheses or by semicolons and blanks. Anything else after the digits, such as X5 or an
// unclosed parenthesis, makes it an ordinary line.
TEST(Normalisation, ProgramNumberLines) {
  struct Case {
    const char* line;
    bool number;
  } cases[] = {
      {"O1234", true},   {"O0012 (BRIDE D40)", true},
      {"o55;", true},    {"O12;;", true},
      {"O12 ; ", true},  {"O12()", true},
      {"O", false},      {"O12 X5", false},
      {"OFFSET", false}, {"O12 (A", false},
      {"%", false},      {"O12(A)B", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_program_number_line(c.line), c.number) << c.line;
}

// One comparison shown as "status diff_count [lines] {values} error".
std::string judge(const std::string& model_text, const std::vector<ModelVariable>& variables,
                  const std::string& file_bytes) {
  TempTree tree;
  // The same two steps as in a scan: the model is prepared once, then a file is compared with it.
  // The file's line count stands between the values and the error, so 'Compatible 0 [] {"x":"40"}
  // 4' means no differing line, x read as 40, and four lines in the file.
  const ModelInputs model = prepare_model(model_text, variables);
  const FamilyScanFile f = compare_with_model(tree.write("p.nc", file_bytes), "p.nc", "p.nc", model, fichiers::disque_systeme());
  std::string shown = std::string(written_name(f.status)) + " " + std::to_string(f.diff_count) + " " +
                      json::to_json(f.diff_lines) + " " + json::to_json(f.values) + " " + std::to_string(f.line_count);
  if (f.error) shown += " " + *f.error;
  return shown;
}

// Five differing lines still give QuasiCompatible and six give Incompatible. Lines missing on
// either side count as differing, so a four-line model against one matching line gives 1, 2 and 3.
// An empty model is an error even when the file is empty too, and then diff_count is the file's
// line count while no index is listed.
TEST(Comparison, Cases) {
  const std::string model = "N10 G0  X40 Z2\nG1 Z-10\nT0101\nM30\n";
  // Variables are given by a zero-based line and a half-open column range in the raw model text,
  // before normalisation. In "N10 G0  X40 Z2" the digits 40 sit at 9 and 10, hence 9 to 11,
  // although the normalised line is shorter.
  const auto x = placed("x", 0, 9, 11, "40");
  const auto z = placed("z", 0, 13, 14, "2");
  const auto t = placed("t", 2, 1, 5, "0101");
  struct Case {
    const char* name;
    std::string model;
    std::vector<ModelVariable> variables;
    std::string file;
    std::string expected;
  } cases[] = {
      {"identical apart from numbers and blanks",
       model,
       {x},
       "N20 G0 X40 Z2 \r\nN30 G1 Z-10\nT0101\nM30",
       R"(Compatible 0 [] {"x":"40"} 4)"},
      {"same text", model, {x, t}, model, R"(Compatible 0 [] {"t":"0101","x":"40"} 4)"},
      {"letter case differs", "G0 X10\n", {}, "g0 X10\n", "QuasiCompatible 1 [0] {} 1"},
      {"value read", model, {x}, "G0 X38.5 Z2\nG1 Z-10\nT0101\nM30\n", R"(Compatible 0 [] {"x":"38.5"} 4)"},
      {"prefix broken", model, {x}, "G1 X38.5 Z2\nG1 Z-10\nT0101\nM30\n", R"(QuasiCompatible 1 [0] {"x":"40"} 4)"},
      {"two variables, one changed",
       model,
       {x, z},
       "G0 X38 Z2\nG1 Z-10\nT0101\nM30\n",
       R"(QuasiCompatible 1 [0] {"x":"38","z":"2"} 4)"},
      {"value at the end of the line",
       model,
       {t},
       "G0 X40 Z2\nG1 Z-10\nT0303\nM30\n",
       R"(Compatible 0 [] {"t":"0303"} 4)"},
      {"text after the suffix not compared",
       model,
       {x},
       "G0 X38 Z2 M8\nG1 Z-10\nT0101\nM30\n",
       R"(Compatible 0 [] {"x":"38"} 4)"},
      {"variable found at its first occurrence",
       "G0 X10 Z10\n",
       {placed("z", 0, 8, 10, "10")},
       "G0 X10 Z25\n",
       R"(QuasiCompatible 1 [0] {"z":"10"} 1)"},
      {"program numbers", "O1000 (PIECE A)\nG0\n", {}, "O2000\nG0\n", "Compatible 0 [] {} 2"},
      {"one more blank line", "A\n", {}, "A\n\n", "QuasiCompatible 1 [1] {} 2"},
      {"five lines differ", "A\nB\nC\nD\nE\nF\n", {}, "a\nb\nc\nd\ne\nF\n", "QuasiCompatible 5 [0,1,2,3,4] {} 6"},
      {"six lines differ", "A\nB\nC\nD\nE\nF\n", {}, "a\nb\nc\nd\ne\nf\n", "Incompatible 6 [0,1,2,3,4,5] {} 6"},
      {"variable beyond the shorter side",
       model,
       {placed("m", 3, 0, 3, "M30")},
       "G0 X40 Z2\n",
       R"(QuasiCompatible 3 [1,2,3] {"m":"M30"} 1)"},
      {"columns past the line",
       "G0 X1\n",
       {placed("v", 0, 4, 9, "1")},
       "G0 X2\n",
       R"(QuasiCompatible 1 [0] {"v":"1"} 1)"},
      {"carriage returns alone make one line", "A\nB\n", {}, "A\rB\r", "QuasiCompatible 2 [0,1] {} 1"},
      {"Windows-1252 text",
       "; Ø12 é\nG0\n",
       {},
       "; \xD8"
       "12 \xE9\r\nG0\r\n",
       "Compatible 0 [] {} 2"},
      {"columns in UTF-16 units after Ø",
       "(Ø12) G0 X40 Z2\n",
       {placed("x", 0, 10, 12, "40")},
       "(Ø12) G0 X38 Z2\n",
       R"(Compatible 0 [] {"x":"38"} 1)"},
      {"column inside a surrogate pair",
       "(😀) X40\n",
       {placed("x", 0, 2, 7, "40")},
       "(😀) X41\n",
       R"(QuasiCompatible 1 [0] {"x":"40"} 1)"},
      {"empty model", "", {}, "A\nB\n", "Incompatible 2 [] {} 2 Modèle vide"},
      {"empty model, empty file", "", {}, "", "Incompatible 0 [] {} 0 Modèle vide"},
  };
  // A value is read between the model text before and after the variable; when these do not match,
  // the default stays and the line counts as different. In "G0 X10 Z10" the text 10 is first met
  // after X, so Z25 is not read as z. Columns count UTF-16 units: after Ø, the 40 of "(Ø12) G0 X40
  // Z2" is at 10 to 12, where UTF-8 bytes would give 11 to 13. A column inside a surrogate pair or
  // past the line's end leaves the default in place.
  for (const auto& c : cases) EXPECT_EQ(judge(c.model, c.variables, c.file), c.expected) << c.name;
}

TEST(Comparison, UnreadableFile) {
  // The model has a variable with a default, yet the values come back empty: a file that cannot be
  // read reports no values, and its failure sits in the result's error field instead of stopping
  // the caller.
  const ModelInputs model = prepare_model("G0\n", {placed("x", 0, 0, 1, "G")});
  const FamilyScanFile f = compare_with_model("/nonexistent/p.nc", "p.nc", "p.nc", model, fichiers::disque_systeme());
  EXPECT_EQ(json::to_json(f),
            R"({"path":"/nonexistent/p.nc","filename":"p.nc","relative_path":"p.nc","status":"Incompatible",)"
            R"("values":{},"diff_count":0,"diff_lines":[],"line_count":0,)"
            R"("error":"Erreur lecture: No such file or directory"})");
}

// A family folder: programs with block numbers, differing lines, other
// extensions, ignored folders, CRLF and Windows-1252 text, a FIFO and a link
// back up the tree.
TEST(FamilyFolderScan, Golden) {
  TempTree tree;
  const std::string model_source = "G0 X40 Z2\nG1 Z-10\nG1 X42\nG0 Z2\nM5\nM30\nM2\n";
  // With block numbers dropped and X38 read as the value of x, all seven lines match, so this one
  // is Compatible.
  tree.write("fam/A.nc", "N10 G0 X38 Z2\nN20 G1 Z-10\nN30 G1 X42\nN40 G0 Z2\nN50 M5\nN60 M30\nN70 M2\n");
  tree.write("fam/B.NC", "G0 X40 Z2\r\nG1 Z-11\r\nG1 X42\r\nG0 Z2\r\nM5\r\nM30\r\n");
  tree.write("fam/C.mpf", "a\nb\nc\nd\ne\nf\ng\n");
  tree.write("fam/A.nc.bak", "x");
  tree.write("fam/notes.txt", "x");
  tree.write("fam/old/D.nc", "x");
  tree.write("fam/_modeles/E.nc", "x");
  // The leading comment shifts the rest by one line. Lines are compared by position without
  // realigning, so "G0 X40 Z2" at index 1 meets "G1 Z-10" and all seven count as different. The
  // bytes are Windows-1252, not valid UTF-8.
  tree.write("fam/sous/F.nc", "; \xE9t\xE9\nG0 X40 Z2\n");
  mkfifo(tree.path("fam/sous/fifo.nc").c_str(), 0600);
  // Following this link would lead back into fam and list the same programs again.
  std::filesystem::create_directory_symlink(tree.path("fam"), tree.path("fam/sous/retour"));
  Model model;
  model.source = model_source;
  model.variables = {placed("x", 0, 4, 6, "40")};

  testing_support::Commands commands;
  // The folder is sent with a final slash. The answer repeats it as given, while the file paths
  // below it have a single slash.
  const std::string answer = commands.call(
      "scan_family_folder_cmd", Json{{"folder", tree.path("fam") + "/"}, {"model", Json::parse(json::to_json(model))}});
  // The FIFO counts both as incompatible and as an error, so the three status counts still add up
  // to the total of 5. Files are ordered by relative path in byte order, which puts sous/F.nc
  // before sous/fifo.nc.
  EXPECT_EQ(replaced(answer, tree.path(), "<root>"),
            R"(json {"folder":"<root>/fam/","total_files":5,"compatible":1,"quasi_compatible":1,"incompatible":3,)"
            R"("errors":1,"files":[)"
            R"({"path":"<root>/fam/A.nc","filename":"A.nc","relative_path":"A.nc","status":"Compatible",)"
            R"("values":{"x":"38"},"diff_count":0,"diff_lines":[],"line_count":7,"error":null},)"
            R"({"path":"<root>/fam/B.NC","filename":"B.NC","relative_path":"B.NC","status":"QuasiCompatible",)"
            R"("values":{"x":"40"},"diff_count":2,"diff_lines":[1,6],"line_count":6,"error":null},)"
            R"({"path":"<root>/fam/C.mpf","filename":"C.mpf","relative_path":"C.mpf","status":"Incompatible",)"
            R"("values":{"x":"40"},"diff_count":7,"diff_lines":[0,1,2,3,4,5,6],"line_count":7,"error":null},)"
            R"({"path":"<root>/fam/sous/F.nc","filename":"F.nc","relative_path":"sous/F.nc","status":"Incompatible",)"
            R"("values":{"x":"40"},"diff_count":7,"diff_lines":[0,1,2,3,4,5,6],"line_count":2,"error":null},)"
            R"({"path":"<root>/fam/sous/fifo.nc","filename":"fifo.nc","relative_path":"sous/fifo.nc",)"
            R"("status":"Incompatible","values":{},"diff_count":0,"diff_lines":[],"line_count":0,)"
            R"("error":"Erreur lecture: n'est pas un fichier ordinaire"}]})");
  // A folder that does not exist gives an empty scan, not an error answer.
  EXPECT_EQ(commands.call("scan_family_folder_cmd",
                          Json{{"folder", tree.path("none")}, {"model", Json::parse(json::to_json(model))}}),
            "json {\"folder\":\"" + tree.path("none") +
                R"(","total_files":0,"compatible":0,"quasi_compatible":0,"incompatible":0,"errors":0,"files":[]})");
}

// A fleet: reference M1, machines M2 (a changed value, CRLF and
// Windows-1252 text, an extra program, a FIFO, a link back up) and M3
// (empty), ignored folders, an orphan.
class FleetScan : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.write("Parc/M1/OP10.mpf", "; OP10 ébauche\nN10 G0 X40 Z2\nN20 G1 Z-10 F0.2\nM30\n");
    tree_.write("Parc/M1/sous/OP20.mpf", "G0 X1\nM30\n");
    tree_.write("Parc/M1/notes.txt", "x");
    // The literal is split after \xE9 because a hex escape takes as many hex digits as follow, and
    // the b and a of bauche are hex digits. Against M1, X38 is a variable's value and F0.25 is a
    // real difference.
    tree_.write("Parc/M2/OP10.mpf", "; OP10 \xE9" "bauche\r\nN10 G0 X38 Z2\r\nN20 G1 Z-10 F0.25\r\nM30\r\n");
    tree_.write("Parc/M2/OP30.mpf", "M30\n");
    tree_.write("Parc/M2/OP10.mpf.bak", "x");
    // The reference has no program of this name, so the FIFO is listed as extra and is not
    // compared.
    mkfifo(tree_.path("Parc/M2/fifo.nc").c_str(), 0600);
    std::filesystem::create_directory_symlink(tree_.path("Parc/M2"), tree_.path("Parc/M2/boucle"));
    tree_.folder("Parc/M3");
    // Each of these holds a program, so a folder that slipped past the filter would appear as one
    // more machine.
    for (const char* ignored : {"_old", ".git", "Archive", "backup"})
      tree_.write(std::string("Parc/") + ignored + "/OP10.mpf", "x");
    tree_.write("Parc/OP10.mpf", "orphan");
    tree_.write("Parc/lisez-moi.txt", "x");
  }
  // GoogleTest builds a new fixture object for each test, so a test can add files to its own tree_
  // without affecting the others.
  TempTree tree_;
  testing_support::Commands commands_;
};

TEST_F(FleetScan, Golden) {
  const std::string answer = commands_.call(
      "scan_subfolder_family_cmd",
      Json{{"folder", tree_.path("Parc")},
           {"modelSubfolder", "M1"},
           {"variablesByFile",
            Json::parse(R"({"OP10.mpf":[["v","x","Numeric","40",null,1,8,10,null,null,null]],"sous\\OP20.mpf":[]})")}});
  // The status of a machine comes from its set of files, not from their contents: M2 has extra
  // programs and is Incoherent, while M3 only lacks some and is Partiel. The reference M1 is not
  // among the variants, and extra programs have a null match_result.
  EXPECT_EQ(
      replaced(answer, tree_.path(), "<root>"),
      R"(json {"folder":"<root>/Parc","model_subfolder":"M1","model_tree":[)"
      R"({"relative_path":"OP10.mpf","absolute_path":"<root>/Parc/M1/OP10.mpf","filename":"OP10.mpf"},)"
      R"({"relative_path":"sous/OP20.mpf","absolute_path":"<root>/Parc/M1/sous/OP20.mpf","filename":"OP20.mpf"}],)"
      R"("variants":[{"name":"M2","path":"<root>/Parc/M2","files":[)"
      R"({"relative_path":"OP10.mpf","absolute_path":"<root>/Parc/M2/OP10.mpf","filename":"OP10.mpf",)"
      R"("match_result":{"path":"<root>/Parc/M2/OP10.mpf","filename":"OP10.mpf","relative_path":"OP10.mpf",)"
      R"("status":"QuasiCompatible","values":{"x":"38"},"diff_count":1,"diff_lines":[2],"line_count":4,)"
      R"("error":null}},)"
      R"({"relative_path":"OP30.mpf","absolute_path":"<root>/Parc/M2/OP30.mpf","filename":"OP30.mpf",)"
      R"("match_result":null},)"
      R"({"relative_path":"fifo.nc","absolute_path":"<root>/Parc/M2/fifo.nc","filename":"fifo.nc",)"
      R"("match_result":null}],)"
      R"("missing":["sous/OP20.mpf"],"extra":["OP30.mpf","fifo.nc"],"status":"Incoherent","total_files":3},)"
      R"({"name":"M3","path":"<root>/Parc/M3","files":[],"missing":["OP10.mpf","sous/OP20.mpf"],"extra":[],)"
      R"("status":"Partiel","total_files":0}],)"
      R"("orphans":[{"path":"<root>/Parc/OP10.mpf","filename":"OP10.mpf"}],"total_variants":2,)"
      R"("total_model_files":2})");
}

TEST_F(FleetScan, TreeInCompactForm) {
  // M2 now has every reference program, but its two extra ones still make it Incoherent.
  tree_.write("Parc/M2/sous/OP20.mpf", "G0 X1\nM30\n");
  const std::string answer =
      commands_.call("scan_subfolder_tree_cmd", Json{{"folder", tree_.path("Parc")}, {"modelSubfolder", "M1"}});
  EXPECT_EQ(replaced(answer, tree_.path(), "<root>"),
            R"(json {"folder":"<root>/Parc","model_subfolder":"M1","model_folder":"<root>/Parc/M1",)"
            R"("model_tree":["OP10.mpf","sous/OP20.mpf"],)"
            R"("variants":[{"name":"M2","path":"<root>/Parc/M2","files":["OP10.mpf","OP30.mpf","fifo.nc","sous/OP20.mpf"],)"
            R"("missing":[],"extra":["OP30.mpf","fifo.nc"],"status":"Incoherent","total_files":4},)"
            R"({"name":"M3","path":"<root>/Parc/M3","files":[],"missing":["OP10.mpf","sous/OP20.mpf"],"extra":[],)"
            R"("status":"Partiel","total_files":0}],)"
            R"("orphans":[{"path":"<root>/Parc/OP10.mpf","filename":"OP10.mpf"}],"total_variants":2,)"
            R"("total_model_files":2})");
  // A reference folder named with a final "/": its programs' paths do not
  // follow from it, so they are written whole.
  const std::string whole =
      commands_.call("scan_subfolder_tree_cmd", Json{{"folder", tree_.path("Parc")}, {"modelSubfolder", "M1/"}});
  // The folder keeps its final slash while the program paths have one slash, so joining folder,
  // "/" and relative path would give M1//OP10.mpf instead of the real path.
  EXPECT_NE(replaced(whole, tree_.path(), "<root>")
                .find(R"("model_folder":"<root>/Parc/M1/","model_tree":[{"relative_path":"OP10.mpf",)"
                      R"("absolute_path":"<root>/Parc/M1/OP10.mpf","filename":"OP10.mpf"},)"),
            std::string::npos)
      << whole;
}

// The tree is the full scan without its comparisons, whatever the fleet.
TEST_F(FleetScan, TreeIsTheScanWithoutComparisons) {
  tree_.folder("Parc/a");
  // This gives M3 a program that the reference M1 also has, so the full scan has a comparison to
  // clear there as well.
  tree_.write("Parc/M3/sous/OP20.mpf", "G0 X2\n");
  // The references cover the usual one, another machine, a folder that does not exist and a name
  // with a final slash.
  for (const std::string reference : {"M1", "M2", "M9", "M1/"}) {
    SubfolderScan full = *scan_subfolder_family(tree_.path("Parc"), reference, {}, fichiers::disque_systeme());
    for (auto& v : full.variants)
      for (auto& f : v.files) f.match_result.reset();
    const FleetTree tree = *scan_subfolder_tree(tree_.path("Parc"), reference, fichiers::disque_systeme());
    EXPECT_EQ(json::to_json(tree.scan), json::to_json(full)) << reference;
    EXPECT_EQ(tree.model_folder, tree_.path("Parc/" + reference)) << reference;
  }
  // The explicit length 4 keeps the null character in the string; built from the literal alone it
  // would end at M1. System calls also stop at a null, so such a name would reach a different
  // folder from the one it spells.
  EXPECT_EQ(scan_subfolder_tree(tree_.path("Parc"), std::string("M1\0x", 4), fichiers::disque_systeme()).error(),
            "Chemin refusé : il contient un caractère nul");
}

TEST_F(FleetScan, MachineOrderAndUnreadablePrograms) {
  tree_.folder("Parc/b");
  tree_.folder("Parc/A");
  tree_.folder("Parc/a");
  // The reference's program is a FIFO, and M3's copy of it too.
  mkfifo(tree_.path("Parc/M1/P.nc").c_str(), 0600);
  // M2's copy can be read, so the error expected below comes from the reference's side.
  tree_.write("Parc/M2/P.nc", "G0\n");
  const SubfolderScan scan = *scan_subfolder_family(tree_.path("Parc"), "M1", {}, fichiers::disque_systeme());
  std::vector<std::string> names;
  for (const auto& v : scan.variants) names.push_back(v.name);
  // Names sort by byte value, so the uppercase ones come before a and b.
  EXPECT_EQ(names, (std::vector<std::string>{"A", "M2", "M3", "a", "b"}));
  // Index 1 is M2 in that order, and its files sort as OP10.mpf, OP30.mpf, P.nc, fifo.nc, which
  // puts P.nc at 2.
  const auto& p = scan.variants[1].files[2];
  ASSERT_EQ(p.relative_path, "P.nc");
  // The prefix names the model, which tells this failure from one in the machine's own file,
  // reported as "Erreur lecture" alone.
  EXPECT_EQ(p.match_result->error, "Erreur lecture modèle: n'est pas un fichier ordinaire");
  EXPECT_EQ(p.match_result->status, CompatibilityStatus::Incompatible);
}

TEST_F(FleetScan, MissingFolders) {
  const Json payload{{"folder", tree_.path("none")}, {"modelSubfolder", "M1"}, {"variablesByFile", Json::object()}};
  EXPECT_EQ(commands_.call("scan_subfolder_family_cmd", payload),
            "json {\"folder\":\"" + tree_.path("none") +
                R"(","model_subfolder":"M1","model_tree":[],"variants":[],"orphans":[],"total_variants":0,)"
                R"("total_model_files":0})");
  // Without the reference every machine program is extra, compared with nothing.
  const SubfolderScan scan = *scan_subfolder_family(tree_.path("Parc"), "M9", {}, fichiers::disque_systeme());
  EXPECT_TRUE(scan.model_tree.empty());
  // With no folder called M9 to set aside, M1 is listed as a machine like the others.
  ASSERT_EQ(scan.variants.size(), 3u);
  EXPECT_EQ(scan.variants[0].name, "M1");
  EXPECT_EQ(scan.variants[0].extra, (std::vector<std::string>{"OP10.mpf", "sous/OP20.mpf"}));
  EXPECT_EQ(scan.variants[0].status, VariantStatus::Incoherent);
  EXPECT_FALSE(scan.variants[0].files[0].match_result);
  EXPECT_EQ(scan.variants[2].status, VariantStatus::Conforme);  // M3: empty like the reference
}

// The inherited SetUp still builds Parc, but these tests work in a separate Flotte folder, so the
// machines seen are those each test creates.
class TextCheck : public FleetScan {
 protected:
  std::string check(const std::string& relative, const std::string& text, std::uint64_t line, std::uint64_t start,
                    std::uint64_t end) {
    Json payload{{"folder", tree_.path("Flotte")},
                 {"modelSubfolder", "M1"},
                 {"relativeFile", relative},
                 {"searchText", text},
                 {"line", line},
                 {"colStart", start},
                 {"colEnd", end}};
    return replaced(commands_.call("search_text_in_family_cmd", payload), tree_.path(), "<root>");
  }
};

TEST_F(TextCheck, Golden) {
  // The line index is zero-based, so 3 means the fourth line, and in "G0 X40. Z2." columns 4 to 7
  // cover "40.".
  tree_.write("Flotte/M1/sous/P.nc", "A\nB\nC\nG0 X40. Z2.\n");
  tree_.write("Flotte/M2/sous/P.nc", "A\r\nB\r\nC\r\nG0 X38. Z2.\r\n");
  // M2 and m2 must be two folders, so this test needs a case-sensitive file system.
  tree_.write("Flotte/m2/sous/P.nc", "A\nB\nC\nG0 X40. Z2.\n");
  tree_.write("Flotte/M3/sous/P.nc", "A\nB\nC\n");
  tree_.write("Flotte/M4/sous/P.nc", "A\nB\nC\nG0\n");
  // A folder stands where the program should be, and it is reported like a missing file, with no
  // context line.
  tree_.folder("Flotte/M5/sous/P.nc");
  tree_.folder("Flotte/M6");
  // M7 is a FIFO and not a folder, so it is not taken for a machine and does not appear in the
  // matches.
  mkfifo(tree_.path("Flotte/M7").c_str(), 0600);
  tree_.write("Flotte/_old/sous/P.nc", "A\nB\nC\nG0 X40. Z2.\n");
  tree_.write("Flotte/.svn/sous/P.nc", "A\nB\nC\nG0 X40. Z2.\n");
  // M3 has three lines, so index 3 is NotFound. M4 has the line, but it ends before column 4, so
  // it is Different with no found text. That makes one identical (m2), two different (M2, M4) and
  // three not found (M3, M5, M6). One raw string uses the delimiter x because its text contains a
  // parenthesis followed by a quote, which would end it early.
  EXPECT_EQ(check("sous/P.nc", "40.", 3, 4, 7),
            R"(json {"search_text":"40.","line":3,"col_start":4,"col_end":7,"relative_file":"sous/P.nc","matches":[)"
            R"({"variant_name":"M2","variant_path":"<root>/Flotte/M2","file_path":"<root>/Flotte/M2/sous/P.nc",)"
            R"("status":"Different","found_text":"38.","context_line":"G0 X38. Z2."},)"
            R"({"variant_name":"M3","variant_path":"<root>/Flotte/M3","file_path":"<root>/Flotte/M3/sous/P.nc",)"
            R"x("status":"NotFound","found_text":null,"context_line":"(seulement 3 lignes)"},)x"
            R"({"variant_name":"M4","variant_path":"<root>/Flotte/M4","file_path":"<root>/Flotte/M4/sous/P.nc",)"
            R"("status":"Different","found_text":null,"context_line":"G0"},)"
            R"({"variant_name":"M5","variant_path":"<root>/Flotte/M5","file_path":"<root>/Flotte/M5/sous/P.nc",)"
            R"("status":"NotFound","found_text":null,"context_line":null},)"
            R"({"variant_name":"M6","variant_path":"<root>/Flotte/M6","file_path":"<root>/Flotte/M6/sous/P.nc",)"
            R"("status":"NotFound","found_text":null,"context_line":null},)"
            R"({"variant_name":"m2","variant_path":"<root>/Flotte/m2","file_path":"<root>/Flotte/m2/sous/P.nc",)"
            R"("status":"Identical","found_text":"40.","context_line":"G0 X40. Z2."}],)"
            R"("identical_count":1,"different_count":2,"not_found_count":3})");
}

TEST_F(TextCheck, ColumnsCountCharacters) {
  tree_.write("Flotte/M2/P.nc", "Ø12 X5\n");
  tree_.folder("Flotte/M3");
  mkfifo(tree_.path("Flotte/M3/P.nc").c_str(), 0600);
  const auto hit = [&](std::uint64_t start, std::uint64_t end) {
    // The reference M1 does not exist under Flotte here, and the search still answers: the text to
    // look for comes from the caller, not from the reference.
    auto result = search_text_in_family(tree_.path("Flotte"), "M1", "P.nc", "1", 0, start, end, fichiers::disque_systeme());
    return result->matches[0].found_text.value_or("null") + "|" + std::string(written_name(result->matches[0].status));
  };
  // Ø takes two bytes in UTF-8, so a byte column 1 would fall in its middle; counted in
  // characters, column 1 is the digit 1.
  EXPECT_EQ(hit(1, 2), "1|Identical");
  EXPECT_EQ(hit(0, 1), "Ø|Different");
  EXPECT_EQ(hit(4, 99), "X5|Different");  // a span past the end stops at it
  EXPECT_EQ(hit(4, 2), "X5|Different");   // an end before the start runs to the end
  // A program that exists but cannot be read gets its own context text, unlike an absent one,
  // whose context is null.
  auto fifo = search_text_in_family(tree_.path("Flotte"), "M1", "P.nc", "1", 0, 0, 1, fichiers::disque_systeme());
  EXPECT_EQ(fifo->matches[1].context_line, "(erreur lecture)");
}

TEST_F(TextCheck, RelativeFileStaysInsideTheMachine) {
  // Absolute paths and any ".." part are refused, even in ../M2/P.nc, which seen from M2 would
  // lead back inside it. Flotte is not created in this test, so the refusal does not depend on the
  // files being there.
  for (const char* outside : {"/etc/passwd", "../M2/P.nc", "sous/../../x.nc", ".."}) {
    EXPECT_EQ(check(outside, "x", 0, 0, 1), std::string("error Chemin relatif refusé : ") + outside) << outside;
  }
  EXPECT_EQ(check("..nc", "x", 0, 0, 1).substr(0, 5), "json ");  // a name that begins with two dots is fine
}

}  // namespace
}  // namespace tornivex::skeleton
