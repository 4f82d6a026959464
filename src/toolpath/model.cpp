#include "toolpath/model.h"

#include <charconv>
#include <cmath>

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

namespace {

void put_integer(std::string& out, std::uint64_t n) {
  char buf[24];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
}

// The written form of json::append_double, with a fast path for the values a
// program mostly gives: at most six decimals and below 1e9. At this size only
// one integer m can read back as a·10^6, so when m·10^-6 reads back exactly as
// a, m without its trailing zeros holds the shortest digits, written plain as
// the shortest printer writes every value from 1e-5 on.
void put_double(std::string& out, double d) {
  if (d == 0) {
    out += std::signbit(d) ? "-0.0" : "0.0";
    return;
  }
  const double a = std::fabs(d);
  const double m = std::nearbyint(a * 1e6);
  if (a < 1e-5 || a >= 1e9 || m / 1e6 != a) {
    json::append_double(out, d);
    return;
  }
  auto digits = static_cast<std::uint64_t>(m);  // below 1e15: exact
  std::size_t decimals = 6;
  while (decimals > 0 && digits % 10 == 0) {
    digits /= 10;
    --decimals;
  }
  char buf[24];
  const auto n = static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, digits).ptr - buf);
  if (d < 0) out += '-';
  if (decimals == 0) {
    out.append(buf, n);
    out += ".0";
  } else if (n > decimals) {
    out.append(buf, n - decimals);
    out += '.';
    out.append(buf + n - decimals, decimals);
  } else {
    out += "0.";
    out.append(decimals - n, '0');
    out.append(buf, n);
  }
}

void put_point(std::string& out, const Point& p) {
  out += '[';
  put_double(out, p[0]);
  out += ',';
  put_double(out, p[1]);
  out += ',';
  put_double(out, p[2]);
  out += ']';
}

template <class E>
void put_name(std::string& out, E e) {
  out += '"';
  out += written_name(e);
  out += '"';
}

void put_text(std::string& out, const std::optional<std::string>& text) {
  if (text) {
    json::append_string(out, *text);
  } else {
    out += "null";
  }
}

void put_bool(std::string& out, bool b) { out += b ? "true" : "false"; }

void put(std::string& out, const Segment& s) {
  out += R"({"block_index":)";
  put_integer(out, s.block_index);
  out += R"(,"line_number":)";
  put_integer(out, s.line_number);
  out += R"(,"start":)";
  put_point(out, s.start);
  out += R"(,"end":)";
  put_point(out, s.end);
  out += R"(,"motion":)";
  put_name(out, s.motion);
  out += R"(,"feed":)";
  put_double(out, s.feed);
  out += R"(,"tool":)";
  put_integer(out, s.tool);
  out += R"(,"arc_center":)";
  if (s.arc_center) {
    put_point(out, *s.arc_center);
  } else {
    out += "null";
  }
  out += R"(,"tool_name":)";
  put_text(out, s.tool_name);
  out += '}';
}

void put(std::string& out, const ToolState& s) {
  out += R"({"x":)";
  put_double(out, s.x);
  out += R"(,"y":)";
  put_double(out, s.y);
  out += R"(,"z":)";
  put_double(out, s.z);
  out += R"(,"feed":)";
  put_double(out, s.feed);
  out += R"(,"speed":)";
  put_double(out, s.speed);
  out += R"(,"tool":)";
  put_integer(out, s.tool);
  out += R"(,"d_offset":)";
  put_integer(out, s.d_offset);
  out += R"(,"motion_mode":)";
  put_name(out, s.motion_mode);
  out += R"(,"coord_mode":)";
  put_name(out, s.coord_mode);
  out += R"(,"feed_mode":)";
  put_name(out, s.feed_mode);
  out += R"(,"plane":)";
  put_name(out, s.plane);
  out += R"(,"spindle":)";
  put_name(out, s.spindle);
  out += R"(,"coolant":)";
  put_bool(out, s.coolant);
  out += R"(,"active_wcs":)";
  json::append_string(out, s.active_wcs);
  out += R"(,"tool_name":)";
  put_text(out, s.tool_name);
  out += R"(,"css":)";
  put_bool(out, s.css);
  out += R"(,"diameter_mode":)";
  put_bool(out, s.diameter_mode);
  out += '}';
}

void put(std::string& out, const NonTrace& n) {
  out += R"({"line_number":)";
  put_integer(out, n.line_number);
  out += R"(,"raison":)";
  json::append_string(out, n.raison);
  out += '}';
}

void put(std::string& out, std::uint64_t n) { put_integer(out, n); }

template <class T>
void put_list(std::string& out, const std::vector<T>& list) {
  out += '[';
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += ',';
    put(out, list[i]);
  }
  out += ']';
}

}  // namespace

std::string to_json(const Toolpath& t) {
  std::string out;
  out.reserve(128);
  out += R"({"segments":)";
  put_list(out, t.segments);
  out += R"(,"states":)";
  put_list(out, t.states);
  out += R"(,"state_lines":)";
  put_list(out, t.state_lines);
  out += R"(,"non_traces":)";
  put_list(out, t.non_traces);
  out += '}';
  return out;
}

}  // namespace tornivex::toolpath
