/*
 * Compares the exact text to_json gives for numbers, strings, containers, optionals, an enum and a
 * record. Spindle and Segment show how a type joins in: written_name gives an enum its text, and
 * write_json lays out a record through a Writer. to_json reaches both inside a vector as well.
 */
#include "json/writer.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace tornivex::json {
namespace {

enum class Spindle { M5, M3, M4 };
std::string_view written_name(Spindle s) {
  // Indexed by the enumerator's value, so the names must stay in the order of Spindle: M5 is 0, M3
  // is 1, M4 is 2.
  static constexpr std::string_view names[] = {"M5", "M3", "M4"};
  return names[static_cast<int>(s)];
}

struct Segment {
  Point end;
  std::optional<Point> arc_center;
  std::optional<std::string> tool_name;
};
// Keys come out in the order of these calls. An empty optional keeps its key and is written as
// null.
void write_json(Writer& w, const Segment& s) {
  w.begin_object();
  w.field("end", s.end);
  w.field("arc_center", s.arc_center);
  w.field("tool_name", s.tool_name);
  w.end_object();
}

TEST(JsonWriter, Doubles) {
  const double inf = std::numeric_limits<double>::infinity();
  // Plain notation holds from 1e-5 to 1e15, while 1e-6 and 1e16 take an exponent. Whole values in
  // plain notation keep ".0". The digits are the fewest that read back as the same double, hence
  // the 17 of 0.1 + 0.2. JSON has no infinity or NaN, so these become null.
  struct Case {
    double value;
    const char* expected;
  } cases[] = {
      {0.0, "0.0"},          {-0.0, "-0.0"},         {10.0, "10.0"},       {-5.0, "-5.0"},
      {0.1, "0.1"},          {1.5, "1.5"},           {123.456, "123.456"}, {0.001, "0.001"},
      {1e-5, "0.00001"},     {1e-6, "1e-6"},         {1.5e-7, "1.5e-7"},   {1e16, "1e16"},
      {1e15, "1000000000000000.0"},                  {1e20, "1e20"},       {1.25e300, "1.25e300"},
      {0.1 + 0.2, "0.30000000000000004"},            {inf, "null"},        {-inf, "null"},
      {std::nan(""), "null"},
      {-1.5, "-1.5"},        {1.234e-5, "0.00001234"},                     {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {1.2345678901234568e17, "1.2345678901234568e17"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_json(c.value), c.expected) << c.expected;
}

TEST(JsonWriter, Texts) {
  struct Case {
    std::string value;
    const char* expected;
  } cases[] = {
      {"", R"("")"},
      {"a\tb\"c\\", R"("a\tb\"c\\")"},
      {"é€", "\"é€\""},  // non-ASCII stays raw
      {std::string("\b\f\n\r\x01\x1f\x7f", 7), "\"\\b\\f\\n\\r\\u0001\\u001f\x7f\""},
  };
  for (const auto& c : cases) EXPECT_EQ(to_json(c.value), c.expected) << c.expected;
}

TEST(JsonWriter, RecordsListsAndOptionals) {
  // The infinite coordinate becomes null inside the array, so the point keeps its three places.
  Segment s{{std::numeric_limits<double>::infinity(), 0.0, -5.0}, std::nullopt, std::nullopt};
  EXPECT_EQ(to_json(s), R"({"end":[null,0.0,-5.0],"arc_center":null,"tool_name":null})");
  Segment arc{{1, 2, 3}, Point{0.5, 0, 0}, "FINITION"};
  EXPECT_EQ(to_json(std::vector<Segment>{arc, arc}),
            R"([{"end":[1.0,2.0,3.0],"arc_center":[0.5,0.0,0.0],"tool_name":"FINITION"},)"
            R"({"end":[1.0,2.0,3.0],"arc_center":[0.5,0.0,0.0],"tool_name":"FINITION"}])");
  EXPECT_EQ(to_json(std::vector<int>{}), "[]");
  EXPECT_EQ(to_json(std::map<std::string, std::string>{}), "{}");
  EXPECT_EQ(to_json(std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}), R"({"a":"1","b":"2"})");
  EXPECT_EQ(to_json(std::optional<std::uint32_t>{}), "null");
  EXPECT_EQ(to_json(std::optional<Segment>{}), "null");
  // The largest values of the unsigned types: a detour through a signed type of the same width
  // would print -1 for 65535.
  EXPECT_EQ(to_json(std::uint16_t{65535}), "65535");
  EXPECT_EQ(to_json(Spindle::M5), R"("M5")");
  EXPECT_EQ(to_json(std::uint32_t{4294967295u}), "4294967295");
  EXPECT_EQ(to_json(std::uint64_t{18446744073709551615u}), "18446744073709551615");
  EXPECT_EQ(to_json(std::vector<Spindle>{Spindle::M5, Spindle::M4}), R"(["M5","M4"])");
  // The elements of a vector<bool> are proxy objects, not bool, and must still be written as true
  // and false.
  EXPECT_EQ(to_json(std::vector<std::vector<bool>>{{true}, {}, {false, true}}), "[[true],[],[false,true]]");
}

}  // namespace
}  // namespace tornivex::json
