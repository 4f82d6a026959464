// The dispatcher's side of a command round trip, called directly in C++: a
// 5 MB program read with `read_file` and the trivial `fichiers_au_lancement`.
// bench/bridge.sh runs the same calls through the window's bridge beside it.
// BENCH_READ_FILE names the program to read; without it one is written in
// the temporary folder.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "ipc/dispatcher.h"

namespace {

using namespace tornivex;

// A 5 MB turning program: one short block a line.
std::string program_file() {
  if (const char* given = std::getenv("BENCH_READ_FILE")) return given;
  const auto path = std::filesystem::temp_directory_path() / "tornivex-bench-5mb.nc";
  if (!std::filesystem::exists(path) || std::filesystem::file_size(path) < 5'000'000) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (long n = 10; out.tellp() < 5'000'000; n += 10)
      out << "N" << n << " G1 X" << (n % 997) * 0.01 << " Z-" << (n % 313) * 0.05 << " F0.2\n";
  }
  return path.string();
}

struct Fixture {
  lancement::FichiersLancement launch;
  ipc::Dispatcher dispatcher{ipc::Context{AppHandle{}, &launch}};
};

void BM_ReadFile5MB(benchmark::State& state) {
  Fixture f;
  const ipc::Json args = {{"path", program_file()}};
  std::size_t bytes = 0;
  for (auto _ : state) {
    ipc::Answer answer = f.dispatcher.call("read_file", ipc::Payload{args});
    bytes = answer.body.size();
    benchmark::DoNotOptimize(answer);
  }
  state.counters["answer_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ReadFile5MB)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_TrivialCommand(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    ipc::Answer answer = f.dispatcher.call("fichiers_au_lancement", ipc::Payload{});
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(BM_TrivialCommand)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
