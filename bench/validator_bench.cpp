// Checking large programs: a 100,000-line Fanuc program (moves, R and I/K
// arcs, G71/G70 pairs with P and Q, macros with DO/END), a 100,000-line
// Siemens 840D program and a Siemens 840D variant giving about 300,000
// findings; each checked alone (parse and rules), by the rules alone, and
// with the JSON answer. Then the inputs that would expose work beyond linear:
// thousands of loops left open, one line of many tokens, many distinct tool
// names and labels, each at 1x, 4x and 16x.

#include <string>

#include <benchmark/benchmark.h>

#include "json/writer.h"
#include "parser/fanuc.h"
#include "parser/siemens_840d.h"
#include "validator/rules_fanuc.h"
#include "validator/rules_siemens.h"
#include "validator/validate.h"

namespace {

using tornivex::validator::ValidationIssue;
namespace parser = tornivex::parser;
namespace validator = tornivex::validator;

constexpr std::size_t kLines = 100000;

std::size_t count_lines(const std::string& text) {
  std::size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

std::string fanuc_program() {
  std::string p = "%\nO1000 (ARBRE)\nN1 G50 S3000\nG96 S180 M3\nT0101\n";
  // 5 opening lines, 13 lines per part, 2 closing lines.
  for (std::size_t n = 10; n / 10 * 13 + 5 <= kLines - 2; n += 10) {
    const std::string a = std::to_string(n), b = std::to_string(n + 1), c = std::to_string(n + 3);
    p += "N" + a + " G0 X50. Z2.\n";
    p += "G71 U2. R1.\n";
    p += "G71 P" + b + " Q" + c + " U0.5 W0.1 F0.25\n";
    p += "N" + b + " G0 X20.\n";
    p += "G1 Z-20. F0.1\n";
    p += "G2 X30. Z-25. R5.\n";
    p += "N" + c + " G3 X40. Z-30. I5. K0.\n";
    p += "G70 P" + b + " Q" + c + "\n";
    p += "#1=0\n";
    p += "WHILE[#1LT3]DO1\n";
    p += "#1=#1+1 (COMPTEUR)\n";
    p += "END1\n";
    p += "G0 X100. Z100.\n";
  }
  return p + "M30\n%\n";
}

std::string siemens_program() {
  std::string p = "; ARBRE\nG18 G90 G95\n";
  // 2 opening lines, 14 lines per part, 1 closing line.
  for (std::size_t i = 0; (i + 1) * 14 + 2 <= kLines - 1; ++i) {
    const std::string marke = "MARKE" + std::to_string(i);
    p += "T";
    p += std::to_string(i % 12 + 1);
    p += " D1\n";
    p += "M6\n";
    p += "G96 S200 LIMS=3000 M3 M8\n";
    p += "G0 X50 Z2\n";
    p += "G1 X20 F0.2\n";
    p += "G2 X30 Z-25 CR=5\n";
    p += "G3 X40 Z-30 I5 K0\n";
    p += "IF R1>0 GOTOF " + marke + "\n";
    p += "R1=R1+1 ; compteur\n";
    p += marke + ":\n";
    p += "WHILE R2<3\n";
    p += "R2=R2+1\n";
    p += "ENDWHILE\n";
    p += "G0 X100 Z100\n";
  }
  return p + "M30\n";
}

// Every cut before any set-up: three findings per line.
std::string siemens_many_findings() {
  std::string p;
  for (std::size_t i = 0; i < kLines; ++i) p += "G1 X" + std::to_string(i % 100) + " Z-5\n";
  return p;
}

void report(benchmark::State& state, const std::string& source, std::size_t findings) {
  state.counters["findings"] = static_cast<double>(findings);
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(count_lines(source)) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(source.size()) * state.iterations());
}

void check_alone(benchmark::State& state, const std::string& source, const char* dialect) {
  std::size_t findings = 0;
  for (auto _ : state) {
    auto issues = validator::validate(source, dialect, std::nullopt).value();
    findings = issues.size();
    benchmark::DoNotOptimize(issues.data());
  }
  report(state, source, findings);
}

void rules_alone(benchmark::State& state, const std::string& source, bool fanuc) {
  const parser::ParseResult parsed = fanuc ? parser::parse_fanuc(source) : parser::parse_siemens_840d(source);
  std::size_t findings = 0;
  for (auto _ : state) {
    auto issues = fanuc ? validator::check_fanuc_rules(parsed) : validator::check_siemens_rules(parsed);
    findings = issues.size();
    benchmark::DoNotOptimize(issues.data());
  }
  report(state, source, findings);
}

void with_json(benchmark::State& state, const std::string& source, const char* dialect) {
  std::size_t findings = 0, bytes = 0;
  for (auto _ : state) {
    const auto issues = validator::validate(source, dialect, std::nullopt).value();
    const std::string json = tornivex::json::to_json(issues);
    findings = issues.size();
    bytes = json.size();
    benchmark::DoNotOptimize(json.data());
  }
  report(state, source, findings);
  state.counters["json_bytes"] = static_cast<double>(bytes);
}

const std::string& fanuc() {
  static const std::string p = fanuc_program();
  return p;
}
const std::string& siemens() {
  static const std::string p = siemens_program();
  return p;
}
const std::string& siemens_findings() {
  static const std::string p = siemens_many_findings();
  return p;
}

void BM_FanucCheck(benchmark::State& s) { check_alone(s, fanuc(), "fanuc"); }
void BM_FanucRules(benchmark::State& s) { rules_alone(s, fanuc(), true); }
void BM_FanucCheckJson(benchmark::State& s) { with_json(s, fanuc(), "fanuc"); }
void BM_SiemensCheck(benchmark::State& s) { check_alone(s, siemens(), "siemens840d"); }
void BM_SiemensRules(benchmark::State& s) { rules_alone(s, siemens(), false); }
void BM_SiemensCheckJson(benchmark::State& s) { with_json(s, siemens(), "siemens840d"); }
void BM_SiemensManyFindingsCheck(benchmark::State& s) { check_alone(s, siemens_findings(), "siemens840d"); }
void BM_SiemensManyFindingsRules(benchmark::State& s) { rules_alone(s, siemens_findings(), false); }
void BM_SiemensManyFindingsCheckJson(benchmark::State& s) { with_json(s, siemens_findings(), "siemens840d"); }

BENCHMARK(BM_FanucCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FanucRules)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FanucCheckJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SiemensCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SiemensRules)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SiemensCheckJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SiemensManyFindingsCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SiemensManyFindingsRules)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SiemensManyFindingsCheckJson)->Unit(benchmark::kMillisecond);

