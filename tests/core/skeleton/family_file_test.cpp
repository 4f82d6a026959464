/*
 * Checks how a family is turned into indented JSON, saved to disk and read back, both by direct
 * calls and through named commands. One sample family, built afresh on each call, feeds the tests:
 * its text is compared literally, written into a temporary folder, then loaded and compared with
 * the value it came from. The failure tests pin the exact error texts and the JSON positions in
 * them, and directory entries are counted to show that a save leaves nothing extra behind.
 */
#include "skeleton/family_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "skeleton/calls.h"
#include "skeleton/temp_tree.h"

namespace tornivex::skeleton {
namespace {

using test::lire_fichier;
using testing_support::TempTree;

// These values reach the awkward parts of the format: Ø is non-ASCII and stays unescaped, the
// source holds a newline and a tab that must be escaped, and absent optional fields become null.
// LoadErrors also depends on the 45 lines this family takes when indented.
Family sample() {
  ModelVariable d{
      "v1",         "d", {VariableType::Kind::Selection, {"A", "B"}}, "A", std::nullopt, 0, 4, 5, std::nullopt,
      std::nullopt, 2.5};
  return Family{"f",
                "Axe",
                Model{"m", "Axe Ø12", std::nullopt, "G0 XA\n\tM30", {d}, "t0", "t1"},
                {Variant{"a", "V1", "m", {{"d", "B"}}, "G0 XB", false, "t2"}}};
}

TEST(FamilyFile, IndentedForm) {
  EXPECT_EQ(family_to_pretty_json(sample()),
            "{\n"
            "  \"id\": \"f\",\n"
            "  \"name\": \"Axe\",\n"
            "  \"model\": {\n"
            "    \"id\": \"m\",\n"
            "    \"name\": \"Axe Ø12\",\n"
            "    \"description\": null,\n"
            "    \"source\": \"G0 XA\\n\\tM30\",\n"
            "    \"variables\": [\n"
            "      {\n"
            "        \"id\": \"v1\",\n"
            "        \"name\": \"d\",\n"
            "        \"var_type\": {\n"
            "          \"Selection\": [\n"
            "            \"A\",\n"
            "            \"B\"\n"
            "          ]\n"
            "        },\n"
            "        \"default_value\": \"A\",\n"
            "        \"description\": null,\n"
            "        \"line\": 0,\n"
            "        \"col_start\": 4,\n"
            "        \"col_end\": 5,\n"
            "        \"end_line\": null,\n"
            "        \"min\": null,\n"
            "        \"max\": 2.5\n"
            "      }\n"
            "    ],\n"
            "    \"created_at\": \"t0\",\n"
            "    \"updated_at\": \"t1\"\n"
            "  },\n"
            "  \"variants\": [\n"
            "    {\n"
            "      \"id\": \"a\",\n"
            "      \"name\": \"V1\",\n"
            "      \"model_id\": \"m\",\n"
            "      \"values\": {\n"
            "        \"d\": \"B\"\n"
            "      },\n"
            "      \"generated_code\": \"G0 XB\",\n"
            "      \"manually_modified\": false,\n"
            "      \"created_at\": \"t2\"\n"
            "    }\n"
            "  ]\n"
            "}");
  Family empty = sample();
  empty.variants.clear();
  empty.model.variables.clear();
  const std::string text = family_to_pretty_json(empty);
  // An empty list is written as [] on its key's line instead of opening an indented block, and the
  // text stops at the closing brace with no final newline.
  EXPECT_NE(text.find("\"variables\": [],"), std::string::npos);
  EXPECT_TRUE(text.ends_with("  \"variants\": []\n}"));
}

TEST(FamilyFile, SavedFamilyLoadsBackEqual) {
  TempTree tree;
  testing_support::Commands commands;
  const std::string path = tree.path("axe.tnxfamily");
  const std::string compact = json::to_json(sample());
  // The payload is joined by hand so that the compact family text goes in unchanged; dump() quotes
  // and escapes the path. An answer is a kind, here json, then a space and the body, so a save
  // with nothing to return gives null.
  EXPECT_EQ(commands.call("save_family_cmd", R"({"path":)" + Json(path).dump() + R"(,"family":)" + compact + "}"),
            "json null");
  // The command received compact JSON, yet the file holds the indented form: the family is written
  // out anew, not copied from the payload.
  EXPECT_EQ(lire_fichier(path), family_to_pretty_json(sample()));
  EXPECT_EQ(commands.call("load_family_cmd", Json{{"path", path}}), "json " + compact);
  auto loaded = load_family(path, fichiers::disque_systeme());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, sample());
  // Saving again replaces the whole content and leaves no temporary file.
  Family other = sample();
  other.variants.clear();
  ASSERT_TRUE(save_family(path, other, fichiers::disque_systeme()));
  EXPECT_EQ(*load_family(path, fichiers::disque_systeme()), other);
  // The count covers the whole top level of the temporary folder, so a leftover under another name
  // would make it 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.path()), {}), 1);
}

TEST(FamilyFile, SaveKeepsLinksAndPermissions) {
  TempTree tree;
  const std::string real = tree.write("real.tnxfamily", "old");
  // A newly created file usually gets 0644 under the common umask 022, so a save that swapped in a
  // new file without carrying the mode over would show at the last check.
  chmod(real.c_str(), 0640);
  const std::string link = tree.path("link.tnxfamily");
  std::filesystem::create_symlink(real, link);
  // Saving must write through the link. Replacing the entry at this path would turn the link into
  // a plain file and leave the old text in the real one.
  ASSERT_TRUE(save_family(link, sample(), fichiers::disque_systeme()));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(lire_fichier(real), family_to_pretty_json(sample()));
  struct stat st;
  stat(real.c_str(), &st);
  // st_mode also carries the file type, so the mask keeps just the nine permission bits.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(FamilyFile, RefusedSaveWritesNothing) {
  TempTree tree;
  // The parent folder does not exist, and the save must fail rather than create it.
  const std::string path = tree.path("missing/x.tnxfamily");
  auto saved = save_family(path, sample(), fichiers::disque_systeme());
  EXPECT_EQ(saved.error(), "Erreur écriture " + path + ": No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(tree.path("missing")));
  // A folder in the way: refused, and no temporary file stays behind.
  const std::string folder = tree.folder("dossier.tnxfamily");
  EXPECT_EQ(save_family(folder, sample(), fichiers::disque_systeme()).error(), "Erreur écriture " + folder + ": Is a directory");
  // The single entry is the folder itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.path()), {}), 1);
}

// Lines count from 1, and columns count bytes from 1 up to where parsing stopped. In the repeated
// field case the second line starts with the key id, whose closing quote is column 4. For the
// extra element, 11 bytes precede the model and four more follow it, so the quote that opens x is
// at 16 plus the model's size in bytes.
TEST(FamilyFile, LoadErrors) {
  TempTree tree;
  const std::string good = family_to_pretty_json(sample());
  const std::string model = json::to_json(sample().model);
  struct Case {
    const char* name;
    std::string bytes;
    std::string expected;  // "" when the family loads
  } cases[] = {
      {"line ends after the brace", good + "\r\n \t\n", ""},
      {"array form", R"(["f","Axe",)" + model + R"(,[]])", ""},
      {"unknown keys", R"({"x":{"y":[1,2]},"id":"f","name":"Axe","model":)" + model + R"(,"variants":[]})", ""},
      {"character after the brace", good + "x", "Erreur JSON {}: trailing characters at line 45 column 2"},
      {"empty file", "", "Erreur JSON {}: EOF while parsing a value at line 1 column 0"},
      {"byte-order mark", "\xEF\xBB\xBF" + good, "Erreur JSON {}: expected value at line 1 column 1"},
      {"not UTF-8", "{\"id\":\"caf\xE9\"}", "Erreur lecture {}: stream did not contain valid UTF-8"},
      {"repeated field", "{\"id\":\"f\",\n\"id\":\"g\",\"name\":\"Axe\",\"model\":" + model + ",\"variants\":[]}",
       "Erreur JSON {}: duplicate field `id` at line 2 column 4"},
      {"repeated unknown key", R"({"x":1,"x":2,"id":"f","name":"Axe","model":)" + model + R"(,"variants":[]})", ""},
      {"repeated value key: the later wins",
       R"({"id":"f","name":"Axe","model":)" + model +
           R"(,"variants":[{"id":"a","name":"V1","model_id":"m","values":{"d":"A","d":"B"},"generated_code":"G0 XB",)"
           R"("manually_modified":false,"created_at":"t2"}]})",
       ""},
      {"extra element", R"(["f","Axe",)" + model + R"(,[],"x"])",
       "Erreur JSON {}: trailing characters at line 1 column " + std::to_string(16 + model.size())},
      {"short array", "[\"f\",\n\"Axe\"]",
       "Erreur JSON {}: invalid length 2, expected struct Family with 4 elements at line 2 column 6"},
      {"missing field", "{\"id\":\"f\",\"name\":\"Axe\",\"model\":" + model + "\n}",
       "Erreur JSON {}: missing field `variants` at line 2 column 1"},
      {"wrong type", "{\"id\":\"f\",\"name\":\n  12}",
       "Erreur JSON {}: invalid type: integer `12`, expected a string at line 2 column 4"},
  };
  for (const auto& c : cases) {
    const std::string path = tree.write("f.tnxfamily", c.bytes);
    auto loaded = load_family(path, fichiers::disque_systeme());
    if (c.expected.empty()) {
      EXPECT_TRUE(loaded) << c.name << ": " << (loaded ? "" : loaded.error());
      continue;
    }
    std::string expected = c.expected;
    // The path is known only after the write, so it fills the {} mark here. A non-empty
    // expectation must hold that mark: without it find returns npos and replace throws.
    expected.replace(expected.find("{}"), 2, path);
    EXPECT_EQ(loaded ? "loaded" : loaded.error(), expected) << c.name;
  }
  // Index 9 is the case with the repeated value key, so a case inserted before it would shift this
  // check. Its text gives d as A and then B, and B must remain.
  auto values = load_family(tree.write("v.tnxfamily", cases[9].bytes), fichiers::disque_systeme());
  ASSERT_TRUE(values);
  EXPECT_EQ(values->variants[0].values.at("d"), "B");
  EXPECT_EQ(load_family(tree.path("none"), fichiers::disque_systeme()).error(),
            "Erreur lecture " + tree.path("none") + ": No such file or directory");
}

}  // namespace
}  // namespace tornivex::skeleton
