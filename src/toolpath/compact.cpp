/*
 * Packs a Toolpath into one binary string: a tag, a header of counts, arrays of doubles, of 32-bit
 * numbers and of bytes, then the text bytes. Values that a reader can derive from an earlier
 * state, a segment or the block's state are left out, and flag bits in the code bytes tell which
 * were written. States are encoded before segments because a segment's feed, tool and name are
 * compared with those of its block's state. Texts are shared through one table, whose totals are
 * final once the non-traces have been added.
 */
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
    // offsets_ starts with a 0 and gains the end of each new text, so its size less one is the
    // next free number, and text n spans offsets n to n + 1.
    auto [it, added] = numbers_.try_emplace(text, static_cast<std::uint32_t>(offsets_.size() - 1));
    if (added) {
      bytes_ += text;
      offsets_.push_back(static_cast<std::uint32_t>(bytes_.size()));
    }
    return it->second;
  }
  // Zero stands for no text, so present ones are shifted by one; an empty but present text still
  // differs from none.
  std::uint32_t optional(const std::optional<std::string>& text) { return text ? index(*text) + 1 : 0; }

  std::uint32_t count() const { return static_cast<std::uint32_t>(offsets_.size() - 1); }
  const std::vector<std::uint32_t>& offsets() const { return offsets_; }
  const std::string& bytes() const { return bytes_; }

 private:
  std::unordered_map<std::string, std::uint32_t> numbers_;
  std::vector<std::uint32_t> offsets_{0};
  std::string bytes_;
};

// Copies the values in native byte order, then pads with zeros so that the next array starts at a
// multiple of 8. Three 32-bit numbers placed at 56 end at 68 and are padded to 72.
template <class T>
void append(std::string& out, const std::vector<T>& values) {
  const std::size_t at = out.size();
  out.resize(at + values.size() * sizeof(T));
  if (!values.empty()) std::memcpy(out.data() + at, values.data(), values.size() * sizeof(T));
  out.resize((out.size() + 7) / 8 * 8, '\0');
}

std::uint8_t code(auto e) { return static_cast<std::uint8_t>(e); }

std::uint32_t u32(std::uint64_t n) { return static_cast<std::uint32_t>(n); }

// The same bits: a value that is not finite repeats like any other.
bool same(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
// Comparing bits also keeps 0.0 and -0.0 apart, so a change of sign alone is written out.
bool same(const Point& a, const Point& b) { return same(a[0], b[0]) && same(a[1], b[1]) && same(a[2], b[2]); }

}  // namespace

