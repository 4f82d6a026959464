// Writing a large result: 100,000 modal-state records (17 fields: floats,
// enumerations, unsigned numbers, booleans, text and optional text) as JSON,
// by our writer and by nlohmann-json's dump of the same data, in MB/s.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "json/writer.h"

namespace {

using tornivex::json::Writer;

// The numeric values matter: states() casts `i % 4` to this type and written_name uses the value
// as an index, so enumerators and names must stay in the same order.
enum class MotionMode { G0, G1, G2, G3 };
enum class CoordMode { G90, G91 };
enum class FeedMode { G94, G95 };
enum class Plane { G17, G18, G19 };
// M5 comes first and therefore has value 0; the name table below follows this order, not the
// numeric order of the codes.
enum class Spindle { M5, M3, M4 };

// to_nlohmann calls these overloads itself, while write_json hands the enumeration to `field`. The
// check in main fails if the two sides spell a mode differently. The views point to string
// literals, so they stay valid after the return.
std::string_view written_name(MotionMode m) {
  static constexpr std::string_view names[] = {"G0", "G1", "G2", "G3"};
  // The index is not checked: the value must be one of the declared enumerators.
  return names[static_cast<int>(m)];
}
std::string_view written_name(CoordMode m) { return m == CoordMode::G90 ? "G90" : "G91"; }
std::string_view written_name(FeedMode m) { return m == FeedMode::G94 ? "G94" : "G95"; }
std::string_view written_name(Plane p) {
  static constexpr std::string_view names[] = {"G17", "G18", "G19"};
  return names[static_cast<int>(p)];
}
std::string_view written_name(Spindle s) {
  static constexpr std::string_view names[] = {"M5", "M3", "M4"};
  return names[static_cast<int>(s)];
}

// states() fills this with designated initialisers, which C++ requires in declaration order;
// moving a field here means moving it there too.
struct ToolState {
  double x, y, z, feed, speed;
  std::uint32_t tool, d_offset;
  MotionMode motion_mode;
  CoordMode coord_mode;
  FeedMode feed_mode;
  Plane plane;
  Spindle spindle;
  bool coolant;
  std::string active_wcs;
  std::optional<std::string> tool_name;
  bool css;
  bool diameter_mode;
};

// Keys and their order must match to_nlohmann, because main compares the parsed text with that
// document and ordered_json keeps its keys in sequence. A field added on one side only stops the
// bench before any timing.
void write_json(Writer& w, const ToolState& s) {
  w.begin_object();
  w.field("x", s.x);
  w.field("y", s.y);
  w.field("z", s.z);
  w.field("feed", s.feed);
  w.field("speed", s.speed);
  w.field("tool", s.tool);
  w.field("d_offset", s.d_offset);
  w.field("motion_mode", s.motion_mode);
  w.field("coord_mode", s.coord_mode);
  w.field("feed_mode", s.feed_mode);
  w.field("plane", s.plane);
  w.field("spindle", s.spindle);
  w.field("coolant", s.coolant);
  w.field("active_wcs", s.active_wcs);
  w.field("tool_name", s.tool_name);
  w.field("css", s.css);
  w.field("diameter_mode", s.diameter_mode);
  w.end_object();
}

nlohmann::ordered_json to_nlohmann(const ToolState& s) {
  nlohmann::ordered_json j;
  j["x"] = s.x;
  j["y"] = s.y;
  j["z"] = s.z;
  j["feed"] = s.feed;
  j["speed"] = s.speed;
  j["tool"] = s.tool;
  j["d_offset"] = s.d_offset;
  j["motion_mode"] = written_name(s.motion_mode);
  j["coord_mode"] = written_name(s.coord_mode);
  j["feed_mode"] = written_name(s.feed_mode);
  j["plane"] = written_name(s.plane);
  j["spindle"] = written_name(s.spindle);
  j["coolant"] = s.coolant;
  j["active_wcs"] = s.active_wcs;
  // Both branches are wrapped so that the conditional has a single type; a missing name becomes
  // null and the key stays present.
  j["tool_name"] = s.tool_name ? nlohmann::ordered_json(*s.tool_name) : nlohmann::ordered_json(nullptr);
  j["css"] = s.css;
  j["diameter_mode"] = s.diameter_mode;
  return j;
}

nlohmann::ordered_json to_nlohmann(const std::vector<ToolState>& states) {
  nlohmann::ordered_json j = nlohmann::ordered_json::array();
  for (const auto& s : states) j.push_back(to_nlohmann(s));
  return j;
}

// A turning program's states: positions in thousandths of a millimetre,
// a few tools, names on some of them.
const std::vector<ToolState>& states() {
  // Built once, at the first call. main calls it before the benchmarks start, so generation stays
  // out of the timings.
  static const std::vector<ToolState> all = [] {
    // A fixed seed repeats the same records from run to run, so results can be compared.
    std::mt19937_64 random(42);
    std::uniform_int_distribution<int> microns(-200000, 200000);
    std::vector<ToolState> v;
    v.reserve(100'000);
    for (int i = 0; i < 100'000; ++i) {
      // The tool changes every 5,000 records and returns to 1 after 12: record 12,000 has tool 3,
      // record 60,000 has tool 1 again, and the last one has tool 8.
      const std::uint32_t tool = 1 + static_cast<std::uint32_t>(i / 5000) % 12;
      // Braced initialisers are evaluated in order, so x takes its random draw before z. A draw of
      // 12345 gives 12.345. Tools 3, 6, 9 and 12 get a name, whose quotation marks make both
      // writers escape text.
      v.push_back(ToolState{
          .x = microns(random) / 1000.0,
          .y = 0.0,
          .z = microns(random) / 1000.0,
          .feed = (i % 7 == 0) ? 0.0 : 0.05 * (1 + i % 6),
          .speed = (i % 2) ? 180.0 : 2500.0,
          .tool = tool,
          .d_offset = tool,
          .motion_mode = static_cast<MotionMode>(i % 4),
          .coord_mode = (i % 9 == 0) ? CoordMode::G91 : CoordMode::G90,
          .feed_mode = FeedMode::G95,
          .plane = Plane::G18,
          .spindle = static_cast<Spindle>(i % 3),
          .coolant = i % 2 == 0,
          .active_wcs = "G54",
          .tool_name = (tool % 3 == 0) ? std::optional<std::string>("FINITION_\"EXT\"") : std::nullopt,
          .css = i % 2 == 1,
          .diameter_mode = true,
      });
    }
    return v;
  }();
  return all;
}

void BM_TornivexWriter(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    // The string is created and freed within each pass, so its allocation is part of the time, as
    // in the two benchmarks below.
    std::string out = tornivex::json::to_json(states());
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_TornivexWriter)->Unit(benchmark::kMillisecond);

// nlohmann-json's own dump of a document already built.
void BM_NlohmannDump(benchmark::State& state) {
  // Built outside the loop: only the dump is timed, whereas our writer starts from the plain
  // records.
  const nlohmann::ordered_json document = to_nlohmann(states());
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = document.dump();
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_NlohmannDump)->Unit(benchmark::kMillisecond);

// The same records through nlohmann-json from start: building the document, then dumping it.
void BM_NlohmannBuildAndDump(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    // This starts from the same records as our writer, which makes it the like-for-like
    // comparison.
    std::string out = to_nlohmann(states()).dump();
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_NlohmannBuildAndDump)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Both sides must write the same data: our text reads back as nlohmann's document.
  const std::string ours = tornivex::json::to_json(states());
  // Comparing parsed values rather than text lets the two sides write a number differently: 2500
  // and 2500.0 are equal here.
  if (nlohmann::ordered_json::parse(ours) != to_nlohmann(states())) {
    std::fprintf(stderr, "the two writers disagree\n");
    return 1;
  }
  std::printf("output: %zu bytes for %zu records\n", ours.size(), states().size());
  benchmark::Initialize(&argc, argv);
  // Initialize removes the flags it knows from argv; whatever remains is reported, and the bench
  // stops rather than ignore a mistyped option.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
