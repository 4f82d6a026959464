#include "toolpath/model.h"

namespace tornivex::toolpath {

std::string_view written_name(MotionMode m) {
  static constexpr std::string_view names[] = {"G0", "G1", "G2", "G3"};
  return names[static_cast<std::size_t>(m)];
}

std::string_view written_name(CoordMode m) { return m == CoordMode::G90 ? "G90" : "G91"; }

std::string_view written_name(FeedMode m) { return m == FeedMode::G94 ? "G94" : "G95"; }

std::string_view written_name(Plane p) {
  static constexpr std::string_view names[] = {"G17", "G18", "G19"};
  return names[static_cast<std::size_t>(p)];
}

std::string_view written_name(Spindle s) {
  static constexpr std::string_view names[] = {"M5", "M3", "M4"};
  return names[static_cast<std::size_t>(s)];
}

void write_json(json::Writer& w, const Segment& s) {
  w.begin_object();
  w.field("block_index", s.block_index);
  w.field("line_number", s.line_number);
  w.field("start", s.start);
  w.field("end", s.end);
  w.field("motion", s.motion);
  w.field("feed", s.feed);
  w.field("tool", s.tool);
  w.field("arc_center", s.arc_center);
  w.field("tool_name", s.tool_name);
  w.end_object();
}

void write_json(json::Writer& w, const ToolState& s) {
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

void write_json(json::Writer& w, const NonTrace& n) {
  w.begin_object();
  w.field("line_number", n.line_number);
  w.field("raison", n.raison);
  w.end_object();
}

void write_json(json::Writer& w, const Toolpath& t) {
  w.begin_object();
  w.field("segments", t.segments);
  w.field("states", t.states);
  w.field("state_lines", t.state_lines);
  w.field("non_traces", t.non_traces);
  w.end_object();
}

}  // namespace tornivex::toolpath
