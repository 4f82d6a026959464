// The compact form read back gives exactly the JSON form, on a small lathe
// program and on random programs of both dialects.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "ipc/dispatcher.h"
#include "ipc/worker_pool.h"
#include "toolpath/compact.h"
#include "toolpath/model.h"

namespace tornivex::toolpath {
namespace {

// Reads the compact form back into a tool path, section by section.
class Reader {
 public:
  explicit Reader(const std::string& bytes) : bytes_(bytes) {}

  Toolpath read() {
    EXPECT_EQ(bytes_.substr(0, 4), "TPC1");
    std::uint32_t head[5];
    std::memcpy(head, bytes_.data() + 4, sizeof head);
    at_ = 24;
    const std::uint32_t nseg = head[0], nstate = head[1], nnon = head[2], ntext = head[3];
    const auto seg_f64 = take<double>(nseg * 10);
    const auto st_f64 = take<double>(nstate * 5);
    const auto seg_u32 = take<std::uint32_t>(nseg * 4);
    const auto st_u32 = take<std::uint32_t>(nstate * 5);
    const auto nt_u32 = take<std::uint32_t>(nnon * 2);
    const auto offsets = take<std::uint32_t>(ntext + 1);
    const auto seg_u8 = take<std::uint8_t>(nseg * 2);
    const auto st_u8 = take<std::uint8_t>(nstate * 8);
    const std::string text_bytes = bytes_.substr(at_, head[4]);
    EXPECT_EQ(at_ + head[4], bytes_.size());
    auto text = [&](std::uint32_t i) { return text_bytes.substr(offsets[i], offsets[i + 1] - offsets[i]); };
    auto optional = [&](std::uint32_t i) { return i ? std::optional<std::string>(text(i - 1)) : std::nullopt; };

    Toolpath t;
    for (std::uint32_t i = 0; i < nseg; ++i) {
      const double* f = &seg_f64[i * 10];
      Segment s;
      s.block_index = seg_u32[i * 4];
      s.line_number = seg_u32[i * 4 + 1];
      s.start = {f[0], f[1], f[2]};
      s.end = {f[3], f[4], f[5]};
      if (seg_u8[i * 2 + 1]) s.arc_center = Point{f[6], f[7], f[8]};
      s.feed = f[9];
      s.tool = seg_u32[i * 4 + 2];
      s.tool_name = optional(seg_u32[i * 4 + 3]);
      s.motion = static_cast<MotionMode>(seg_u8[i * 2]);
      t.segments.push_back(s);
    }
    for (std::uint32_t i = 0; i < nstate; ++i) {
      const double* f = &st_f64[i * 5];
      const std::uint32_t* u = &st_u32[i * 5];
      const std::uint8_t* b = &st_u8[i * 8];
      ToolState s;
      s.x = f[0], s.y = f[1], s.z = f[2], s.feed = f[3], s.speed = f[4];
      s.tool = u[0], s.d_offset = u[1], s.active_wcs = text(u[2]), s.tool_name = optional(u[3]);
      s.motion_mode = static_cast<MotionMode>(b[0]);
      s.coord_mode = static_cast<CoordMode>(b[1]);
      s.feed_mode = static_cast<FeedMode>(b[2]);
      s.plane = static_cast<Plane>(b[3]);
      s.spindle = static_cast<Spindle>(b[4]);
      s.coolant = b[5], s.css = b[6], s.diameter_mode = b[7];
      t.states.push_back(s);
      t.state_lines.push_back(u[4]);
    }
    for (std::uint32_t i = 0; i < nnon; ++i) t.non_traces.push_back({nt_u32[i * 2], text(nt_u32[i * 2 + 1])});
    return t;
  }

 private:
  template <class T>
  std::vector<T> take(std::size_t n) {
    EXPECT_EQ(at_ % 8, 0u);
    std::vector<T> out(n);
    if (n) std::memcpy(out.data(), bytes_.data() + at_, n * sizeof(T));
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
    ASSERT_EQ(json.kind, ipc::Answer::Kind::Json);
    ASSERT_EQ(compact.kind, ipc::Answer::Kind::Bytes);
    EXPECT_EQ(to_json(Reader(compact.body).read()), json.body) << args.dump();
  }
  lancement::FichiersLancement lancement_;
  ipc::WorkerPool pool_{1};
  ipc::Dispatcher dispatcher_{ipc::Context{AppHandle{}, &lancement_}, pool_};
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
  static const char* words[] = {"G0", "G1", "G2", "G3", "G90", "G91", "G17", "G18", "G19", "G94", "G95", "G96",
                                "G97", "M3", "M4", "M5", "M8", "G54", "G55", "D1", "D2", "T0101", "T3", "G28 U0 W0"};
  std::uniform_int_distribution<int> pick(0, 99), word(0, std::size(words) - 1);
  std::uniform_real_distribution<double> value(-60, 60);
  std::string out;
  for (int line = 0; line < 400; ++line) {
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
    if (kind % 11 == 0) out += " F0." + std::to_string(kind);
    out += "\n";
  }
  return out;
}

TEST_F(CompactForm, RandomProgramsOfBothDialects) {
  std::mt19937 rng(20261217);
  for (int i = 0; i < 6; ++i) {
    const bool siemens = i % 2;
    expect_same({{"source", random_program(rng, siemens)},
                 {"dialect", siemens ? "siemens" : "fanuc"},
                 {"systeme", i % 3 == 0 ? "B" : "A"}});
  }
}

}  // namespace
}  // namespace tornivex::toolpath
