// The scan of a fleet by sub-folders on 50 machines x 500 programs x 300
// lines, beside GNU `diff -r` of the reference machine against each other
// machine on the same files (warm cache), and the same fleet's folders
// without the comparisons, in the compact form the page reads.
//
// The fleet is generated once into $TMPDIR/tornivex-bench-fleet (kept for
// later runs); `--benchmark_filter` picks one side.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ipc/dispatcher.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace tornivex;

constexpr int kMachines = 50;
constexpr int kPrograms = 500;
constexpr int kLines = 300;

std::string machine_name(int m) {
  char name[8];
  std::snprintf(name, sizeof name, "M%02d", m);
  return name;
}

std::string program_name(int p) {
  char name[16];
  std::snprintf(name, sizeof name, "P%03d.nc", p);
  return name;
}

// Program `p` as machine `m` holds it: one machine in five changes a feed
// on two lines of a program, a few machines lack a program or have one more.
std::string program_text(int m, int p) {
  const bool changed = m != 1 && (p * 7 + m) % 5 == 0;
  std::string text = "%\nO" + std::to_string(1000 + p) + " (PIECE " + std::to_string(p) + ")\n";
  for (int i = 2; i < kLines; ++i) {
    char line[96];
    const char* feed = changed && (i == 40 || i == 200) ? "0.25" : "0.2";
    std::snprintf(line, sizeof line, "N%d G1 X%d.%d Z-%d.5 F%s\n", 10 * (i - 1), 20 + i % 17, i % 10, i % 50, feed);
    text += line;
  }
  return text;
}

const std::string& fleet() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    const fs::path root = fs::path(tmp && *tmp ? tmp : "/tmp") / "tornivex-bench-fleet";
    if (fs::exists(root / "complete")) return root.string();
    fs::remove_all(root);
    for (int m = 1; m <= kMachines; ++m) {
      const fs::path dir = root / machine_name(m);
      fs::create_directories(dir);
      for (int p = 0; p < kPrograms; ++p) {
        if (m % 10 == 3 && p == 0) continue;
        std::ofstream(dir / program_name(p)) << program_text(m, p);
      }
      if (m % 10 == 7) std::ofstream(dir / "EXTRA.nc") << program_text(m, 0);
    }
    std::ofstream(root / "complete") << "";
    return root.string();
  }();
  return folder;
}

// One variable per reference program: the X value of its sixth line.
ipc::Json variables_by_file() {
  ipc::Json map = ipc::Json::object();
  for (int p = 0; p < kPrograms; ++p)
    map[program_name(p)] = ipc::Json::parse(R"([["v","x","Numeric","27.7",null,5,7,11,null,null,null]])");
  return map;
}

// Times `command` on `payload` through the dispatcher, with the size of its answer.
void time_command(benchmark::State& state, const char* command, const ipc::Json& payload) {
  lancement::FichiersLancement lancement;
  ipc::Dispatcher dispatcher(ipc::Context{AppHandle{}, &lancement});
  std::size_t bytes = 0;
  for (auto _ : state) {
    ipc::Answer answer = dispatcher.call(command, ipc::Payload{payload});
    if (answer.kind != ipc::Answer::Kind::Json) state.SkipWithError(answer.body.c_str());
    bytes = answer.body.size();
    benchmark::DoNotOptimize(answer);
  }
  state.counters["json_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["files"] = (kMachines - 1) * kPrograms;
}

void BM_ScanSubfolderFamily(benchmark::State& state) {
  time_command(state, "scan_subfolder_family_cmd",
               {{"folder", fleet()}, {"modelSubfolder", "M01"}, {"variablesByFile", variables_by_file()}});
}

void BM_ScanSubfolderTree(benchmark::State& state) {
  time_command(state, "scan_subfolder_tree_cmd", {{"folder", fleet()}, {"modelSubfolder", "M01"}});
}

void BM_DiffRecursive(benchmark::State& state) {
  const std::string reference = fleet() + "/M01";
  for (auto _ : state) {
    for (int m = 2; m <= kMachines; ++m) {
      const std::string machine = fleet() + "/" + machine_name(m);
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
      const char* argv[] = {"diff", "-r", reference.c_str(), machine.c_str(), nullptr};
      pid_t pid;
      if (posix_spawnp(&pid, "diff", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
        state.SkipWithError("diff cannot be started");
        break;
      }
      posix_spawn_file_actions_destroy(&actions);
      int status;
      waitpid(pid, &status, 0);
    }
  }
}

// Warm the page cache once before either side is timed.
const bool warmed = [] {
  for (const auto& e : fs::recursive_directory_iterator(fleet()))
    if (e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), {});
      benchmark::DoNotOptimize(bytes);
    }
  return true;
}();

}  // namespace

BENCHMARK(BM_ScanSubfolderFamily)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ScanSubfolderTree)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DiffRecursive)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_MAIN();
