// compute_toolpath on 100,000-line Fanuc and Siemens 840D programs of G0 to G3
// moves, with and without the JSON encoding, beside LinuxCNC's rs274
// interpreting the same moves (its output sent to /dev/null).
// The parse, walk and JSON stages are also timed alone, to show where the
// time goes. bench/toolpath_bench.sh runs it and prints the ratios.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "parser/fanuc.h"
#include "parser/siemens_840d.h"
#include "toolpath/fanuc.h"
#include "toolpath/siemens.h"
#include "toolpath/toolpath.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using tornivex::toolpath::compute_toolpath;

constexpr int kLines = 100000;

// One move; x is a diameter, i and k radii, r set for arcs by radius.
struct Move {
  int g;
  double x, z;
  double r = 0;
  double i = 0, k = 0;
};

// A deterministic walk of rapids, lines and arcs (by radius and by centre)
// that stays inside a lathe part's envelope and that rs274 accepts.
std::vector<Move> moves(int count) {
  std::vector<Move> out;
  out.reserve(count);
  std::uint64_t seed = 88172645463325252ull;
  auto uniform = [&](double lo, double hi) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return lo + (hi - lo) * static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  double x = 50, z = 0;  // x as a radius
  for (int n = 0; n < count; ++n) {
    Move m{};
    switch (n % 5) {
      case 0:
      case 1:
        m.g = n % 5;
        x = uniform(10, 40);
        z = uniform(-80, 2);
        break;
      case 2:
      case 3: {
        // By radius: a chord of a few millimetres with a radius above half of it.
        m.g = n % 2 ? 3 : 2;
        const double dx = uniform(-3, 3), dz = uniform(-3, 3);
        x = std::clamp(x + dx, 10.0, 40.0);
        z += dz;
        m.r = (n % 10 == 2 ? -1 : 1) * uniform(5, 9);
        break;
      }
      default: {
        // By centre: the end point turned about the centre, so both radii agree.
        m.g = 2;
        const double ci = uniform(-4, 4), ck = uniform(-4, 4);
        const double cx = x + ci, cz = z + ck;
        const double a = uniform(0.2, 1.5);
        const double vx = x - cx, vz = z - cz;
        x = cx + vx * std::cos(a) - vz * std::sin(a);
        z = cz + vx * std::sin(a) + vz * std::cos(a);
        m.i = ci;
        m.k = ck;
        break;
      }
    }
    m.x = 2 * x;
    m.z = z;
    out.push_back(m);
  }
  return out;
}

std::string format(const char* pattern, double a, double b) {
  char buf[96];
  std::snprintf(buf, sizeof buf, pattern, a, b);
  return buf;
}

enum class Syntax { Fanuc, Siemens, Rs274 };

// The moves as a program; the Siemens form writes arcs by radius as CR=.
std::string program(const std::vector<Move>& ms, Syntax syntax) {
  std::string text;
  text.reserve(ms.size() * 40);
  text += syntax == Syntax::Fanuc     ? "G99 F0.2\n"
          : syntax == Syntax::Siemens ? "G18 DIAMON G95 F0.2\n"
                                      : "G18 G7 G21 F100\n";
  for (const auto& m : ms) {
    text += 'G';
    text += std::to_string(m.g);
    text += format(" X%.4f Z%.4f", m.x, m.z);
    if (m.g >= 2) {
      if (m.r != 0)
        text += format(syntax == Syntax::Siemens ? " CR=%.4f" : " R%.4f", m.r, 0);
      else
        text += format(" I%.4f K%.4f", m.i, m.k);
    }
    text += '\n';
  }
  text += syntax == Syntax::Rs274 ? "M2\n" : "M30\n";
  return text;
}

const std::vector<Move>& bench_moves() {
  static const auto ms = moves(kLines - 2);
  return ms;
}

void walk(benchmark::State& state, Syntax syntax, bool with_json) {
  const auto source = program(bench_moves(), syntax);
  const std::optional<std::string> dialect = syntax == Syntax::Fanuc ? "fanuc" : "siemens";
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto t = compute_toolpath(source, dialect, std::nullopt, std::nullopt).value();
    if (with_json) {
      auto json = tornivex::toolpath::to_json(t);
      bytes = json.size();
      benchmark::DoNotOptimize(json);
    }
    benchmark::DoNotOptimize(t);
  }
  if (with_json) state.counters["json_bytes"] = static_cast<double>(bytes);
}

