#include "ipc/dispatcher.h"

#include <gtest/gtest.h>

#include "ipc/worker_pool.h"

namespace tornivex::ipc {
namespace {

class DispatcherTest : public testing::Test {
 protected:
  Answer call(std::string_view name, std::string_view payload) {
    return dispatcher_.call(name, Payload{Json::parse(payload)});
  }
  lancement::FichiersLancement lancement_;
  WorkerPool pool_{2};
  Dispatcher dispatcher_{Context{AppHandle{}, &lancement_}, pool_};
};

std::string show(const Answer& a) {
  static constexpr const char* kinds[] = {"json ", "bytes ", "error "};
  return kinds[static_cast<int>(a.kind)] + a.body;
}

TEST_F(DispatcherTest, TableHoldsEveryCommandOnce) {
  const auto table = command_table();
  EXPECT_EQ(table.commands().size(), 43u);
  for (const auto& c : table.commands()) EXPECT_EQ(table.find(c.name), &c) << c.name;
}

TEST_F(DispatcherTest, ArgumentErrors) {
  struct Case {
    const char* command;
    const char* payload;
    const char* expected;
  } cases[] = {
      {"Read_File", "{}", "error Command Read_File not found"},
      {"", "{}", "error Command  not found"},
      {"read_file", "{}",
       "error invalid args `path` for command `read_file`: command read_file missing required key path"},
      {"read_file", "[\"/x\"]",
       "error invalid args `path` for command `read_file`: command read_file missing required key path"},
      {"renumber_lines", R"({"source":"","start":10.0,"step":1})",
       "error invalid args `start` for command `renumber_lines`: invalid type: floating point `10.0`, expected u32"},
      {"renumber_lines", R"({"source":"","start":1e3,"step":1})",
       "error invalid args `start` for command `renumber_lines`: invalid type: floating point `1000.0`, expected u32"},
      {"renumber_lines", R"({"source":"","start":"10","step":1})",
       "error invalid args `start` for command `renumber_lines`: invalid type: string \"10\", expected u32"},
      {"renumber_lines", R"({"source":"","start":-1,"step":1})",
       "error invalid args `start` for command `renumber_lines`: invalid value: integer `-1`, expected u32"},
      {"renumber_lines", R"({"source":"","start":4294967296,"step":1})",
       "error invalid args `start` for command `renumber_lines`: invalid value: integer `4294967296`, expected u32"},
      {"rename_file", R"({"old_path":"a","newPath":"b"})",
       "error invalid args `oldPath` for command `rename_file`: command rename_file missing required key oldPath"},
      {"get_doc", "{}", "error invalid args `code` for command `get_doc`: command get_doc missing required key code"},
      {"ollama", R"({"chemin":"/api/tags","delaiMs":-5})",
       "error invalid args `delaiMs` for command `ollama`: invalid value: integer `-5`, expected u64"},
      {"fichiers_au_lancement", R"([1,2])", "json []"},
      {"fichiers_au_lancement", R"({"app":1,"etat":2})", "json []"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(call(c.command, c.payload)), c.expected) << c.command << " " << c.payload;
}

TEST_F(DispatcherTest, BytesPayloadIsRefusedForValueKeys) {
  Answer a = dispatcher_.call("read_file", Payload{Json(), true});
  EXPECT_EQ(show(a),
            "error invalid args `path` for command `read_file`: command read_file expected a value for key path but "
            "the IPC call used a bytes payload");
}

TEST_F(DispatcherTest, LaunchFilesAreHandedOutOnce) {
  lancement_.remplacer({"/a.nc", "/a.nc"});
  EXPECT_EQ(show(call("fichiers_au_lancement", "{}")), R"(json ["/a.nc","/a.nc"])");
  EXPECT_EQ(show(call("fichiers_au_lancement", "{}")), "json []");
}

}  // namespace
}  // namespace tornivex::ipc
