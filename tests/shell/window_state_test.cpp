/*
 * Checks that window states are saved to a JSON file and read back by window name. Each test gets
 * a fresh folder, so the file is absent until the test writes it. Reading gives nothing for
 * unusable content, while saving keeps the entries of other windows.
 */
#include "shell/window_state.h"

#include <gtest/gtest.h>

#include <fstream>

#include "dossier_temporaire.h"

namespace tornivex::shell {
namespace {

namespace fs = std::filesystem;

class WindowStateTest : public testing::Test {
 protected:
  fs::path file() const { return dir_ / kWindowStateFile; }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next read, and each call replaces the previous content.
  void write(const std::string& text) { std::ofstream(file()) << text; }
  test::DossierTemporaire dir_;
};

TEST_F(WindowStateTest, SixFlagsRoundTrip) {
  // The negative y checks that the sign survives, and decorated is the only false flag, so mixing
  // it up with another would show.
  const WindowState state{1000, 700, 40, -20, true, true, false, true};
  ASSERT_TRUE(write_window_state(file(), "main", state));
  const auto read = read_window_state(file(), "main");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->width, 1000);
  EXPECT_EQ(read->height, 700);
  EXPECT_EQ(read->x, 40);
  EXPECT_EQ(read->y, -20);
  EXPECT_TRUE(read->maximized);
  EXPECT_TRUE(read->visible);
  EXPECT_FALSE(read->decorated);
  EXPECT_TRUE(read->fullscreen);
}

TEST_F(WindowStateTest, OtherWindowsAreKept) {
  // This entry has only a width and a height, so reading it back also shows that the other fields
  // may be missing.
  write(R"({"autre":{"width":5,"height":6}})");
  ASSERT_TRUE(write_window_state(file(), "main", WindowState{1280, 800}));
  EXPECT_TRUE(read_window_state(file(), "autre"));
  EXPECT_TRUE(read_window_state(file(), "main"));
}

TEST_F(WindowStateTest, UnusableFilesGiveNothing) {
  EXPECT_FALSE(read_window_state(file(), "main"));
  for (const char* text : {"", "not json", "[]", R"({"main":1})", R"({"main":{"width":0,"height":800}})",
                           R"({"autre":{"width":5,"height":6}})"}) {
    write(text);
    EXPECT_FALSE(read_window_state(file(), "main")) << text;
  }
  // A damaged file is replaced on the next save.
  write("not json");
  EXPECT_TRUE(write_window_state(file(), "main", WindowState{900, 600}));
  EXPECT_TRUE(read_window_state(file(), "main"));
}

}  // namespace
}  // namespace tornivex::shell
