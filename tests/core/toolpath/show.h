#pragma once

// One-line readable forms of tool-path records for table tests.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "toolpath/model.h"

namespace tornivex::toolpath::testing {

// Rounded to 1e-9, trailing zeros dropped, -0 shown as 0; "null" when not finite.
inline std::string num(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.9f", v);
  std::string s(buf);
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

inline std::string point(const Point& p) { return num(p[0]) + "," + num(p[1]) + "," + num(p[2]); }

// "L2 G2 20,0,0 -> 30,0,-10 @ 20,0,-10 f0.2 t1 FINISH"
inline std::string show(const Segment& s) {
  std::string out = "L" + std::to_string(s.line_number) + " " + std::string(written_name(s.motion)) + " " +
                    point(s.start) + " -> " + point(s.end);
  if (s.arc_center) out += " @ " + point(*s.arc_center);
  out += " f" + num(s.feed) + " t" + std::to_string(s.tool);
  if (s.tool_name) out += " " + *s.tool_name;
  return out;
}

// "x50 y0 z5 f0.2 s0 t1/1 G1 G90 G95 G18 M3 cool G54 css dia FINISH"; flags
// shown only when set.
inline std::string show(const ToolState& s) {
  std::string out = "x" + num(s.x) + " y" + num(s.y) + " z" + num(s.z) + " f" + num(s.feed) + " s" + num(s.speed) +
                    " t" + std::to_string(s.tool) + "/" + std::to_string(s.d_offset);
  for (auto name : {written_name(s.motion_mode), written_name(s.coord_mode), written_name(s.feed_mode),
                    written_name(s.plane), written_name(s.spindle)})
    out += " " + std::string(name);
  if (s.coolant) out += " cool";
  out += " " + s.active_wcs;
  if (s.css) out += " css";
  if (s.diameter_mode) out += " dia";
  if (s.tool_name) out += " " + *s.tool_name;
  return out;
}

inline std::vector<std::string> segments(const Toolpath& t) {
  std::vector<std::string> out;
  for (const auto& s : t.segments) out.push_back(show(s));
  return out;
}

// "L3 Arc R10 impossible …"
inline std::vector<std::string> notes(const Toolpath& t) {
  std::vector<std::string> out;
  for (const auto& n : t.non_traces) out.push_back("L" + std::to_string(n.line_number) + " " + n.raison);
  return out;
}

// Every walker records one state per line, numbered 1..n, and every segment
// sits on the line after its block index.
inline void expect_one_state_per_line(const Toolpath& t, std::size_t lines) {
  ASSERT_EQ(t.states.size(), lines);
  ASSERT_EQ(t.state_lines.size(), lines);
  for (std::size_t i = 0; i < lines; ++i) EXPECT_EQ(t.state_lines[i], i + 1);
  for (const auto& s : t.segments) EXPECT_EQ(s.line_number, s.block_index + 1);
}

// What one program of a walker table should give: its segments, its notes and
// the state after its last line, with one state per line throughout.
struct Expected {
  std::vector<std::string> segments;
  std::vector<std::string> notes;
  const char* last_state;
};

inline void expect_walk(const Toolpath& t, std::size_t lines, const Expected& e) {
  EXPECT_EQ(segments(t), e.segments);
  EXPECT_EQ(notes(t), e.notes);
  expect_one_state_per_line(t, lines);
  ASSERT_FALSE(t.states.empty());
  EXPECT_EQ(show(t.states.back()), e.last_state);
}

}  // namespace tornivex::toolpath::testing
