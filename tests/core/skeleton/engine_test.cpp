/*
 * Exercises program templates: checking where variables sit in a source, putting values in their
 * place, and updating a family of generated variants when a default changes. Validation and
 * generation are called directly with variables built by placed, which takes name, line, start
 * column, end column, default and end line. The command tests go through the dispatcher instead,
 * so they also cover reading the payload and writing the answer. They pass the JSON of one call on
 * to the next, which ties the answer format to the input format.
 */
#include "skeleton/engine.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include "skeleton/calls.h"
#include "skeleton/placed.h"

namespace tornivex::skeleton {
namespace {

using testing_support::placed;

TEST(Engine, Validation) {
  const std::string source = "G0 X10\nG1 Z-5\n";
  struct Case {
    const char* name;
    std::vector<ModelVariable> variables;
    std::vector<std::string> expected;
  } cases[] = {
      {"no variable", {}, {"Le modèle doit avoir au moins une variable"}},
      {"in order", {placed("d", 1, 4, 6)}, {}},
      {"line beyond", {placed("d", 2, 0, 1)}, {"Variable 'd': ligne 2 dépasse le programme (2 lignes)"}},
      {"columns beyond", {placed("d", 1, 4, 9)}, {"Variable 'd': colonnes 4-9 dépassent la ligne 1 (6 car.)"}},
      {"reversed columns", {placed("d", 1, 5, 3)}, {"Variable 'd': début colonne (5) après fin (3)"}},
      {"empty span", {placed("d", 1, 3, 3)}, {}},
      {"end line beyond",
       {placed("d", 1, 0, 1, "", 7)},
       {"Variable 'd': ligne de fin 7 dépasse le programme (2 lignes)"}},
      {"end line before", {placed("d", 1, 0, 1, "", 0)}, {"Variable 'd': ligne de fin (0) avant ligne de début (1)"}},
      {"overlap on a line",
       {placed("a", 0, 1, 4), placed("b", 0, 3, 6)},
       {"Variables 'a' et 'b' se chevauchent (ligne 0, col 1-4 vs 3-6)"}},
      {"touching spans", {placed("a", 0, 1, 3), placed("b", 0, 3, 6)}, {}},
      {"block over a line",
       {placed("a", 0, 0, 0, "", 1), placed("b", 1, 0, 1)},
       {"Variables 'a' et 'b' se chevauchent (lignes 0-1 vs 1-1)"}},
      {"beyond the program: not tested against later ones, tested by earlier ones",
       {placed("a", 0, 0, 0, "", 7), placed("z", 2, 0, 1), placed("b", 1, 0, 1, "", 3)},
       {"Variable 'a': ligne de fin 7 dépasse le programme (2 lignes)",
        "Variables 'a' et 'z' se chevauchent (lignes 0-7 vs 2-2)",
        "Variables 'a' et 'b' se chevauchent (lignes 0-7 vs 1-3)",
        "Variable 'z': ligne 2 dépasse le programme (2 lignes)",
        "Variable 'b': ligne de fin 3 dépasse le programme (2 lignes)"}},
      {"several messages for one variable",
       {placed("d", 1, 9, 7, "", 0)},
       {"Variable 'd': colonnes 9-7 dépassent la ligne 1 (6 car.)", "Variable 'd': début colonne (9) après fin (7)",
        "Variable 'd': ligne de fin (0) avant ligne de début (1)"}},
      {"UTF-16 length", {placed("d", 0, 0, 9)}, {"Variable 'd': colonnes 0-9 dépassent la ligne 0 (6 car.)"}},
  };
  // The same source serves every case, so the line and column limits in the messages stay
  // comparable.
  for (const auto& c : cases) {
    Model model;
    model.source = source;
    model.variables = c.variables;
    EXPECT_EQ(validate_model(model), c.expected) << c.name;
  }
  Model accented;
  accented.source = "(Ø12)😀\n";  // 5 + 2 UTF-16 units
  // Ø counts as one unit and the emoji as two, so the line ends at 7 and column 8 is one too far.
  // Counting bytes would give a larger limit and no message.
  accented.variables = {placed("d", 0, 0, 8)};
  EXPECT_EQ(validate_model(accented),
            (std::vector<std::string>{"Variable 'd': colonnes 0-8 dépassent la ligne 0 (7 car.)"}));
}

TEST(Engine, Generation) {
  struct Case {
    const char* name;
    std::string source;
    std::vector<ModelVariable> variables;
    Values values;
    std::string expected;
  } cases[] = {
      {"value", "G0 X10\nG1 Z-5", {placed("d", 0, 4, 6, "10")}, {{"d", "25.5"}}, "G0 X25.5\nG1 Z-5"},
      {"default", "G0 X10\nG1 Z-5", {placed("d", 0, 4, 6, "12")}, {}, "G0 X12\nG1 Z-5"},
      {"CR LF and final line feed dropped",
       "G0 X10\r\nG1 Z-5\r\n",
       {placed("d", 0, 4, 6)},
       {{"d", "25.5"}},
       "G0 X25.5\nG1 Z-5"},
      {"two on a line, from the right",
       "X1 Y2 Z3",
       {placed("x", 0, 1, 2), placed("z", 0, 7, 8)},
       {{"x", "10"}, {"z", "30"}},
       "X10 Y2 Z30"},
      {"start beyond the end appends", "G0 X", {placed("d", 0, 9, 12)}, {{"d", "5"}}, "G0 X5"},
      {"end before start skipped", "G0 X10", {placed("d", 0, 4, 2)}, {{"d", "5"}}, "G0 X10"},
      {"line beyond skipped", "G0", {placed("d", 3, 0, 1)}, {{"d", "5"}}, "G0"},
      {"line feed in a value", "A B", {placed("d", 0, 1, 2)}, {{"d", "\nX\n"}}, "A\nX\nB"},
      {"block with more lines",
       "L0\nL1\nL2\nL3",
       {placed("b", 1, 0, 0, "", 2), placed("s", 3, 0, 1)},
       {{"b", "A\nB\nC"}, {"s", "Z"}},
       "L0\nA\nB\nZ\nL3"},
      {"empty block value removes the lines", "L0\nL1\nL2\nL3", {placed("b", 1, 0, 0, "", 2)}, {{"b", ""}}, "L0\nL3"},
      {"block value with final line feed", "L0\nL1\nL2", {placed("b", 0, 0, 0, "", 1)}, {{"b", "X\n"}}, "X\nL2"},
      {"block beyond skipped", "L0\nL1", {placed("b", 1, 0, 0, "", 5)}, {{"b", "X"}}, "L0\nL1"},
      {"same name, same value", "A A", {placed("a", 0, 0, 1), placed("a", 0, 2, 3)}, {{"a", "B"}}, "B B"},
      {"empty source", "", {placed("a", 0, 0, 1)}, {{"a", "B"}}, ""},
      {"columns in UTF-16 units",
       "(Ø12) X40 😀 Z2",
       {placed("x", 0, 7, 9), placed("z", 0, 14, 15)},
       {{"x", "38"}, {"z", "5"}},
       "(Ø12) X38 😀 Z5"},
      {"column inside a character cuts nothing", "😀X", {placed("x", 0, 1, 2)}, {{"x", "?"}}, "😀X"},
  };
  // A variable without an entry in values takes its default, as in the second row where 12
  // replaces 10.
  for (const auto& c : cases) EXPECT_EQ(generate_code(c.source, c.variables, c.values), c.expected) << c.name;
}

TEST(Engine, IdentifiersAndTimeStamps) {
  const std::string a = new_uuid(), b = new_uuid();
  EXPECT_NE(a, b);
  // The fixed 4 marks a random UUID and the class [89ab] holds its variant bits; letters must be
  // small.
  EXPECT_TRUE(RE2::FullMatch(a, "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")) << a;
  const std::string t = now_rfc3339();
  // The fraction may be missing or have 3, 6 or 9 digits, and UTC is written as +00:00, not Z.
  EXPECT_TRUE(RE2::FullMatch(t, R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.(\d{3}|\d{6}|\d{9}))?\+00:00)")) << t;
}

TEST(Engine, Commands) {
  testing_support::Commands commands;
  // Each variable arrives as an array read by position: id, name, type, default, description,
  // line, start column, end column, end line, min, max. The answer writes the same values as named
  // fields.
  const std::string model = commands.call(
      "create_model_cmd",
      R"({"source":"G0 X10\nM30","variables":[["v","d","Numeric","10",null,0,4,6,null,null,null]],"name":"Axe"})");
  // The raw strings need the "re" delimiter because the pattern itself contains a parenthesis
  // followed by a quote, which would end a plain raw string.
  const RE2 made(
      R"re(json \{"id":"[0-9a-f-]{36}","name":"Axe","description":null,"source":"G0 X10\\nM30","variables":\[)re"
      R"re(\{"id":"v","name":"d","var_type":"Numeric","default_value":"10","description":null,"line":0,)re"
      R"re("col_start":4,"col_end":6,"end_line":null,"min":null,"max":null\}\],"created_at":"([^"]+)",)re"
      R"re("updated_at":"([^"]+)"\})re");
  std::string created, updated;
  ASSERT_TRUE(RE2::FullMatch(model, made, &created, &updated)) << model;
  // A new model carries the same time stamp in both fields.
  EXPECT_EQ(created, updated);

  // Cuts off the five characters of "json " so that the model from the first answer becomes part
  // of the next payload.
  const std::string variant =
      commands.call("generate_variant_cmd", R"({"model":)" + model.substr(5) + R"(,"values":{"d":"25"},"name":"V25"})");
  const RE2 generated(
      R"re(json \{"id":"[0-9a-f-]{36}","name":"V25","model_id":"[0-9a-f-]{36}","values":\{"d":"25"\},)re"
      R"re("generated_code":"G0 X25\\nM30","manually_modified":false,"created_at":"[^"]+"\})re");
  EXPECT_TRUE(RE2::FullMatch(variant, generated)) << variant;
  EXPECT_EQ(commands.call("validate_model_cmd", R"({"model":)" + model.substr(5) + "}"), "json []");
}

TEST(Engine, Retrofit) {
  Family family;
  family.model.source = "G0 X10 Z2";
  family.model.updated_at = "old";
  family.model.variables = {placed("x", 0, 4, 6, "10"), placed("z", 0, 8, 9, "2")};
  // The variants differ in what a retrofit has to cope with: A has a value for every variable, B
  // has none, text that no template produced and another model id, and C keeps an x of its own.
  family.variants = {
      Variant{"id-a", "A", "m", {{"x", "11"}, {"z", "3"}}, "G0 X11 Z3", true, "t"},
      Variant{"id-b", "B", "other", {}, "hand made", true, "t"},
      Variant{"id-c", "C", "m", {{"x", "13"}}, "G0 X13 Z2", true, "t"},
  };
  Family untouched = family;
  // With no variant named, just the default and the update time of the model change; the variants
  // stay equal to the originals.
  retrofit_family(untouched, "x", "20", {});
  EXPECT_EQ(untouched.model.variables[0].default_value, "20");
  EXPECT_NE(untouched.model.updated_at, "old");
  EXPECT_EQ(untouched.variants, family.variants);

  testing_support::Commands commands;
  // A variant can be chosen by name, as "A", or by id, as "id-b". "Z" matches neither and is
  // ignored without an error.
  const std::string answer =
      commands.call("retrofit_family_cmd", R"({"family":)" + json::to_json(family) +
                                               R"(,"varName":"x","newDefault":"20","applyTo":["A","id-b","Z"]})");
  ASSERT_TRUE(answer.starts_with("json ")) << answer;
  auto changed = read_record(Json::parse(answer.substr(5)), std::type_identity<Family>{});
  // The fields below are read through the result, so a failed conversion must stop the test here.
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->model.variables[0].default_value, "20");
  EXPECT_EQ(changed->model.variables[1].default_value, "2");
  // x goes from 11 to 20 while z keeps its own 3, and the code is generated again from the model
  // source. The manual flag is cleared because the text now comes from the template.
  EXPECT_EQ(changed->variants[0], (Variant{"id-a", "A", "m", {{"x", "20"}, {"z", "3"}}, "G0 X20 Z3", false, "t"}));
  // B had no values, so x is stored as 20 and z falls back to the model default 2, giving "G0 X20
  // Z2" in place of the handwritten text. The other model id neither blocks the update nor
  // changes.
  EXPECT_EQ(changed->variants[1], (Variant{"id-b", "B", "other", {{"x", "20"}}, "G0 X20 Z2", false, "t"}));
  // C was not named, so it keeps 13, its old code and its manual flag even though the default is
  // now 20.
  EXPECT_EQ(changed->variants[2], family.variants[2]);
}

}  // namespace
}  // namespace tornivex::skeleton