// Adversarial inputs, sized by state.range(0).

// n loops opened, then n ENDs matching none of them: every END would search
// the whole stack in a naive walk.
std::string open_loops(std::size_t n) {
  std::string p;
  for (std::size_t i = 0; i < n; ++i) p += "DO" + std::to_string(i) + "\n";
  for (std::size_t i = 0; i < n; ++i) p += "END" + std::to_string(n + i) + "\n";
  return p;
}

// One line of about n tokens.
std::string long_line(std::size_t n, std::string_view unit, std::size_t tokens_per_unit) {
  std::string p;
  for (std::size_t i = 0; i < n / tokens_per_unit; ++i) p += unit;
  return p + "\n";
}

// n tool names by assignment, n labels and a jump to each.
std::string tool_names(std::size_t n) {
  std::string p;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string id = std::to_string(i);
    p += "T=\"OUTIL_" + id + "\" M6\nMARQUE_" + id + ":\nGOTOB MARQUE_" + id + "\n";
  }
  return p;
}

void adversarial(benchmark::State& state, const std::string& source, const char* dialect) {
  std::size_t findings = 0;
  for (auto _ : state) {
    auto issues = validator::validate(source, dialect, std::nullopt).value();
    findings = issues.size();
    benchmark::DoNotOptimize(issues.data());
  }
  state.counters["findings"] = static_cast<double>(findings);
  state.SetComplexityN(state.range(0));
}

void BM_FanucOpenLoops(benchmark::State& s) {
  adversarial(s, open_loops(static_cast<std::size_t>(s.range(0))), "fanuc");
}
void BM_FanucLongLine(benchmark::State& s) {
  // Each unit: a jump, an unmatched END, unbalanced brackets and a cycle
  // with missing P and Q.
  adversarial(s, long_line(static_cast<std::size_t>(s.range(0)), "GOTO1 END2 #1=[#2 G71 P5 Q6 ", 12), "fanuc");
}
void BM_SiemensLongLine(benchmark::State& s) {
  // Each unit: four motion codes of one group, a jump to nowhere and
  // repeated words.
  adversarial(s, long_line(static_cast<std::size_t>(s.range(0)), "G0 G1 G2 G3 X1 T1 S1 F1 D1 GOTOF A ", 16),
              "siemens840d");
}
void BM_SiemensToolNames(benchmark::State& s) {
  adversarial(s, tool_names(static_cast<std::size_t>(s.range(0))), "siemens840d");
}

// Sizes 1x, 4x and 16x; the fitted complexity should read N with a small RMS.
void sizes(benchmark::internal::Benchmark* b, std::int64_t base) {
  b->Arg(base)->Arg(4 * base)->Arg(16 * base)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_FanucOpenLoops)->Apply([](auto* b) { sizes(b, 4096); });
BENCHMARK(BM_FanucLongLine)->Apply([](auto* b) { sizes(b, 6250); });
BENCHMARK(BM_SiemensLongLine)->Apply([](auto* b) { sizes(b, 6250); });
BENCHMARK(BM_SiemensToolNames)->Apply([](auto* b) { sizes(b, 6250); });

}  // namespace

BENCHMARK_MAIN();
