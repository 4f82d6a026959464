/*
 * Checks how a Toolpath becomes JSON text: the names written for enumeration values, the order and
 * escaping of the fields, and the way floating-point numbers are written. The number test puts
 * many values through to_json in one toolpath, cuts each one out of the text again and compares it
 * with what strtod and std::to_chars make of it.
 */
#include "toolpath/model.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

namespace tornivex::toolpath {
namespace {

// Spindle{0} pins the zero value to M5, so a value-initialized spindle reads as stopped.
TEST(ToolpathJson, EnumerationNames) {
  EXPECT_EQ(written_name(MotionMode::G3), "G3");
  EXPECT_EQ(written_name(CoordMode::G91), "G91");
  EXPECT_EQ(written_name(FeedMode::G95), "G95");
  EXPECT_EQ(written_name(Plane::G19), "G19");
  EXPECT_EQ(written_name(Spindle{0}), "M5");
  EXPECT_EQ(written_name(Spindle::M4), "M4");
}

// Infinity and NaN become null wherever a coordinate can hold them, the tool number reaches the
// top of 32 unsigned bits, and accented letters stay as they are. The expected text is a raw
// string, so its \t and \" are the two-character JSON escapes and not a tab and a quote.
TEST(ToolpathJson, RecordsInFieldOrder) {
  Toolpath t;
  t.segments.push_back({7,
                        8,
                        {1.5, 0, -2},
                        {std::numeric_limits<double>::infinity(), 0, -5},
                        MotionMode::G2,
                        0.1,
                        4294967295u,
                        Point{0.25, 0, std::nan("")},
                        "FINI\t\"A\""});
  t.non_traces.push_back({8, "Cote calculée X#1 non évaluée : la position est supposée inchangée"});
  t.state_lines = {1, 2};
  EXPECT_EQ(to_json(t),
            R"({"segments":[{"block_index":7,"line_number":8,"start":[1.5,0.0,-2.0],"end":[null,0.0,-5.0],)"
            R"("motion":"G2","feed":0.1,"tool":4294967295,"arc_center":[0.25,0.0,null],"tool_name":"FINI\t\"A\""}],)"
            R"("states":[],"state_lines":[1,2],"non_traces":[{"line_number":8,)"
            R"("raison":"Cote calculée X#1 non évaluée : la position est supposée inchangée"}]})");
}

// The significant digits of a written number, without sign, point, leading
// zeros or exponent.
std::string significant_digits(std::string_view text) {
  // Makes two notations comparable: 0.00015 and 1.5e-04 both give "15", and 100000.0 and 1e+05
  // both give "1". Zero gives an empty string.
  std::string digits;
  // The text is cut at the exponent so that its digits are not counted; without an 'e', find
  // returns npos and substr keeps the whole text.
  for (char c : text.substr(0, text.find('e')))
    if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) digits += c;
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return digits;
}

// Every float, whether the short-decimal path or the general one writes it,
// reads back as itself with the fewest digits that can, plain between 1e-5 and
// 1e16 and with a fraction on whole numbers.
TEST(ToolpathJson, FloatsWrittenShortestAndReadBackExactly) {
  // Picked values sit on and beside the limits 1e-5 and 1e16, at the ends of the double range, and
  // where a fraction no longer fits: 4503599627370496.5 is above 2^52 and rounds to a whole
  // number.
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                0.5,
                                0.1,
                                0.2,
                                0.3,
                                1e-5,
                                1e-6,
                                1.5e-5,
                                9.99999e-6,
                                123456.789,
                                999999999.999999,
                                1e9,
                                1e9 - 0.5,
                                1e15,
                                1e16,
                                1e17,
                                1e-7,
                                5e-324,
                                std::numeric_limits<double>::max(),
                                4503599627370496.5,
                                33.09151424269438,
                                std::numeric_limits<double>::infinity(),
                                std::nan("")};
  // The fixed seed gives the same sequence on each run, so a failure can be repeated.
  std::mt19937_64 random(20261217);
  std::uniform_int_distribution<std::int64_t> digits(0, 999999999999);
  std::uniform_int_distribution<int> decimals(0, 9);
  std::uniform_real_distribution<double> exponent(-8, 11);
  for (int n = 0; n < 100000; ++n) {
    // Gives short decimals, such as 123456 with 3 decimals for 123.456. The powers of ten and the
    // thirds pushed below mostly need many more digits.
    const double written = static_cast<double>(digits(random)) / std::pow(10.0, decimals(random));
    values.push_back(written);
    values.push_back(-written / 2);
    values.push_back(std::pow(10.0, exponent(random)));
    values.push_back(written / 3);
  }
  Toolpath t;
  for (double v : values) {
    ToolState s;
    s.x = v;
    t.states.push_back(s);
  }
  const std::string text = to_json(t);
  std::size_t at = 0;
  for (double v : values) {
    // Each search starts after the previous match, so the nth match belongs to the nth value. The
    // 5 is the length of {"x": and leaves the position on the number.
    at = text.find(R"({"x":)", at) + 5;
    const std::string ours = text.substr(at, text.find(',', at) - at);
    if (!std::isfinite(v)) {
      ASSERT_EQ(ours, "null");
      continue;
    }
    ASSERT_EQ(std::strtod(ours.c_str(), nullptr), v) << ours;
    char shortest[32];
    // With no precision given, to_chars writes the fewest digits that read back exactly, which
    // makes it the measure for the writer. A double needs at most 24 characters here, so 32 are
    // enough.
    const auto end = std::to_chars(shortest, shortest + sizeof shortest, v, std::chars_format::scientific).ptr;
    ASSERT_EQ(significant_digits(ours), significant_digits({shortest, end})) << ours;
    const double a = std::fabs(v);
    // Both sides are truth values: no exponent exactly when the size is in range. 1e-5 itself is
    // written plain and 1e16 is not; zero lies below the range and is named apart.
    ASSERT_EQ(ours.find('e') == std::string::npos, a == 0 || (a >= 1e-5 && a < 1e16)) << ours;
    if (ours.find('e') == std::string::npos) {
      // digits, a point, digits: "0.5", never ".5" or "5."
      const std::size_t point = ours.find('.');
      // A minus sign is stepped over, so "-.5" would fail just as ".5" does.
      const std::size_t first = ours[0] == '-' ? 1 : 0;
      ASSERT_TRUE(point != std::string::npos && point > first && point + 1 < ours.size()) << ours;
    }
  }
}

}  // namespace
}  // namespace tornivex::toolpath
