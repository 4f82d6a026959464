// The compact form read back gives exactly the JSON form, on a small lathe
// program and on random programs of both dialects.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>

#include "ipc/dispatcher.h"
#include "toolpath/compact.h"
#include "toolpath/model.h"

namespace tornivex::toolpath {
namespace {

// Reads the compact form back into a tool path, section by section.
class Reader {
 public:
  // Keeps a reference, so the bytes must outlive the reader.
  explicit Reader(const std::string& bytes) : bytes_(bytes) {}

  // Sections are consumed front to back, then states are rebuilt before segments, because a
  // segment takes its missing feed, tool and name from the state of its block.
  Toolpath read() {
    EXPECT_EQ(bytes_.substr(0, 4), "TPC2");
    std::uint32_t head[12];
    std::memcpy(head, bytes_.data() + 4, sizeof head);
    // 4 bytes of magic plus 12 counts of 4 bytes make 52, rounded up to a multiple of 8.
    at_ = 56;
    const auto [nseg, nstate, nnon, ntext, ntext_bytes, nstart, ncentre, nfeed, nseg_ints, npos, nmodal, nstate_ints] =
        std::to_array(head);
    // Each `take` moves `at_` on, so the order of these lines is the layout itself.
    const auto ends = take<double>(nseg * 3);
    const auto starts = take<double>(nstart * 3);
    const auto centres = take<double>(ncentre * 3);
    const auto feeds = take<double>(nfeed);
    const auto positions = take<double>(npos * 3);
    const auto modal = take<double>(nmodal * 2);
    const auto blocks = take<std::uint32_t>(nseg);
    const auto seg_ints = take<std::uint32_t>(nseg_ints * 3);
    const auto state_ints = take<std::uint32_t>(nstate_ints * 5);
    const auto nt = take<std::uint32_t>(nnon * 2);
    // One more offset than texts, so the last text has an end too: "AB" and "C" give 0, 2, 3.
    const auto offsets = take<std::uint32_t>(ntext + 1);
    const auto seg_codes = take<std::uint8_t>(nseg * 2);
    const auto state_codes = take<std::uint8_t>(nstate * 2);
    const std::string text_bytes = bytes_.substr(at_, ntext_bytes);
    EXPECT_EQ(at_ + ntext_bytes, bytes_.size());
    auto text = [&](std::uint32_t i) { return text_bytes.substr(offsets[i], offsets[i + 1] - offsets[i]); };
    // Index 0 means no text; 1 stands for text 0.
    auto optional = [&](std::uint32_t i) { return i ? std::optional<std::string>(text(i - 1)) : std::nullopt; };
    auto point = [](const std::vector<double>& v, std::size_t k) { return Point{v[k * 3], v[k * 3 + 1], v[k * 3 + 2]}; };

    Toolpath t;
    std::vector<std::uint32_t> names(nstate);
    std::size_t pos = 0, mod = 0, ints = 0, seg = 0;
    Point previous{0, 0, 0};
    for (std::uint32_t i = 0; i < nstate; ++i) {
      const std::uint8_t a = state_codes[i * 2], b = state_codes[i * 2 + 1];
      ToolState s;
      // From the lowest bit: motion 2 bits, coordinates 1, feed mode 1, plane 2, spindle 2. So
      // 0x56 gives motion 2, coordinates 1, feed mode 0, plane 1, spindle 1.
      s.motion_mode = static_cast<MotionMode>(a & 3);
      s.coord_mode = static_cast<CoordMode>(a >> 2 & 1);
      s.feed_mode = static_cast<FeedMode>(a >> 3 & 1);
      s.plane = static_cast<Plane>(a >> 4 & 3);
      s.spindle = static_cast<Spindle>(a >> 6 & 3);
      s.coolant = b & 1, s.css = b >> 1 & 1, s.diameter_mode = b >> 2 & 1;
      // A state stands where the last segment of its block ends, or where the previous state stood
      // if it has none. `seg` never moves back, so blocks must ascend: with blocks 0, 2, 2, state
      // 1 keeps the end of segment 0 and state 2 takes that of segment 2.
      Point p = previous;
      while (seg < nseg && blocks[seg] < i) ++seg;
      while (seg < nseg && blocks[seg] == i) p = point(ends, seg++);
      // A stored position overrides the one worked out from segments.
      if (b >> 3 & 1) p = point(positions, pos++);
      s.x = p[0], s.y = p[1], s.z = p[2];
      previous = p;
      // Feed and speed are stored together or inherited together; a first state without them keeps
      // the ToolState defaults.
      if (b >> 4 & 1) {
        s.feed = modal[mod * 2], s.speed = modal[mod * 2 + 1];
        ++mod;
      } else if (i > 0) {
        s.feed = t.states[i - 1].feed, s.speed = t.states[i - 1].speed;
      }
      if (b >> 5 & 1) {
        // The text index u[2] counts from 0, while the name index u[3] uses 0 for none.
        const std::uint32_t* u = &state_ints[ints++ * 5];
        s.tool = u[0], s.d_offset = u[1], s.active_wcs = text(u[2]), names[i] = u[3];
        t.state_lines.push_back(u[4]);
      } else {
        // Needs a predecessor, so the first state must have bit 5 set. The line then goes up by
        // one.
        const ToolState& q = t.states[i - 1];
        s.tool = q.tool, s.d_offset = q.d_offset, s.active_wcs = q.active_wcs, names[i] = names[i - 1];
        t.state_lines.push_back(t.state_lines.back() + 1);
      }
      s.tool_name = optional(names[i]);
      t.states.push_back(s);
    }
    std::size_t start = 0, centre = 0, feed = 0, sints = 0;
    for (std::uint32_t k = 0; k < nseg; ++k) {
      // Set bits mark stored values: 1 centre, 2 start, 4 feed, 8 line, tool and name. Without bit
      // 1 there is no centre; the others fall back on earlier data.
      const std::uint8_t flags = seg_codes[k * 2 + 1];
      Segment s;
      s.block_index = blocks[k];
      s.motion = static_cast<MotionMode>(seg_codes[k * 2]);
      s.end = point(ends, k);
      // The first segment has no predecessor and must carry its start.
      s.start = flags & 2 ? point(starts, start++) : t.segments.back().end;
      if (flags & 1) s.arc_center = point(centres, centre++);
      s.feed = flags & 4 ? feeds[feed++] : t.states[s.block_index].feed;
      if (flags & 8) {
        const std::uint32_t* u = &seg_ints[sints++ * 3];
        s.line_number = u[0], s.tool = u[1], s.tool_name = optional(u[2]);
      } else {
        s.line_number = s.block_index + 1, s.tool = t.states[s.block_index].tool;
        s.tool_name = optional(names[s.block_index]);
      }
      t.segments.push_back(s);
    }
    for (std::uint32_t i = 0; i < nnon; ++i) t.non_traces.push_back({nt[i * 2], text(nt[i * 2 + 1])});
    return t;
  }

