// Speed of the parsers, their JSON encoding, pathological lines and the
// renumbering of large programs.

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "json/writer.h"
#include "parser/fanuc.h"
#include "parser/renumerotation.h"
#include "parser/siemens_840d.h"

namespace {

using namespace tornivex;

// The three generators below share this count. Raising it past about 271,000 would overflow the
// int product i * 7919 in jumping_program.
constexpr int kLines = 100'000;

// Appends the pieces and a line feed (one append each: no temporaries).
void line(std::string& s, std::initializer_list<std::string_view> pieces) {
  for (std::string_view p : pieces) s.append(p);
  s += '\n';
}

// A lathe program of kLines lines, about 30 bytes each.
std::string fanuc_program() {
  std::string s;
  for (int i = 0; i < kLines; ++i) {
    const std::string n = std::to_string(i * 10 % 100000);
    const std::string x = std::to_string(i % 97);
    const std::string z = std::to_string(i % 53);
    switch (i % 10) {
      case 0: line(s, {"N", n, " G00 X52. Z2. M08 T0101"}); break;
      case 1: line(s, {"N", n, " G01 X48.5 Z-25.4 F0.25"}); break;
      case 2: line(s, {"G02 U-4. W-2. R2. (ARRONDI)"}); break;
      case 3: line(s, {"#101=#100+[#1*2.5]-1."}); break;
      case 4: line(s, {"IF[#101GT10.]GOTO", n}); break;
      case 5: line(s, {"N", n, " T0101 M03 S1200 (EBAUCHE)"}); break;
      case 6: line(s, {"G71 P100 Q200 U0.4 W0.1 F0.3"}); break;
      case 7: line(s, {"/N", n, " G96 S180 M04 G99;"}); break;
      case 8: line(s, {"(FINITION DU PROFIL EXTERIEUR)"}); break;
      default: line(s, {"G1 X", x, ".25 Z-", z, ".1 F0.15"}); break;
    }
  }
  return s;
}

std::string siemens_program() {
  std::string s;
  for (int i = 0; i < kLines; ++i) {
    const std::string n = std::to_string(i * 10 % 100000);
    const std::string x = std::to_string(i % 97);
    const std::string z = std::to_string(i % 53);
    switch (i % 10) {
      case 0: line(s, {"N", n, " G0 X52 Z2 M8 D1"}); break;
      case 1: line(s, {"N", n, " G1 X48.5 Z-25.4 F0.25"}); break;
      case 2: line(s, {"G2 X40 Z-30 CR=2 ; arrondi"}); break;
      case 3: line(s, {"R101=R100+(R1*2.5)-1"}); break;
      case 4: line(s, {"IF R101>10 GOTOF MARKE", n}); break;
      case 5: line(s, {"MARKE", n, ": T=\"ROUGH\" M6"}); break;
      case 6: line(s, {"CYCLE95(\"KONT\",2,0.2,0.1,,0.3)"}); break;
      case 7: line(s, {"/N", n, " G96 S180 LIMS=3000"}); break;
      case 8: line(s, {"$P_UIFR[1]=CTRANS(X,10)"}); break;
      default: line(s, {"G1 X", x, ".25 Z-", z, ".1 F0.15"}); break;
    }
  }
  return s;
}

// Both programs are built on the first call, whichever is asked for. Callers fetch the reference
// before their timed loop, so generation is not measured.
const std::string& program(bool fanuc) {
  static const std::string f = fanuc_program();
  static const std::string s = siemens_program();
  return fanuc ? f : s;
}

parser::ParseResult parse(bool fanuc, std::string_view source) {
  return fanuc ? parser::parse_fanuc(source) : parser::parse_siemens_840d(source);
}

// The temporary result is destroyed within the iteration, so this time includes freeing it, unlike
// ParseOnly.
void Parse(benchmark::State& state, bool fanuc) {
  const std::string& source = program(fanuc);
  for (auto _ : state) benchmark::DoNotOptimize(parse(fanuc, source));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}

void ParseAndJson(benchmark::State& state, bool fanuc) {
  const std::string& source = program(fanuc);
  for (auto _ : state) benchmark::DoNotOptimize(json::to_json(parse(fanuc, source), source.size() * 8));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}

// The result is freed outside the timed region.
void ParseOnly(benchmark::State& state, bool fanuc) {
  const std::string& source = program(fanuc);
  for (auto _ : state) {
    parser::ParseResult result = parse(fanuc, source);
    // The clock stops before the result moves into the inner block, whose closing brace frees it.
    // Without the move, the result would be destroyed at the end of the loop body, after timing
    // resumes.
    state.PauseTiming();
    { parser::ParseResult dropped = std::move(result); }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}

// The second argument only names the case, as in "ParseOnly/fanuc"; the third is the flag that
// selects both program and parser.
BENCHMARK_CAPTURE(ParseOnly, fanuc, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseOnly, siemens840d, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Parse, fanuc, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Parse, siemens840d, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseAndJson, fanuc, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseAndJson, siemens840d, false)->Unit(benchmark::kMillisecond);

// One line of 1 MB made of a repeated piece.
void Pathological(benchmark::State& state, bool fanuc, std::string piece, std::string head) {
  // The head appears once, then the piece repeats up to at least 1,048,576 bytes, with no line
  // feed. An empty piece would loop forever.
  std::string line = head;
  while (line.size() < (1u << 20)) line += piece;
  for (auto _ : state) benchmark::DoNotOptimize(parse(fanuc, line));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}

// Registers one input for both parsers; the last line has no semicolon because each use supplies
// it.
#define PATHOLOGICAL(name, piece, head)                                                            \
  BENCHMARK_CAPTURE(Pathological, fanuc_##name, true, piece, head)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(Pathological, siemens840d_##name, false, piece, head)->Unit(benchmark::kMillisecond)

// A million levels opened and none closed, so a parser recursing once per parenthesis would go
// that deep.
PATHOLOGICAL(open_parens, "(", "");
PATHOLOGICAL(hashes, "#", "");
// The head makes this a single N followed by 1,048,575 zeros.
PATHOLOGICAL(block_number_zeros, "0", "N");
PATHOLOGICAL(minus_signs, "-", "");
// The head is one opening quote that nothing closes, so the string runs to the end of the input.
PATHOLOGICAL(unclosed_string, "a", "\"");
PATHOLOGICAL(dollars, "$", "");
PATHOLOGICAL(axis_words, "X1", "");
PATHOLOGICAL(letters, "A", "");

// kLines lines, one in five a jump to a numbered line.
std::string jumping_program() {
  std::string s;
  for (int i = 0; i < kLines; ++i) {
    const std::string own = std::to_string(i);
    // 7919 is coprime to kLines, so each line gets a different target, scattered over the program
    // rather than nearby.
    const std::string target = std::to_string((i * 7919) % kLines);
    switch (i % 5) {
      case 0: line(s, {"IF[#1GT", own, "]GOTO ", target}); break;
      case 1: line(s, {"N", own, " G01 X48.5 Z-25.4 F0.25"}); break;
      case 2: line(s, {"GOTOF N", target}); break;
      case 3: line(s, {"N", own, " G00 X52. Z2. M08"}); break;
      default: line(s, {"G71 P", target, " Q", own, " U0.4"}); break;
    }
  }
  return s;
}

void Renumber(benchmark::State& state) {
  const std::string source = jumping_program();
  // The source is const, so each iteration renumbers the same original text, not the previous
  // output.
  for (auto _ : state) benchmark::DoNotOptimize(parser::renumber_lines(source, 10, 10));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}
BENCHMARK(Renumber)->Unit(benchmark::kMillisecond);

void RemoveNumbers(benchmark::State& state) {
  const std::string source = jumping_program();
  for (auto _ : state) benchmark::DoNotOptimize(parser::remove_line_numbers(source));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}
BENCHMARK(RemoveNumbers)->Unit(benchmark::kMillisecond);

}  // namespace

// Expands to main, so it must stay outside the unnamed namespace.
BENCHMARK_MAIN();
