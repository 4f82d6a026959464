/*
 * Pins the JSON form of the skeleton records as exact text, in both directions. The first test
 * writes records built in memory; the next three parse a text, read it into a record and write it
 * back, so one table row checks reading, defaults and writing together. A failed read turns into a
 * string that starts with "error", and the tables use the same prefix to mark rows that must fail.
 * The last test sends arguments through the command layer, where the reader's message gains the
 * argument and command names.
 */
#include "skeleton/records.h"

#include <gtest/gtest.h>

#include <cmath>

#include "skeleton/calls.h"

namespace tornivex::skeleton {
namespace {

// The record read from `input` and written back, or the reader's message.
template <class T>
std::string round_trip(std::string_view input) {
  // The tag carries just the type, so the target is stated without building a T first. Parsing
  // comes before that: "error …" stands for what the record reader rejects, not for malformed
  // JSON.
  auto read = read_record(Json::parse(input), std::type_identity<T>{});
  return read ? json::to_json(*read) : "error " + read.error();
}

// The full written form: keys in member order, absent optionals as null and a whole `max` as
// 100.0. The reading tests expect this text whatever shape the input had, so a change of key order
// or number format breaks them too.
constexpr const char* kVariable =
    R"({"id":"v1","name":"d","var_type":"Numeric","default_value":"12.5","description":null,"line":3,)"
    R"("col_start":5,"col_end":9,"end_line":null,"min":null,"max":100.0})";

TEST(Records, CompactWriting) {
  // Positional initialisation: the values follow the member order id, name, var_type,
  // default_value, description, line, col_start, col_end, end_line, min, max, so a new or moved
  // member shifts them. The empty braces for var_type must come out as "Numeric".
  ModelVariable v{"v1", "d", {}, "12.5", std::nullopt, 3, 5, 9, std::nullopt, std::nullopt, 100.0};
  EXPECT_EQ(json::to_json(v), kVariable);
  // `values` is filled with d before c but expected as c before d, in key order. The source checks
  // that newline, tab and quotes are escaped while è and Ø stay as plain UTF-8.
  Family f{"f",
           "Axe",
           Model{"m", "Modèle", std::nullopt, "G0 X1\n\t\"Ø\"", {v}, "t0", "t1"},
           {Variant{"a", "A", "m", {{"d", "11"}, {"c", "x"}}, std::nullopt, true, "t2"}}};
  // The family holds its own copy of v, so these edits leave v alone. A Selection carries its
  // choices and is written as an object around the list, where Numeric is a bare string.
  f.model.variables[0].var_type = {VariableType::Kind::Selection, {"A", "B"}};
  // JSON has no NaN, so a min set to NaN must be written as null, the same text as a min that is
  // not set.
  f.model.variables[0].min = std::nan("");
  EXPECT_EQ(json::to_json(f),
            R"({"id":"f","name":"Axe","model":{"id":"m","name":"Modèle","description":null,)"
            R"("source":"G0 X1\n\t\"Ø\"","variables":[{"id":"v1","name":"d","var_type":{"Selection":["A","B"]},)"
            R"("default_value":"12.5","description":null,"line":3,"col_start":5,"col_end":9,"end_line":null,)"
            R"("min":null,"max":100.0}],"created_at":"t0","updated_at":"t1"},"variants":[{"id":"a","name":"A",)"
            R"("model_id":"m","values":{"c":"x","d":"11"},"generated_code":null,"manually_modified":true,)"
            R"("created_at":"t2"}]})");
}

TEST(Records, VariableReading) {
  // A string, so that `substr(1)` can drop the opening brace and the "unknown keys" row can put
  // its own keys in front of "id".
  const std::string written = kVariable;
  // An `expected` that starts with "error" is compared as it stands; other rows give the record as
  // it must be written back. In the array form position replaces the key, so absent optionals
  // still need a null: without the last value the count is 10 instead of 11. `line` refuses
  // floating point, even a whole value: 3e0 is reported as `3.0`. `min` and `max` do accept
  // integers, so 5 is written back as 5.0.
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  } cases[] = {
      {"object", written, written},
      {"optional fields absent",
       R"({"id":"v1","name":"d","var_type":"Numeric","default_value":"12.5","line":3,"col_start":5,"col_end":9,)"
       R"("max":100})",
       written},
      {"unknown keys skipped", R"({"zz":[1,{"a":null}],"Name":"X",)" + written.substr(1), written},
      {"array form", R"(["v1","d","Numeric","12.5",null,3,5,9,null,null,100])", written},
      {"array too short", R"(["v1","d","Numeric","12.5",null,3,5,9,null,null])",
       "error invalid length 10, expected struct ModelVariable with 11 elements"},
      {"array too long", R"(["v1","d","Numeric","12.5",null,3,5,9,null,null,100,1])",
       "error invalid length 12, expected fewer elements in array"},
      {"missing field", R"({"id":"v1","name":"d","var_type":"Numeric","line":3,"col_start":5,"col_end":9})",
       "error missing field `default_value`"},
      {"line with a fraction", R"(["v1","d","Numeric","",null,3.0,5,9,null,null,null])",
       "error invalid type: floating point `3.0`, expected u64"},
      {"line with an exponent", R"(["v1","d","Numeric","",null,3e0,5,9,null,null,null])",
       "error invalid type: floating point `3.0`, expected u64"},
      {"negative line", R"(["v1","d","Numeric","",null,-1,5,9,null,null,null])",
       "error invalid value: integer `-1`, expected u64"},
      {"name not a string", R"(["v1",5,"Numeric","",null,3,5,9,null,null,null])",
       "error invalid type: integer `5`, expected a string"},
      {"whole min", R"(["v1","d","Numeric","",null,0,0,1,null,5,null])",
       R"({"id":"v1","name":"d","var_type":"Numeric","default_value":"","description":null,"line":0,)"
       R"("col_start":0,"col_end":1,"end_line":null,"min":5.0,"max":null})"},
      {"min not a number", R"(["v1","d","Numeric","",null,0,0,1,null,"5",null])",
       "error invalid type: string \"5\", expected f64"},
      {"not a record", R"("v1")", "error invalid type: string \"v1\", expected struct ModelVariable"},
  };
  // Records are read here as elements of a list, so the input and the expected text both get
  // brackets. Error texts get none, because the message carries neither brackets nor an index.
  for (const auto& c : cases)
    EXPECT_EQ(round_trip<std::vector<ModelVariable>>("[" + c.input + "]"),
              c.expected.starts_with("error") ? c.expected : "[" + c.expected + "]")
        << c.name;
}

// A kind without data may come as a bare string or as a one-key object holding null, and is
// written as the bare string. Selection needs its list, so its bare name fails. The object must
// have exactly one key: two keys and none give the same message.
TEST(Records, VariableKinds) {
  struct Case {
    const char* input;
    const char* expected;
  } cases[] = {
      {R"("Numeric")", R"("Numeric")"},
      {R"("Text")", R"("Text")"},
      {R"("Block")", R"("Block")"},
      {R"({"Text":null})", R"("Text")"},
      {R"({"Selection":[]})", R"({"Selection":[]})"},
      {R"({"Selection":["Ø8","Ø12"]})", R"({"Selection":["Ø8","Ø12"]})"},
      {R"("Selection")", "error invalid type: unit variant, expected newtype variant"},
      {R"("numeric")", "error unknown variant `numeric`, expected one of `Numeric`, `Text`, `Selection`, `Block`"},
      {R"({"Color":null})", "error unknown variant `Color`, expected one of `Numeric`, `Text`, `Selection`, `Block`"},
      {R"({"Text":1})", "error invalid type: integer `1`, expected unit variant"},
      {R"({"Text":null,"Block":null})", "error invalid value: map, expected map with a single key"},
      {R"({})", "error invalid value: map, expected map with a single key"},
      {R"({"Selection":[1]})", "error invalid type: integer `1`, expected a string"},
      {R"(3)", "error invalid type: integer `3`, expected string or map"},
  };
  for (const auto& c : cases) {
    // The kind under test fills the third position of an otherwise fixed array-form record.
    const std::string input = R"([["v","d",)" + std::string(c.input) + R"(,"",null,0,0,0,null,null,null]])";
    const std::string got = round_trip<std::vector<ModelVariable>>(input);
    if (std::string_view(c.expected).starts_with("error")) {
      EXPECT_EQ(got, c.expected) << c.input;
    } else {
      // Just the var_type part is searched for, since the other members are the same in each row.
      // The key in front and the comma behind make the match cover the whole value; the comma is
      // there because default_value follows.
      EXPECT_NE(got.find(std::string("\"var_type\":") + c.expected + ","), std::string::npos) << c.input << " " << got;
    }
  }
}

// Already in written form, with null for the description, so it serves both as input and as
// expected text.
constexpr const char* kModel =
    R"({"id":"m","name":"Axe","description":null,"source":"G0 X10","variables":[],"created_at":"","updated_at":""})";

TEST(Records, FamilyReading) {
  const std::string model = kModel;
  const std::string variant =
      R"({"id":"a","name":"A","model_id":"m","values":{"d":"11"},"generated_code":"G0","manually_modified":false,)"
      R"("created_at":"t"})";
  // Joined in member order from parts in written form, so reading and rewriting it must give the
  // same bytes.
  const std::string family = R"({"id":"f","name":"F","model":)" + model + R"(,"variants":[)" + variant + "]}";
  // A nested record may be an object or an array whatever the form around it. Leaving out
  // description or generated_code gives null, while leaving out values is an error, even though an
  // empty map is accepted. The length messages count the elements present: id, name and model
  // alone give 3 against the 4 of Family.
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  } cases[] = {
      {"object", family, family},
      {"array form", R"(["f","F",)" + model + ",[" + variant + "]]", family},
      {"nested forms chosen independently",
       R"({"id":"f","name":"F","model":["m","Axe",null,"G0 X10",[],"",""],"variants":[["a","A","m",{"d":"11"},)"
       R"("G0",false,"t"]]})",
       family},
      {"model without description",
       R"({"id":"f","name":"F","model":{"id":"m","name":"Axe","source":"G0 X10","variables":[],"created_at":"",)"
       R"("updated_at":""},"variants":[]})",
       R"({"id":"f","name":"F","model":)" + model + R"(,"variants":[]})"},
      {"variant without generated code",
       R"({"id":"f","name":"F","model":)" + model +
           R"(,"variants":[{"id":"a","name":"A","model_id":"m","values":{},"manually_modified":true,)"
           R"("created_at":""}]})",
       R"({"id":"f","name":"F","model":)" + model +
           R"(,"variants":[{"id":"a","name":"A","model_id":"m","values":{},"generated_code":null,)"
           R"("manually_modified":true,"created_at":""}]})"},
      {"variant without values",
       R"({"id":"f","name":"F","model":)" + model +
           R"(,"variants":[{"id":"a","name":"A","model_id":"m","manually_modified":true,"created_at":""}]})",
       "error missing field `values`"},
      {"value not a text",
       R"({"id":"f","name":"F","model":)" + model +
           R"(,"variants":[{"id":"a","name":"A","model_id":"m","values":{"d":12},"manually_modified":true,)"
           R"("created_at":""}]})",
       "error invalid type: integer `12`, expected a string"},
      {"flag not a boolean",
       R"({"id":"f","name":"F","model":)" + model +
           R"(,"variants":[{"id":"a","name":"A","model_id":"m","values":{},"manually_modified":1,"created_at":""}]})",
       "error invalid type: integer `1`, expected a boolean"},
      {"three elements", R"(["f","F",)" + model + "]",
       "error invalid length 3, expected struct Family with 4 elements"},
      {"five elements", R"(["f","F",)" + model + ",[],1]", "error invalid length 5, expected fewer elements in array"},
      {"model of the wrong kind", R"(["f","F",7,[]])", "error invalid type: integer `7`, expected struct Model"},
      {"model array too short", R"(["f","F",["m"],[]])",
       "error invalid length 1, expected struct Model with 7 elements"},
      {"variant array too short", R"(["f","F",)" + model + R"(,[["a"]]])",
       "error invalid length 1, expected struct Variant with 7 elements"},
      {"not a record", "null", "error invalid type: null, expected struct Family"},
  };
  // No list wrapper here, so success and error rows compare directly.
  for (const auto& c : cases) EXPECT_EQ(round_trip<Family>(c.input), c.expected) << c.name;
}

TEST(Records, ArgumentsThroughTheDispatcher) {
  // Answers start with "error " or "json ", so the start of the text tells failure from success.
  testing_support::Commands commands;
  // The family array stops after the model, so the argument is refused for its length and the
  // answer says nothing about the path.
  EXPECT_EQ(commands.call("save_family_cmd", R"({"path":"/nowhere/x","family":["f","F",)" + std::string(kModel) + "]}"),
            "error invalid args `family` for command `save_family_cmd`: invalid length 3, expected struct Family "
            "with 4 elements");
  EXPECT_EQ(commands.call("validate_model_cmd", R"({"model":"x"})"),
            "error invalid args `model` for command `validate_model_cmd`: invalid type: string \"x\", expected "
            "struct Model");
  // An absent argument has a message of its own, unlike the reader's `missing field` for a key
  // inside a record.
  EXPECT_EQ(commands.call("validate_model_cmd", R"({})"),
            "error invalid args `model` for command `validate_model_cmd`: command validate_model_cmd missing "
            "required key model");
  // List and map are not interchangeable even when empty: {} is refused where a sequence is
  // expected, and the next call has [] refused for a map.
  EXPECT_EQ(commands.call("create_model_cmd", R"({"source":"","variables":{},"name":"n"})"),
            "error invalid args `variables` for command `create_model_cmd`: invalid type: map, expected a sequence");
  EXPECT_EQ(commands.call("scan_subfolder_family_cmd", R"({"folder":"/x","modelSubfolder":"M1","variablesByFile":[]})"),
            "error invalid args `variablesByFile` for command `scan_subfolder_family_cmd`: invalid type: sequence, "
            "expected a map");
  // The failure sits deep inside, in a one-element variable in the list of a.nc; the message names
  // the argument but not the file key.
  EXPECT_EQ(commands.call("scan_subfolder_family_cmd",
                          R"({"folder":"/x","modelSubfolder":"M1","variablesByFile":{"a.nc":[["v"]]}})"),
            "error invalid args `variablesByFile` for command `scan_subfolder_family_cmd`: invalid length 1, "
            "expected struct ModelVariable with 11 elements");
  // A key given twice in an argument: the parser keeps the later one.
  EXPECT_EQ(commands.call("validate_model_cmd",
                          R"({"model":{"id":"m","name":"A","name":"B","source":"","variables":[],"created_at":"",)"
                          R"("updated_at":""}})"),
            R"(json ["Le modèle doit avoir au moins une variable"])");
}

}  // namespace
}  // namespace tornivex::skeleton
