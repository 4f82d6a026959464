/*
 * Writes a tool path as JSON text and gives the enumerations their written codes. to_json owns the
 * string and drives a RecordWriter, whose list hands each item to the matching record overload.
 * Keys, numbers and codes gather in a fixed buffer, while texts empty it first and go straight to
 * the string, which keeps the output in order. The writer's destructor delivers what is left.
 */
#include "toolpath/model.h"

#include <charconv>
#include <cstring>

namespace tornivex::toolpath {

// The value is the index into the table, so the names must stay in the order of the enumeration;
// there is no range check.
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
  // M5 leads because Spindle counts the stopped state as 0.
  static constexpr std::string_view names[] = {"M5", "M3", "M4"};
  return names[static_cast<std::size_t>(s)];
}

namespace {

// Appends records to the output through a small staging buffer, so that the
// fixed keys and numbers of a record reach the output in one append. Texts
// go straight to the output.
class RecordWriter {
 public:
  explicit RecordWriter(std::string& out) : out_(out) {}
  // The last bytes reach the string here, so the string is complete only once the writer is gone.
  ~RecordWriter() { flush(); }

  // A fixed text: its length is known here, so the copy is a few moves.
  template <std::size_t N>
  void put(const char (&literal)[N]) {
    // N counts the closing zero, which is not copied. A literal that fits the empty buffer fits
    // after a flush, so one test is enough.
    static_assert(N <= sizeof buf_);
    if (used_ + (N - 1) > sizeof buf_) flush();
    std::memcpy(buf_ + used_, literal, N - 1);
    used_ += N - 1;
  }

  void put(char c) {
    if (used_ == sizeof buf_) flush();
    buf_[used_++] = c;
  }

  void integer(std::uint64_t n) {
    // 20 is the digit count of the largest 64-bit value, 18446744073709551615, so the conversion
    // cannot run out of room.
    if (used_ + 20 > sizeof buf_) flush();
    used_ = static_cast<std::size_t>(std::to_chars(buf_ + used_, buf_ + sizeof buf_, n).ptr - buf_);
  }

  void boolean(bool b) {
    if (b) {
      put("true");
    } else {
      put("false");
    }
  }

  // An enumeration's written name: a code of at most three characters.
  template <class E>
  void name(E e) {
    const std::string_view n = written_name(e);
    // The 2 is for the quotes. The codes hold nothing to escape, so they can bypass the string
    // writer.
    if (used_ + n.size() + 2 > sizeof buf_) flush();
    buf_[used_++] = '"';
    std::memcpy(buf_ + used_, n.data(), n.size());
    used_ += n.size();
    buf_[used_++] = '"';
  }

  void text(std::string_view t) {
    // Without this the text would land ahead of the key still waiting in the buffer.
    flush();
    json::append_string(out_, t);
  }

  void optional_text(const std::optional<std::string>& t) {
    if (t) {
      text(*t);
    } else {
      put("null");
    }
  }

  void number(double d) {
    // Reserves the longest number text beforehand, as write_double is given no end of buffer.
    if (used_ + json::kMaxDoubleText > sizeof buf_) flush();
    used_ = static_cast<std::size_t>(json::write_double(buf_ + used_, d) - buf_);
  }

  void point(const Point& p) {
    put('[');
    number(p[0]);
    put(',');
    number(p[1]);
    put(',');
    number(p[2]);
    put(']');
  }

  void record(const Segment& s) {
    put(R"({"block_index":)");
    integer(s.block_index);
    put(R"(,"line_number":)");
    integer(s.line_number);
    put(R"(,"start":)");
    point(s.start);
    put(R"(,"end":)");
    point(s.end);
    put(R"(,"motion":)");
    name(s.motion);
    put(R"(,"feed":)");
    number(s.feed);
    put(R"(,"tool":)");
    integer(s.tool);
    put(R"(,"arc_center":)");
    // An absent centre is written as null rather than left out, so segments all carry the same
    // keys.
    if (s.arc_center) {
      point(*s.arc_center);
    } else {
      put("null");
    }
    put(R"(,"tool_name":)");
    optional_text(s.tool_name);
    put('}');
  }

  void record(const ToolState& s) {
    put(R"({"x":)");
    number(s.x);
    put(R"(,"y":)");
    number(s.y);
    put(R"(,"z":)");
    number(s.z);
    put(R"(,"feed":)");
    number(s.feed);
    put(R"(,"speed":)");
    number(s.speed);
    put(R"(,"tool":)");
    integer(s.tool);
    put(R"(,"d_offset":)");
    integer(s.d_offset);
    put(R"(,"motion_mode":)");
    name(s.motion_mode);
    put(R"(,"coord_mode":)");
    name(s.coord_mode);
    put(R"(,"feed_mode":)");
    name(s.feed_mode);
    put(R"(,"plane":)");
    name(s.plane);
    put(R"(,"spindle":)");
    name(s.spindle);
    put(R"(,"coolant":)");
    boolean(s.coolant);
    put(R"(,"active_wcs":)");
    text(s.active_wcs);
    put(R"(,"tool_name":)");
    optional_text(s.tool_name);
    put(R"(,"css":)");
    boolean(s.css);
    put(R"(,"diameter_mode":)");
    boolean(s.diameter_mode);
    put('}');
  }

  void record(const NonTrace& n) {
    put(R"({"line_number":)");
    integer(n.line_number);
    put(R"(,"raison":)");
    text(n.raison);
    put('}');
  }

  // Lets list write the state lines with the same code as the records.
  void record(std::uint64_t n) { integer(n); }

  // The comma goes before every item but the first, so an empty list gives "[]".
  template <class T>
  void list(const std::vector<T>& items) {
    put('[');
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0) put(',');
      record(items[i]);
    }
    put(']');
  }

 private:
  void flush() {
    out_.append(buf_, used_);
    used_ = 0;
  }

  std::string& out_;
  char buf_[512];
  std::size_t used_ = 0;
};

}  // namespace

std::string to_json(const Toolpath& t) {
  std::string out;
  out.reserve(128);
  {
    RecordWriter w(out);
    w.put(R"({"segments":)");
    w.list(t.segments);
    w.put(R"(,"states":)");
    w.list(t.states);
    w.put(R"(,"state_lines":)");
    w.list(t.state_lines);
    w.put(R"(,"non_traces":)");
    w.list(t.non_traces);
    w.put('}');
  }
  return out;
}

}  // namespace tornivex::toolpath
