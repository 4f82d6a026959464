// Arc centres of the Fanuc walker beside those of LinuxCNC's rs274
// interpreter (lathe diameter mode G7, plane G18).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "dossier_temporaire.h"
#include "toolpath/toolpath.h"

extern char** environ;

namespace tornivex::toolpath {
namespace {

namespace fs = std::filesystem;

// One arc from a rapid start point; X values are diameters, I and K radii.
struct Arc {
  const char* name;
  double start_x, start_z;
  bool incremental;  // G91: X and Z are increments
  int g;             // 2 or 3
  double x, z;
  std::optional<double> r;
  double i, k;
  double center_x, center_z;  // radius side, as rs274 computes it
};

const Arc kArcs[] = {
    {"RAbsoluteCw", 40, 0, false, 2, 60, -10, 10, 0, 0, 30, 0},
    {"RAbsoluteCcw", 40, 0, false, 3, 60, -10, 10, 0, 0, 20, -10},
    {"RNegativeCw", 40, 2, false, 2, 60, -20, -15, 0, 0, 16.90848575730562, -12.677961019406537},
    {"RNegativeCcw", 40, 2, false, 3, 60, -20, -15, 0, 0, 33.09151424269438, -5.3220389805934634},
    {"RIncrementalCw", 60, -30, true, 2, 10, -10, 10, 0, 0, 39.916198487095663, -31.291900756452169},
    {"RIncrementalCcw", 50.8, -3.25, true, 3, -12.4, -7.7, 7.3, 0, 0, 18.115860765982696, -3.7309528245574972},
    {"RDecimalsCcw", 35.5, -1.2, false, 3, 47.25, -13.9, 9.5, 0, 0, 14.854945964918743, -10.248130311504124},
    {"RLargeNearlyStraight", 40, 0, false, 2, 40, -10, 100, 0, 0, 119.87492177719089, -5},
    {"IKAbsoluteCw", 40, 0, false, 2, 56, -8, std::nullopt, 4, -4, 24, -4},
    {"IKAbsoluteCcw", 40, 0, false, 3, 56, -4, std::nullopt, 3, -4, 23, -4},
    {"IKIncrementalCw", 30, -10, true, 2, 2, 7, std::nullopt, -3, 4, 12, -6},
    {"IKIncrementalCcw", 50, 5, true, 3, -5, -12.5, std::nullopt, 0, -6.5, 25, -1.5},
};

// The number as program text, multiplied by `scale`; every value of the
// table has at most two decimals, so the scaled ones are whole.
std::string number(double v, double scale) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f", v * scale);
  return buf;
}

// The arc's two lines: the rapid to its start and the arc itself.
std::string arc_lines(const Arc& a, double scale) {
  std::string s = "G90 G0 X" + number(a.start_x, scale) + " Z" + number(a.start_z, scale) + "\n";
  s += std::string(a.incremental ? "G91" : "G90") + " G" + std::to_string(a.g) + " X" + number(a.x, scale) + " Z" +
       number(a.z, scale);
  if (a.r) {
    s += " R" + number(*a.r, scale);
  } else {
    s += " I" + number(a.i, scale) + " K" + number(a.k, scale);
  }
  return s + "\n";
}

// Our arc centres, (x, z) per arc, from one Fanuc program in system B.
std::vector<std::pair<double, double>> our_centres() {
  std::string program;
  for (const auto& a : kArcs) program += arc_lines(a, 1);
  const auto t = compute_toolpath(program, "fanuc", std::nullopt, "B").value();
  std::vector<std::pair<double, double>> centres;
  for (const auto& s : t.segments)
    if (s.arc_center) centres.emplace_back((*s.arc_center)[0], (*s.arc_center)[2]);
  return centres;
}

TEST(ArcCentres, PinnedTable) {
  const auto centres = our_centres();
  ASSERT_EQ(centres.size(), std::size(kArcs));
  for (std::size_t n = 0; n < centres.size(); ++n) {
    EXPECT_NEAR(centres[n].first, kArcs[n].center_x, 1e-9) << kArcs[n].name;
    EXPECT_NEAR(centres[n].second, kArcs[n].center_z, 1e-9) << kArcs[n].name;
  }
}

std::optional<std::string> find_rs274() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const auto candidate = fs::path(dir.empty() ? "." : dir) / "rs274";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return std::nullopt;
}

// rs274's printed canonical calls for `program`, run in batch mode inside
// `dir`; stdout goes to a file.
std::string run_rs274(const std::string& rs274, const fs::path& dir, const std::string& program) {
  const auto input = dir / "arcs.ngc";
  const auto output = dir / "arcs.out";
  std::ofstream(input) << program;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::string in = input.string();
  char* argv[] = {const_cast<char*>(rs274.c_str()), const_cast<char*>("-g"), in.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, rs274.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {};
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::ifstream in_file(output);
  return std::string(std::istreambuf_iterator<char>(in_file), {});
}

// In plane G18 rs274 prints ARC_FEED(end z, end x, centre z, centre x, …).
std::vector<std::pair<double, double>> arc_feed_centres(const std::string& printed, double scale) {
  std::vector<std::pair<double, double>> centres;
  std::istringstream lines(printed);
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find("ARC_FEED(");
    if (at == std::string::npos) continue;
    double end_z = 0, end_x = 0, cz = 0, cx = 0;
    if (std::sscanf(line.c_str() + at, "ARC_FEED(%lf, %lf, %lf, %lf", &end_z, &end_x, &cz, &cx) == 4)
      centres.emplace_back(cx / scale, cz / scale);
  }
  return centres;
}

TEST(ArcCentres, AgreeWithRs274) {
  const auto rs274 = find_rs274();
  // scripts/setup.sh installs it: a missing reference fails rather than skips.
  ASSERT_TRUE(rs274) << "rs274 (linuxcnc-uspace) is not installed: run scripts/setup.sh";

  const test::DossierTemporaire dir;

  // rs274 prints four decimals: the program is scaled up by 1e6 so that
  // they resolve 1e-10 of the original lengths.
  constexpr double scale = 1e6;
  std::string program = "G18 G7 G21 F100\n";
  for (const auto& a : kArcs) program += arc_lines(a, scale);
  program += "M2\n";
  const auto theirs = arc_feed_centres(run_rs274(*rs274, dir.chemin(), program), scale);

  const auto ours = our_centres();
  ASSERT_EQ(theirs.size(), std::size(kArcs));
  ASSERT_EQ(ours.size(), std::size(kArcs));
  for (std::size_t n = 0; n < ours.size(); ++n) {
    EXPECT_NEAR(ours[n].first, theirs[n].first, 1e-9) << kArcs[n].name;
    EXPECT_NEAR(ours[n].second, theirs[n].second, 1e-9) << kArcs[n].name;
  }
}

}  // namespace
}  // namespace tornivex::toolpath