std::string to_compact(const Toolpath& t) {
  Texts texts;
  const std::size_t nstate = t.states.size();

  // States first: segments refer to their block's state.
  std::vector<std::uint32_t> state_name(nstate);
  for (std::size_t i = 0; i < nstate; ++i) state_name[i] = texts.optional(t.states[i].tool_name);
  std::vector<double> state_pos, state_modal;
  std::vector<std::uint32_t> state_ints;
  std::vector<std::uint8_t> state_codes;
  state_codes.reserve(nstate * 2);
  // seg moves forward once over the segments during the whole state loop, which relies on their
  // being in block order.
  std::size_t seg = 0;
  Point previous{0, 0, 0};
  for (std::size_t i = 0; i < nstate; ++i) {
    const ToolState& s = t.states[i];
    // The end of this block's last segment, else the previous position.
    Point reference = previous;
    while (seg < t.segments.size() && t.segments[seg].block_index < i) ++seg;
    while (seg < t.segments.size() && t.segments[seg].block_index == i) reference = t.segments[seg++].end;
    const Point position{s.x, s.y, s.z};
    // If a block's last segment ends at (10, 5, 0) and its state stands there too, the position is
    // left out. A block without segments is compared with the state before it, and the first one
    // with the origin.
    const bool pos_given = !same(position, reference);
    if (pos_given) state_pos.insert(state_pos.end(), position.begin(), position.end());
    previous = position;

    const bool modal_given =
        i == 0 ? !(same(s.feed, 0.0) && same(s.speed, 0.0))
               : !(same(s.feed, t.states[i - 1].feed) && same(s.speed, t.states[i - 1].speed));
    if (modal_given) state_modal.insert(state_modal.end(), {s.feed, s.speed});

    const std::uint32_t line = u32(i < t.state_lines.size() ? t.state_lines[i] : 0);
    const std::uint32_t wcs = texts.index(s.active_wcs);
    bool ints_given = true;
    if (i > 0) {
      const ToolState& p = t.states[i - 1];
      const std::uint64_t previous_line = i - 1 < t.state_lines.size() ? t.state_lines[i - 1] : 0;
      ints_given = !(s.tool == p.tool && s.d_offset == p.d_offset && s.active_wcs == p.active_wcs &&
                     state_name[i] == state_name[i - 1] && line == previous_line + 1);
    }
    if (ints_given) state_ints.insert(state_ints.end(), {s.tool, s.d_offset, wcs, state_name[i], line});

    // Motion takes bits 0 and 1, coordinates bit 2, feed mode bit 3, plane bits 4 and 5, spindle
    // bits 6 and 7. An enumerator too large for its field would spill into the next one.
    state_codes.push_back(static_cast<std::uint8_t>(code(s.motion_mode) | code(s.coord_mode) << 2 |
                                                    code(s.feed_mode) << 3 | code(s.plane) << 4 |
                                                    code(s.spindle) << 6));
    // Coolant alone with a written position and written numbers gives 1 + 8 + 32 = 41.
    state_codes.push_back(static_cast<std::uint8_t>(s.coolant | s.css << 1 | s.diameter_mode << 2 | pos_given << 3 |
                                                    modal_given << 4 | ints_given << 5));
  }

  std::vector<double> ends, starts, centres, feeds;
  std::vector<std::uint32_t> blocks, seg_ints;
  std::vector<std::uint8_t> seg_codes;
  blocks.reserve(t.segments.size());
  ends.reserve(t.segments.size() * 3);
  seg_codes.reserve(t.segments.size() * 2);
  for (std::size_t k = 0; k < t.segments.size(); ++k) {
    const Segment& s = t.segments[k];
    ends.insert(ends.end(), s.end.begin(), s.end.end());
    // A start is written for the first segment and wherever the path does not continue from the
    // previous end.
    const bool start_given = k == 0 || !same(s.start, t.segments[k - 1].end);
    if (start_given) starts.insert(starts.end(), s.start.begin(), s.start.end());
    if (s.arc_center) centres.insert(centres.end(), s.arc_center->begin(), s.arc_center->end());
    // A block index beyond the states leaves nothing to derive from, so feed and numbers are then
    // always written.
    const ToolState* block = s.block_index < nstate ? &t.states[s.block_index] : nullptr;
    const bool feed_given = !block || !same(s.feed, block->feed);
    if (feed_given) feeds.push_back(s.feed);
    const std::uint32_t name = texts.optional(s.tool_name);
    const bool ints_given = !block || s.line_number != s.block_index + 1 || s.tool != block->tool ||
                            name != state_name[s.block_index];
    blocks.push_back(u32(s.block_index));
    if (ints_given) seg_ints.insert(seg_ints.end(), {u32(s.line_number), s.tool, name});
    seg_codes.push_back(code(s.motion));
    // An arc that continues the path with its own feed gives 1 + 4 = 5.
    seg_codes.push_back(static_cast<std::uint8_t>(s.arc_center.has_value() | start_given << 1 | feed_given << 2 |
                                                  ints_given << 3));
  }

  std::vector<std::uint32_t> non_traces;
  non_traces.reserve(t.non_traces.size() * 2);
  for (const NonTrace& n : t.non_traces) non_traces.insert(non_traces.end(), {u32(n.line_number), texts.index(n.raison)});

  std::string out = "TPC2";
  // The counts of the optional arrays are divided by their group width, so they count groups, not
  // numbers. This must come after the last call that adds a text. Tag and header take 4 + 48 = 52
  // bytes, padded to 56.
  append(out, std::vector<std::uint32_t>{
                  u32(t.segments.size()), u32(nstate), u32(t.non_traces.size()), texts.count(),
                  u32(texts.bytes().size()), u32(starts.size() / 3), u32(centres.size() / 3), u32(feeds.size()),
                  u32(seg_ints.size() / 3), u32(state_pos.size() / 3), u32(state_modal.size() / 2),
                  u32(state_ints.size() / 5)});
  // This order is part of the format: a reader finds each array by adding up the padded sizes of
  // those before it.
  append(out, ends);
  append(out, starts);
  append(out, centres);
  append(out, feeds);
  append(out, state_pos);
  append(out, state_modal);
  append(out, blocks);
  append(out, seg_ints);
  append(out, state_ints);
  append(out, non_traces);
  append(out, texts.offsets());
  append(out, seg_codes);
  append(out, state_codes);
  // The text bytes come last and unpadded; their length is in the header.
  out += texts.bytes();
  return out;
}

}  // namespace tornivex::toolpath
