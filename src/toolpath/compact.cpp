#include "toolpath/compact.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace tornivex::toolpath {

static_assert(std::endian::native == std::endian::little, "the page reads the compact form as little-endian");

namespace {

// Each distinct text once, numbered in order of first use.
class Texts {
 public:
  std::uint32_t index(const std::string& text) {
    auto [it, added] = numbers_.try_emplace(text, static_cast<std::uint32_t>(offsets_.size() - 1));
    if (added) {
      bytes_ += text;
      offsets_.push_back(static_cast<std::uint32_t>(bytes_.size()));
    }
    return it->second;
  }
  std::uint32_t optional(const std::optional<std::string>& text) { return text ? index(*text) + 1 : 0; }

  std::uint32_t count() const { return static_cast<std::uint32_t>(offsets_.size() - 1); }
  const std::vector<std::uint32_t>& offsets() const { return offsets_; }
  const std::string& bytes() const { return bytes_; }

 private:
  std::unordered_map<std::string, std::uint32_t> numbers_;
  std::vector<std::uint32_t> offsets_{0};
  std::string bytes_;
};

template <class T>
void append(std::string& out, const std::vector<T>& values) {
  const std::size_t at = out.size();
  out.resize(at + values.size() * sizeof(T));
  if (!values.empty()) std::memcpy(out.data() + at, values.data(), values.size() * sizeof(T));
  out.resize((out.size() + 7) / 8 * 8, '\0');
}

template <class E>
std::uint8_t code(E e) {
  return static_cast<std::uint8_t>(e);
}

std::uint32_t u32(std::uint64_t n) { return static_cast<std::uint32_t>(n); }

}  // namespace

std::string to_compact(const Toolpath& t) {
  Texts texts;
  std::vector<double> seg_f64, st_f64;
  std::vector<std::uint32_t> seg_u32, st_u32, nt_u32;
  std::vector<std::uint8_t> seg_u8, st_u8;
  seg_f64.reserve(t.segments.size() * 10);
  seg_u32.reserve(t.segments.size() * 4);
  seg_u8.reserve(t.segments.size() * 2);
  for (const Segment& s : t.segments) {
    const Point c = s.arc_center.value_or(Point{0, 0, 0});
    seg_f64.insert(seg_f64.end(), {s.start[0], s.start[1], s.start[2], s.end[0], s.end[1], s.end[2], c[0], c[1], c[2],
                                   s.feed});
    seg_u32.insert(seg_u32.end(), {u32(s.block_index), u32(s.line_number), s.tool, texts.optional(s.tool_name)});
    seg_u8.insert(seg_u8.end(), {code(s.motion), static_cast<std::uint8_t>(s.arc_center.has_value())});
  }
  st_f64.reserve(t.states.size() * 5);
  st_u32.reserve(t.states.size() * 5);
  st_u8.reserve(t.states.size() * 8);
  for (std::size_t i = 0; i < t.states.size(); ++i) {
    const ToolState& s = t.states[i];
    st_f64.insert(st_f64.end(), {s.x, s.y, s.z, s.feed, s.speed});
    st_u32.insert(st_u32.end(), {s.tool, s.d_offset, texts.index(s.active_wcs), texts.optional(s.tool_name),
                                 u32(i < t.state_lines.size() ? t.state_lines[i] : 0)});
    st_u8.insert(st_u8.end(), {code(s.motion_mode), code(s.coord_mode), code(s.feed_mode), code(s.plane),
                               code(s.spindle), static_cast<std::uint8_t>(s.coolant), static_cast<std::uint8_t>(s.css),
                               static_cast<std::uint8_t>(s.diameter_mode)});
  }
  nt_u32.reserve(t.non_traces.size() * 2);
  for (const NonTrace& n : t.non_traces) nt_u32.insert(nt_u32.end(), {u32(n.line_number), texts.index(n.raison)});

  std::string out = "TPC1";
  append(out, std::vector<std::uint32_t>{u32(t.segments.size()), u32(t.states.size()), u32(t.non_traces.size()),
                                         texts.count(), u32(texts.bytes().size())});
  out.reserve(out.size() + (seg_f64.size() + st_f64.size()) * 8 +
              (seg_u32.size() + st_u32.size() + nt_u32.size() + texts.offsets().size()) * 4 + seg_u8.size() +
              st_u8.size() + texts.bytes().size() + 64);
  append(out, seg_f64);
  append(out, st_f64);
  append(out, seg_u32);
  append(out, st_u32);
  append(out, nt_u32);
  append(out, texts.offsets());
  append(out, seg_u8);
  append(out, st_u8);
  out += texts.bytes();
  return out;
}

}  // namespace tornivex::toolpath
