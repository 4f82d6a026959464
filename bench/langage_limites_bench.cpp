// Time and peak memory of the language commands on hostile programs (millions
// of empty lines, a line of millions of one-character words, a line of
// millions of codes) and on an ordinary program of 100,000 lines, called
// through the dispatcher as the page calls them. `peak_MiB` is the resident
// memory the call added at its peak; run one benchmark alone
// (--benchmark_filter) for a figure free of what earlier ones left.

#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "ipc/dispatcher.h"

namespace {

using namespace tornivex;

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
long status_kb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  return 0;
}

// Starts a new peak at the present resident size.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::string repeated(std::string_view piece, std::size_t bytes) {
  std::string s;
  s.reserve(bytes + piece.size());
  while (s.size() < bytes) s.append(piece);
  return s;
}

// An ordinary lathe program of 100,000 lines, about 24 bytes each.
std::string ordinary_program() {
  static constexpr std::string_view kLines[] = {
      "N10 G00 X52. Z2. M08 T0101\n", "G01 X48.5 Z-25.4 F0.25\n", "G02 U-4. W-2. R2. (ARRONDI)\n",
      "#101=#100+[#1*2.5]-1.\n",      "N20 T0101 M03 S1200 (EBAUCHE)\n", "G1 X10 Z-5\n"};
  std::string s;
  for (int i = 0; i < 100'000; ++i) s.append(kLines[i % 6]);
  return s;
}

void run(benchmark::State& state, const char* command, const std::string& source, const char* dialect) {
  lancement::FichiersLancement launch;
  ipc::Dispatcher dispatcher{ipc::Context{AppHandle{}, &launch}};
  const ipc::Json args = {{"source", source}, {"dialect", dialect}, {"start", 10u}, {"step", 10u}};
  std::size_t bytes = 0;
  bool refused = false;
  long peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ipc::Payload payload{args};
    const long before = status_kb("VmRSS");
    reset_peak();
    state.ResumeTiming();
    ipc::Answer answer = dispatcher.call(command, std::move(payload));
    state.PauseTiming();
    peak = std::max(peak, status_kb("VmHWM") - before);
    bytes = answer.body.size();
    refused = answer.kind == ipc::Answer::Kind::Failure;
    state.ResumeTiming();
  }
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024;
  state.counters["answer_bytes"] = static_cast<double>(bytes);
  state.counters["refused"] = refused;
}

const std::string& ordinary() { static const std::string s = ordinary_program(); return s; }
const std::string& line_feeds() { static const std::string s(10'000'000, '\n'); return s; }
const std::string& accents() { static const std::string s = repeated("\xC3\xA9", 10'000'000); return s; }
const std::string& codes() { static const std::string s = repeated("G1 ", 50'000'000); return s; }

#define LANGUAGE_BENCH(name, command, source, dialect)                                        \
  void BM_##name(benchmark::State& state) { run(state, command, source(), dialect); }        \
  BENCHMARK(BM_##name)->Unit(benchmark::kMillisecond)->Iterations(3)

LANGUAGE_BENCH(ParseOrdinary100k, "parse_gcode", ordinary, "fanuc");
LANGUAGE_BENCH(ValidateOrdinary100k, "validate", ordinary, "fanuc");
LANGUAGE_BENCH(ToolpathOrdinary100k, "compute_toolpath", ordinary, "fanuc");
LANGUAGE_BENCH(RenumberOrdinary100k, "renumber_lines", ordinary, "fanuc");
LANGUAGE_BENCH(ParseLineFeeds10MB, "parse_gcode", line_feeds, "fanuc");
LANGUAGE_BENCH(ToolpathLineFeeds10MB, "compute_toolpath", line_feeds, "fanuc");
LANGUAGE_BENCH(ParseAccents10MB, "parse_gcode", accents, "fanuc");
LANGUAGE_BENCH(ValidateCodesLine50MB, "validate", codes, "siemens");
LANGUAGE_BENCH(RenumberCodesLine50MB, "renumber_lines", codes, "siemens");

}  // namespace

BENCHMARK_MAIN();
