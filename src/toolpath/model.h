#pragma once

// The tool path of a lathe program: drawn moves, the modal state after every
// line, and the lines that are not drawn with the reason why. x always holds
// a radius-side value; the page doubles it for display in diameter mode.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/writer.h"

namespace tornivex::toolpath {

enum class MotionMode : std::uint8_t { G0, G1, G2, G3 };
enum class CoordMode : std::uint8_t { G90, G91 };
enum class FeedMode : std::uint8_t { G94, G95 };
enum class Plane : std::uint8_t { G17, G18, G19 };
// Stopped first.
enum class Spindle : std::uint8_t { M5, M3, M4 };

std::string_view written_name(MotionMode m);
std::string_view written_name(CoordMode m);
std::string_view written_name(FeedMode m);
std::string_view written_name(Plane p);
std::string_view written_name(Spindle s);

using Point = json::Point;

struct Segment {
  std::uint64_t block_index = 0;  // position in the parse result's block list
  std::uint64_t line_number = 0;
  Point start{};
  Point end{};
  MotionMode motion = MotionMode::G0;
  double feed = 0;
  std::uint32_t tool = 0;
  std::optional<Point> arc_center;  // absent: an arc drawn as its chord
  std::optional<std::string> tool_name;
};

struct ToolState {
  double x = 0;
  double y = 0;
  double z = 0;
  double feed = 0;
  double speed = 0;  // rev/min, or m/min under constant cutting speed
  std::uint32_t tool = 0;
  std::uint32_t d_offset = 0;
  MotionMode motion_mode = MotionMode::G0;
  CoordMode coord_mode = CoordMode::G90;
  FeedMode feed_mode = FeedMode::G94;
  Plane plane = Plane::G17;
  Spindle spindle = Spindle::M5;
  bool coolant = false;
  std::string active_wcs = "G54";
  std::optional<std::string> tool_name;
  bool css = false;
  bool diameter_mode = false;
};

struct NonTrace {
  std::uint64_t line_number = 0;
  std::string raison;
};

struct Toolpath {
  std::vector<Segment> segments;
  std::vector<ToolState> states;
  std::vector<std::uint64_t> state_lines;  // line after which states[i] holds
  std::vector<NonTrace> non_traces;
};

// The compact JSON text of a tool path, every record with its keys in field
// order, in the written forms of the result encoding. Large programs give
// tens of megabytes, so the records are appended straight to one buffer,
// which starts with room for 128 bytes and grows.
std::string to_json(const Toolpath& t);

}  // namespace tornivex::toolpath