 private:
  template <class T>
  std::vector<T> take(std::size_t n) {
    EXPECT_EQ(at_ % 8, 0u);
    std::vector<T> out(n);
    // Copied rather than cast, as string data need not be aligned for T.
    if (n) std::memcpy(out.data(), bytes_.data() + at_, n * sizeof(T));
    // Rounds up to 8: three 4-byte values from 56 end at 68, so the next section starts at 72.
    at_ = (at_ + n * sizeof(T) + 7) / 8 * 8;
    return out;
  }
  const std::string& bytes_;
  std::size_t at_ = 0;
};

class CompactForm : public ::testing::Test {
 protected:
  // Both answers for the same arguments: the compact one read back, written as JSON, and the JSON one.
  void expect_same(const nlohmann::json& args) {
    const auto json = dispatcher_.call("compute_toolpath", ipc::Payload{args});
    const auto compact = dispatcher_.call("compute_toolpath_compact", ipc::Payload{args});
    // A wrong kind ends this call only; the test goes on with its next arguments.
    ASSERT_EQ(json.kind, ipc::Answer::Kind::Json);
    ASSERT_EQ(compact.kind, ipc::Answer::Kind::Bytes);
    EXPECT_EQ(to_json(Reader(compact.body).read()), json.body) << args.dump();
    // What repeats is left out: a long program comes in far fewer bytes than its JSON.
    if (json.body.size() > 100000) {
      EXPECT_LT(compact.body.size() * 4, json.body.size());
    }
  }
  // Declared before the dispatcher, which is given its address, so it is built first and destroyed
  // last.
  lancement::FichiersLancement lancement_;
  ipc::Dispatcher dispatcher_{ipc::Context{AppHandle{}, &lancement_}};
};

constexpr const char* kLathe =
    "O0001\nN10 G18 G21 G40 G99\nN20 T0101 ; EBAUCHE\nN30 G96 S180 M3\nN40 G0 X50 Z2\n"
    "N50 G1 X40 Z-20 F0.25\nN60 G2 X40 Z-40 R1\nN70 G28 U0 W0\n\nN80 T0202 ; FINITION\nN90 G0 X30 Z2\n"
    "N100 G1 Z-10 F0.1\nN110 G3 X40 Z-15 R5\nN120 M30\n";

TEST_F(CompactForm, LatheProgramWithArcsAndNotes) {
  expect_same({{"source", kLathe}, {"dialect", "fanuc"}});
  expect_same({{"source", ""}});
  // An overflowing coordinate, written as null in JSON, stays as it is.
  expect_same({{"source", "G1 X1" + std::string(400, '9')}, {"dialect", "fanuc"}});
}

// Random lines of words both dialects read, with names, arcs by centre and
// by radius, comments and stray text.
std::string random_program(std::mt19937& rng, bool siemens) {
  // The four motion words must stay first: `% 4` below picks among them.
  static const char* words[] = {"G0", "G1", "G2", "G3", "G90", "G91", "G17", "G18", "G19", "G94", "G95", "G96",
                                "G97", "M3", "M4", "M5", "M8", "G54", "G55", "D1", "D2", "T0101", "T3", "G28 U0 W0"};
  std::uniform_int_distribution<int> pick(0, 99), word(0, std::size(words) - 1);
  std::uniform_real_distribution<double> value(-60, 60);
  std::string out;
  for (int line = 0; line < 400; ++line) {
    // One draw decides the whole line: 42 gives a random word, a motion word, X, Z, I, K and a
    // radius, while 85 gives just X and Z.
    const int kind = pick(rng);
    if (kind < 5) {
      out += "\n";
      continue;
    }
    if (kind < 10) out += siemens ? "T=\"FINI\" " : "(COMMENT T5) ";
    if (kind < 60) out += std::string(words[word(rng)]) + " ";
    if (kind < 80) out += std::string(words[word(rng) % 4]) + " ";
    out += "X" + std::to_string(value(rng)) + " Z" + std::to_string(value(rng));
    if (kind % 3 == 0) out += " I" + std::to_string(value(rng) / 4) + " K" + std::to_string(value(rng) / 4);
    if (kind % 7 == 0) out += (siemens ? " CR=" : " R") + std::to_string(value(rng));
    // Zero has already left as a blank line, so this runs from F0.11 to F0.99.
    if (kind % 11 == 0) out += " F0." + std::to_string(kind);
    out += "\n";
  }
  return out;
}

TEST_F(CompactForm, RandomProgramsOfBothDialects) {
  // The fixed seed repeats the same programs with a given standard library; sharing the engine
  // makes the six differ.
  std::mt19937 rng(20261217);
  for (int i = 0; i < 6; ++i) {
    const bool siemens = i % 2;
    // System B falls on runs 0 (fanuc) and 3 (siemens), so both dialects meet both systems.
    expect_same({{"source", random_program(rng, siemens)},
                 {"dialect", siemens ? "siemens" : "fanuc"},
                 {"systeme", i % 3 == 0 ? "B" : "A"}});
  }
}

}  // namespace
}  // namespace tornivex::toolpath
