// Numbers read from and written as program text, and message patterns.

#include "core/texte.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tornivex::texte {
namespace {

// The text has the fewest digits that read back as the same double, and no exponent whatever the
// size: 0.1 + 0.2 needs 17 digits, while 1e21 is written out in full.
TEST(Texte, DecimalText) {
  struct Case {
    double value;
    const char* expected;
  } cases[] = {
      {0.0005, "0.0005"}, {120000, "120000"}, {0, "0"},  {2.5, "2.5"},          {0.1 + 0.2, "0.30000000000000004"},
      {99999.5, "99999.5"}, {1e21, "1000000000000000000000"}, {1e-7, "0.0000001"}, {-3, "-3"},
  };
  for (const auto& c : cases) EXPECT_EQ(decimal_text(c.value), c.expected) << c.expected;
  // The smallest positive double is written 5e-324 in shortest form, so its 5 stands in the 324th
  // decimal place, after 323 zeros.
  EXPECT_EQ(decimal_text(std::numeric_limits<double>::denorm_min()), "0." + std::string(323, '0') + "5");
}

TEST(Texte, ReadDecimal) {
  const double inf = std::numeric_limits<double>::infinity();
  // An empty optional means the text is refused. One digit on either side of the point is enough,
  // but exponents, blanks, hexadecimal and a second sign are not accepted.
  struct Case {
    const char* text;
    std::optional<double> expected;
  } cases[] = {
      {"12", 12},   {"1.", 1},    {".5", 0.5},         {"-.5", -0.5}, {"+1.", 1},       {"0010", 10},
      {"", {}},     {".", {}},    {"-", {}},           {"-.", {}},    {"1e5", {}},      {"1.2.3", {}},
      {"inf", {}},  {"nan", {}},  {" 1", {}},          {"1 ", {}},    {"0x10", {}},     {"--1", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(read_decimal(c.text), c.expected) << c.text;
  // Out of the float range: too large is infinite, too small is zero.
  EXPECT_EQ(read_decimal("1" + std::string(400, '0')), inf);
  EXPECT_EQ(read_decimal("-1" + std::string(400, '0') + ".5"), -inf);
  EXPECT_EQ(read_decimal("0." + std::string(400, '0') + "1"), 0.0);
  // Length alone must not count as overflow: leading zeros add nothing to the value.
  EXPECT_EQ(read_decimal("00000000000000000000000000000000000000000000000000001"), 1.0);
}

// Fractions are cut toward zero and the rest is held within 0 and 4294967295, the largest 32-bit
// value. NaN gives 0. The bounds matter because converting an out-of-range double to an integer is
// undefined in C++.
TEST(Texte, ClampToU32) {
  struct Case {
    double value;
    std::uint32_t expected;
  } cases[] = {
      {0, 0},
      {1.9, 1},
      {-0.5, 0},
      {-1e300, 0},
      {4294967295.0, 4294967295u},
      {4294967295.9, 4294967295u},
      {4294967296.0, 4294967295u},
      {1e300, 4294967295u},
      {std::numeric_limits<double>::infinity(), 4294967295u},
      {-std::numeric_limits<double>::infinity(), 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(clamp_to_u32(c.value), c.expected) << c.value;
}

TEST(Texte, Fill) {
  // Places take the values in order: P, then 5 for the first two, then 5 again for the block.
  EXPECT_EQ(fill("{}{} : bloc N{}", {"P", "5", "5"}), "P5 : bloc N5");
  EXPECT_EQ(fill("sans trou", {"x"}), "sans trou");
  // Braces inside a value are never read as places.
  EXPECT_EQ(fill("« {} » et {}", {"{}", "b"}), "« {} » et b");
  // A place with no value left stays as written, just as a surplus value is ignored above.
  EXPECT_EQ(fill("{} et {}", {"a"}), "a et {}");
}

}  // namespace
}  // namespace tornivex::texte
