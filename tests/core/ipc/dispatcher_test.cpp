/*
 * Checks how a command name and its payload become an Answer, through the two entries of
 * Dispatcher. call returns the Answer to its caller, while dispatch says by its result whether the
 * name is handled and gives the Answer to a callback, possibly on another thread. Payloads come as
 * a parsed value, as text still to be read, or marked as bytes, and most tests compare the
 * rendered Answer as one string. The last test builds its own dispatcher over a disk that blocks
 * one read, to show that other calls still get through.
 */
#include "ipc/dispatcher.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "dossier_temporaire.h"
#include "fichiers/disque.h"
#include "journal/journal.h"

namespace tornivex::ipc {
namespace {

class DispatcherTest : public testing::Test {
 protected:
  // The journal is reached through a free function and not through the context, so it is closed
  // before each test to give journal_ecrire and journal_chemin the same starting point.
  void SetUp() override { journal::fermer_journal(); }
  // The payload is parsed here, before the dispatcher sees it, so malformed JSON cannot be tested
  // through this helper; such a test has to fill Payload::text itself.
  Answer call(std::string_view name, std::string_view payload) {
    return dispatcher_.call(name, Payload{Json::parse(payload)});
  }
  // Declared before dispatcher_, whose context holds its address: members are destroyed in reverse
  // order, so the dispatcher goes first.
  lancement::FichiersLancement lancement_;
  Dispatcher dispatcher_{Context{AppHandle{}, &lancement_}};
};

// The kind's numeric value indexes the table, so the three prefixes must stay in the order of the
// enum. A Json answer with body null reads "json null", and a Failure starts with "error ".
std::string show(const Answer& a) {
  static constexpr const char* kinds[] = {"json ", "bytes ", "error "};
  return kinds[static_cast<int>(a.kind)] + a.body;
}

TEST_F(DispatcherTest, TableHoldsEveryCommandOnce) {
  const auto table = command_table();
  // Adding or removing a command means changing this count.
  EXPECT_EQ(table.commands().size(), 53u);
  // Comparing addresses catches duplicates: if two entries shared a name, find could return only
  // one of them and the check would fail for the other. The table is kept in a local so that both
  // pointers refer to the same object.
  for (const auto& c : table.commands()) EXPECT_EQ(table.find(c.name), &c) << c.name;
}

TEST_F(DispatcherTest, ArgumentErrors) {
  // Numbers are judged by their written form before their range: 10.0 and 1e3 are refused as
  // floating point although they are whole, while 4294967296, one past the largest u32, is an
  // integer out of range. Keys must match exactly, so old_path does not stand in for oldPath.
  struct Case {
    const char* command;
    const char* payload;
    // Holds the prefix added by show, so each row checks the kind as well as the wording. The last
    // three rows expect success: whatever the payload puts under app, etat or an array is ignored
    // by those commands.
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
      {"renumber_lines", R"({"source":"","start":10.5,"step":1})",
       "error invalid args `start` for command `renumber_lines`: invalid type: floating point `10.5`, expected u32"},
      {"renumber_lines", R"({"source":"","start":true,"step":1})",
       "error invalid args `start` for command `renumber_lines`: invalid type: boolean `true`, expected u32"},
      {"renumber_lines", R"({"source":"","start":1,"step":null})",
       "error invalid args `step` for command `renumber_lines`: invalid type: null, expected u32"},
      {"search_text_in_family_cmd",
       R"({"folder":"/f","modelSubfolder":"m","relativeFile":"a.nc","searchText":"X","line":1,"colStart":5.0,"colEnd":6})",
       "error invalid args `colStart` for command `search_text_in_family_cmd`: invalid type: floating point `5.0`, "
       "expected usize"},
      {"search_text_in_family_cmd",
       R"({"folder":"/f","modelSubfolder":"m","relativeFile":"a.nc","searchText":"X","line":1,"col_start":5,"colEnd":6})",
       "error invalid args `colStart` for command `search_text_in_family_cmd`: command search_text_in_family_cmd "
       "missing required key colStart"},
      {"manuels_chercher", R"({"question":"G71","extension":"pdf","k":-1})",
       "error invalid args `k` for command `manuels_chercher`: invalid value: integer `-1`, expected usize"},
      {"validate", R"(["G0 X0"])",
       "error invalid args `source` for command `validate`: command validate missing required key source"},
      {"validate", R"({"source":"G0","dialect":7})",
       "error invalid args `dialect` for command `validate`: invalid type: integer `7`, expected a string"},
      {"journal_ecrire", R"({"niveau":null,"message":"m"})",
       "error invalid args `niveau` for command `journal_ecrire`: invalid type: null, expected a string"},
      {"journal_ecrire", R"({"niveau":"info"})",
       "error invalid args `message` for command `journal_ecrire`: command journal_ecrire missing required key message"},
      {"nettoyer_backups", R"({"garder":"tab-1"})",
       "error invalid args `garder` for command `nettoyer_backups`: invalid type: string \"tab-1\", expected a sequence"},
      {"nettoyer_backups", R"({"garder":["tab-1",2]})",
       "error invalid args `garder` for command `nettoyer_backups`: invalid type: integer `2`, expected a string"},
      {"generate_variant_cmd", R"({"model":["m","n",null,"",[],"",""],"values":{"a":1},"name":"v"})",
       "error invalid args `values` for command `generate_variant_cmd`: invalid type: integer `1`, expected a string"},
      {"generate_variant_cmd", R"({"model":["m","n",null,"",[],"",""],"values":[],"name":"v"})",
       "error invalid args `values` for command `generate_variant_cmd`: invalid type: sequence, expected a map"},
      {"fichiers_au_lancement", R"([1,2])", "json []"},
      {"fichiers_au_lancement", R"({"app":1,"etat":2})", "json []"},
      {"journal_ecrire", R"({"niveau":"info","message":"m","app":{},"etat":[]})", "json null"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(call(c.command, c.payload)), c.expected) << c.command << " " << c.payload;
}

// Payloads that decode: the body runs (its own answer is its body's business).
// The fixture has no data folder, so no body here touches the user's files.
TEST_F(DispatcherTest, ArgumentsAccepted) {
  // The numeric rows sit on the upper limits, 4294967295 for u32 and 18446744073709551615 for u64.
  // An optional dialect may be null or left out, and an array is accepted where the command reads
  // no key.
  struct Case {
    const char* command;
    const char* payload;
  } cases[] = {
      {"renumber_lines", R"({"source":"","start":0,"step":4294967295})"},
      {"search_text_in_family_cmd",
       R"({"folder":"/f","modelSubfolder":"m","relativeFile":"a.nc","searchText":"X","line":1,"colStart":5,"colEnd":6})"},
      {"validate", R"({"source":"G0","dialect":null})"},
      {"validate", R"({"source":"G0"})"},
      {"ollama", R"({"chemin":"/hors-api","delaiMs":18446744073709551615})"},  // refused before any exchange
      {"manuels_etat", "[]"},
      {"journal_chemin", "[]"},
      {"list_backups", "[]"},
      {"clear_backups", R"({"app":"x","etat":"y"})"},
      {"nettoyer_backups", R"({"garder":[]})"},
  };
  for (const auto& c : cases) {
    const std::string answer = show(call(c.command, c.payload));
    // Only the argument error is excluded, because a body that ran may still answer with a failure
    // of its own, as the refused ollama path does.
    EXPECT_FALSE(answer.starts_with("error invalid args")) << c.command << " " << c.payload << ": " << answer;
  }
}

// The request lacks chemin, yet dispatch still returns true: its result speaks of the name alone,
// and the argument error arrives later through the callback.
TEST_F(DispatcherTest, AsynchronousCommandAnswersArgumentErrorsFromItsTask) {
  std::promise<std::pair<Answer, std::thread::id>> answered;
  const bool handled = dispatcher_.dispatch("ollama", Payload{Json::parse(R"({"corps":"x","delaiMs":1000})")},
                                            [&answered](Answer a) {
                                              // The thread id is taken inside the callback, since
                                              // the point is where the answer is delivered and not
                                              // where dispatch was called.
                                              answered.set_value({std::move(a), std::this_thread::get_id()});
                                            });
  EXPECT_TRUE(handled);
  // Blocks until the callback has set the promise, which it holds by reference and which lives on
  // this stack frame.
  auto [answer, thread] = answered.get_future().get();
  EXPECT_NE(thread, std::this_thread::get_id());
  EXPECT_EQ(show(answer), "error invalid args `chemin` for command `ollama`: command ollama missing required key chemin");
}

// The bridge hands the request's text over; it is read where the command runs.
TEST_F(DispatcherTest, PayloadTextIsReadWhereTheCommandRuns) {
  // journal_chemin takes no argument and accepts "[]", but broken text is refused for it too.
  // These errors name no key, because reading fails before any key is looked up.
  struct Case {
    const char* command;
    const char* text;
    const char* expected;
  } cases[] = {
      {"detect_dialect", R"({"source":"N10 G0 X0"})", "json \"siemens840d\""},
      {"compute_toolpath", "{", "error invalid args for command `compute_toolpath`: the body is not JSON"},
      {"journal_chemin", "[1,", "error invalid args for command `journal_chemin`: the body is not JSON"},
  };
  for (const auto& c : cases) {
    Payload payload;
    payload.text = c.text;
    EXPECT_EQ(show(dispatcher_.call(c.command, std::move(payload))), c.expected) << c.command;
  }
}

// One capital letter is enough to make the name unknown. Here dispatch returns false and leaves
// the callback alone, whereas call answers an unknown name with a "not found" failure, so a user
// of dispatch must handle the false result.
TEST_F(DispatcherTest, UnknownNameIsNotHandledAndGetsNoAnswer) {
  bool responded = false;
  EXPECT_FALSE(dispatcher_.dispatch("journal_Ecrire", Payload{}, [&](Answer) { responded = true; }));
  EXPECT_FALSE(responded);
}

TEST_F(DispatcherTest, BytesPayloadIsRefusedForValueKeys) {
  // The second member marks the payload as bytes, which gives a different message from a key that
  // is merely missing.
  Answer a = dispatcher_.call("read_file", Payload{Json(), true});
  EXPECT_EQ(show(a),
            "error invalid args `path` for command `read_file`: command read_file expected a value for key path but "
            "the IPC call used a bytes payload");
  // Parameters supplied by the shell read nothing from the payload.
  EXPECT_EQ(show(dispatcher_.call("fichiers_au_lancement", Payload{Json(), true})), "json []");
}

TEST_F(DispatcherTest, LaunchFilesAreHandedOutOnce) {
  // The list is filled after the dispatcher was built and is still seen, since the context points
  // to this object. The same path twice comes back twice, so duplicates are kept; the first call
  // empties the list.
  lancement_.remplacer({"/a.nc", "/a.nc"});
  EXPECT_EQ(show(call("fichiers_au_lancement", "{}")), R"(json ["/a.nc","/a.nc"])");
  EXPECT_EQ(show(call("fichiers_au_lancement", "{}")), "json []");
}

// The real disk, except that reading `retenu` waits until it is let go.
class DisqueRetenu : public fichiers::DisqueSysteme {
 public:
  std::string retenu;
  std::promise<void> entre;
  std::shared_future<void> lache;
  DisqueRetenu(std::string r, std::shared_future<void> l) : retenu(std::move(r)), lache(std::move(l)) {}
  std::error_code lire(const std::string& chemin, std::string& octets, std::size_t limite) override {
    // entre is set before the wait, so the test can tell that the read has begun. A promise can be
    // set only once, so the held path must be read a single time; other paths go straight to the
    // real disk.
    if (chemin == retenu) {
      entre.set_value();
      lache.wait();
    }
    return DisqueSysteme::lire(chemin, octets, limite);
  }
};

// Bounded, so a call queued wrongly fails the test instead of hanging it.
Answer answered(std::future<Answer>& answer) {
  // A timeout becomes a failure with its own text, so the caller's comparison fails and shows why,
  // where get alone would block.
  if (answer.wait_for(std::chrono::seconds(30)) != std::future_status::ready) return Answer::failure("never answered");
  return answer.get();
}

TEST(DispatcherLanes, LightCallsAreAnsweredWhileAHeavyOneHoldsItsLane) {
  test::DossierTemporaire dossier;
  const std::string programme = (dossier.chemin() / "lourd.nc").string();
  test::ecrire_fichier(programme, "G0 X1\n");
  std::promise<void> lacher;
  DisqueRetenu disque(programme, lacher.get_future().share());
  lancement::FichiersLancement lancement;
  // Built after the disk and the launch list it points to, so it is destroyed before them.
  Dispatcher dispatcher{Context{AppHandle{}, &lancement, &disque}};
  // Whatever fails below, the held read is let go before the dispatcher joins it.
  std::once_flag lache;
  // Both the normal path and the guard below let the read go, and setting a promise twice throws,
  // hence the once flag.
  auto lacher_une_fois = [&] { std::call_once(lache, [&] { lacher.set_value(); }); };
  // A shared_ptr given a deleter runs it even for a null pointer, so this acts as a scope guard.
  // It is declared after the dispatcher and therefore fires before the dispatcher's destructor,
  // including when an ASSERT returns early.
  std::shared_ptr<void> garde(nullptr, [&](void*) { lacher_une_fois(); });

  std::promise<Answer> lourde;
  auto lourde_repond = lourde.get_future();
  ASSERT_TRUE(dispatcher.dispatch("read_file", Payload{Json{{"path", programme}}},
                                  [&](Answer a) { lourde.set_value(std::move(a)); }));
  // Without this wait the light calls could be answered before the heavy one had started, and the
  // test would prove nothing.
  ASSERT_EQ(disque.entre.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);

  struct Case {
    const char* command;
    const char* payload;
    // Matched as a prefix: "json " alone accepts any body of that kind.
    const char* expected;
  } cases[] = {
      {"get_doc", R"({"code":"G71"})", "json "},  // on the calling thread
      {"detect_dialect", R"({"source":"N10 G0 X0"})", "json \"siemens840d\""},
      {"remove_line_numbers", R"({"source":"N10 G0 X0\n"})", "json "},  // computed
      {"check_file", R"({"path":"/"})", "json "},                       // another read beside the held one
  };
  for (const auto& c : cases) {
    // Shared with the callback, so an answer that comes after the bounded wait has given up still
    // finds its promise alive.
    auto legere = std::make_shared<std::promise<Answer>>();
    auto repond = legere->get_future();
    ASSERT_TRUE(dispatcher.dispatch(c.command, Payload{Json::parse(c.payload)},
                                    [legere](Answer a) { legere->set_value(std::move(a)); }));
    const std::string answer = show(answered(repond));
    EXPECT_TRUE(answer.starts_with(c.expected)) << c.command << ": " << answer.substr(0, 200);
  }
  // The heavy call is still held, then answers once let go.
  EXPECT_EQ(lourde_repond.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  lacher_une_fois();
  // The body is JSON text, so the file's line feed appears as a backslash and an n inside quotes.
  EXPECT_EQ(show(answered(lourde_repond)), "json \"G0 X1\\n\"");
}

}  // namespace
}  // namespace tornivex::ipc