std::string find_rs274() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const auto candidate = fs::path(dir.empty() ? "." : dir) / "rs274";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

// rs274 in batch mode over the same moves, its printed calls to /dev/null.
void rs274(benchmark::State& state) {
  const auto exe = find_rs274();
  if (exe.empty()) {
    state.SkipWithError("rs274 (linuxcnc-uspace) is not installed");
    return;
  }
  std::string dir = (fs::temp_directory_path() / "toolpath-bench-XXXXXX").string();
  if (!::mkdtemp(dir.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const auto input = (fs::path(dir) / "moves.ngc").string();
  std::ofstream(input) << program(bench_moves(), Syntax::Rs274);
  char* argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>("-g"), const_cast<char*>(input.c_str()), nullptr};
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ) == 0) ::waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0) state.SkipWithError("rs274 failed");
  }
  fs::remove_all(dir);
}

// The stages alone, on the Fanuc program.
void BM_FanucParse(benchmark::State& state) {
  const auto source = program(bench_moves(), Syntax::Fanuc);
  for (auto _ : state) {
    auto parsed = tornivex::parser::parse_fanuc(source);
    benchmark::DoNotOptimize(parsed);
  }
}

void BM_FanucWalk(benchmark::State& state) {
  const auto parsed = tornivex::parser::parse_fanuc(program(bench_moves(), Syntax::Fanuc));
  for (auto _ : state) {
    auto t = tornivex::toolpath::compute_toolpath_fanuc(parsed, tornivex::parser::CodeSystem::A);
    benchmark::DoNotOptimize(t);
  }
}

void BM_FanucJsonOnly(benchmark::State& state) {
  const auto t = compute_toolpath(program(bench_moves(), Syntax::Fanuc), "fanuc", std::nullopt, std::nullopt).value();
  for (auto _ : state) {
    auto json = tornivex::toolpath::to_json(t);
    benchmark::DoNotOptimize(json);
  }
}

void BM_SiemensParse(benchmark::State& state) {
  const auto source = program(bench_moves(), Syntax::Siemens);
  for (auto _ : state) {
    auto parsed = tornivex::parser::parse_siemens_840d(source);
    benchmark::DoNotOptimize(parsed);
  }
}

void BM_SiemensWalk(benchmark::State& state) {
  const auto parsed = tornivex::parser::parse_siemens_840d(program(bench_moves(), Syntax::Siemens));
  for (auto _ : state) {
    auto t = tornivex::toolpath::compute_toolpath_siemens(parsed);
    benchmark::DoNotOptimize(t);
  }
}

void BM_Fanuc(benchmark::State& s) { walk(s, Syntax::Fanuc, false); }
void BM_FanucJson(benchmark::State& s) { walk(s, Syntax::Fanuc, true); }
void BM_Siemens(benchmark::State& s) { walk(s, Syntax::Siemens, false); }
void BM_SiemensJson(benchmark::State& s) { walk(s, Syntax::Siemens, true); }
void BM_Rs274(benchmark::State& s) { rs274(s); }

BENCHMARK(BM_Fanuc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FanucJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Siemens)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SiemensJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rs274)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FanucParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FanucWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FanucJsonOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SiemensParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SiemensWalk)->Unit(benchmark::kMillisecond);

// One untimed request per program first, as in a session that has already
// drawn it: glibc raises its trim and mmap thresholds once large blocks have
// been freed, so later requests stop faulting their pages in again.
void warm_up() {
  for (auto syntax : {Syntax::Fanuc, Syntax::Siemens}) {
    const std::optional<std::string> dialect = syntax == Syntax::Fanuc ? "fanuc" : "siemens";
    auto json = tornivex::toolpath::to_json(
        compute_toolpath(program(bench_moves(), syntax), dialect, std::nullopt, std::nullopt).value());
    benchmark::DoNotOptimize(json);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  warm_up();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
