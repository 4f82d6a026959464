/*
 * Checks the number helpers at their limits: reading decimal text, clamping to an unsigned 32-bit
 * value, and writing a decimal without an exponent.
 */
#include "toolpath/valeurs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tornivex::toolpath {
namespace {

// At least one digit is required; one sign and one point are allowed, and an exponent is refused.
TEST(ReadDecimal, NumberTokens) {
  const double inf = std::numeric_limits<double>::infinity();
  // An empty optional means the text must be refused, which differs from reading it as 0.
  struct Row {
    std::string text;
    std::optional<double> expected;
  } rows[] = {
      {"5.", 5},
      {".5", 0.5},
      {"-.5", -0.5},
      {"+1", 1},
      {"0101", 101},
      {"-0", -0.0},
      {".", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+-5", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1e5", std::nullopt},
      {"1" + std::string(400, '0'), inf},
      {"-1" + std::string(400, '0') + ".5", -inf},
      {"0." + std::string(400, '0') + "1", 0.0},
  };
  for (const auto& row : rows) {
    const auto v = read_decimal(row.text);
    // Stops before the values are compared, as reading an empty optional would be undefined.
    ASSERT_EQ(v.has_value(), row.expected.has_value()) << row.text;
    if (v) {
      EXPECT_EQ(*v, *row.expected) << row.text;
    }
  }
  // Needed separately because -0.0 == 0.0 holds, so the table cannot see a lost sign.
  EXPECT_TRUE(std::signbit(*read_decimal("-0")));
}

// Converting an out-of-range double or NaN to an integer is undefined in C++, so the limits must
// be applied first; fractions are then dropped, 5.9 giving 5.
TEST(ClampToU32, ClampsBeforeConverting) {
  struct Row {
    double v;
    std::uint32_t expected;
  } rows[] = {
      {5.9, 5},
      {-0.5, 0},
      {-7, 0},
      {std::nan(""), 0},
      {4294967294.9, 4294967294u},
      {4294967295.0, 4294967295u},
      {1e20, 4294967295u},
      {std::numeric_limits<double>::infinity(), 4294967295u},
      {-std::numeric_limits<double>::infinity(), 0},
  };
  for (const auto& row : rows) EXPECT_EQ(clamp_to_u32(row.v), row.expected) << row.v;
}

TEST(PlainDecimal, ShortestWithoutExponent) {
  EXPECT_EQ(plain_decimal(10), "10");
  EXPECT_EQ(plain_decimal(-2.5), "-2.5");
  EXPECT_EQ(plain_decimal(0.1), "0.1");
  EXPECT_EQ(plain_decimal(1e-7), "0.0000001");
  EXPECT_EQ(plain_decimal(1e21), "1000000000000000000000");
  EXPECT_EQ(plain_decimal(-0.0), "-0");
  EXPECT_EQ(plain_decimal(std::numeric_limits<double>::infinity()), "inf");
}

}  // namespace
}  // namespace tornivex::toolpath
