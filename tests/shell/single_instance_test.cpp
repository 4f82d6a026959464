/*
 * Checks that one instance holds a Unix socket and that later launches pass it their arguments and
 * folder. The result of claim has two levels: an empty outer value means the launch was handed
 * over, a filled inner one means this instance holds the socket, and an empty inner one means the
 * program runs without it. Handing over needs both sides active at once, so the second launch gets
 * its own thread while the test's thread turns the GLib main loop.
 */
#include "shell/single_instance.h"

#include <gtest/gtest.h>

#include <glib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace tornivex::shell {
namespace {

namespace fs = std::filesystem;

class SingleInstanceTest : public testing::Test {
 protected:
  // A short folder: a socket's path holds at most 107 bytes.
  void SetUp() override {
    // mkdtemp replaces the X characters in place, hence a modifiable string rather than a path.
    std::string name = (fs::temp_directory_path() / "tornivex-instance-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(name.data()));
    dir_ = name;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path socket() const { return dir_ / "fr.tornivex.app.sock"; }

  // A second launch made from another thread while this one runs the loop,
  // as the running instance does.
  bool hand_over(const SecondLaunch& launch) {
    // Stays -1 while the second launch is pending. The loop below polls it with non-blocking
    // iterations, because a blocking one could sleep on after the thread had finished.
    std::atomic<int> outcome = -1;
    std::thread second([&] {
      auto claimed = SingleInstance::claim(socket(), launch, [](SecondLaunch) {});
      outcome = claimed ? 0 : 1;
    });
    while (outcome < 0) g_main_context_iteration(nullptr, FALSE);
    second.join();
    return outcome == 1;
  }

  fs::path dir_;
};

TEST_F(SingleInstanceTest, SecondLaunchReachesTheFirst) {
  // Declared before first so that it outlives the callback, which holds a reference to it.
  std::vector<SecondLaunch> received;
  auto first = SingleInstance::claim(socket(), {{"tornivex"}, "/"}, [&](SecondLaunch l) { received.push_back(l); });
  ASSERT_TRUE(first && *first);
  ASSERT_TRUE(hand_over({{"/usr/bin/tornivex", "a.mpf", "-x"}, "/home/u/prog"}));
  // No further loop turns happen here, so the message must have been delivered by the time
  // hand_over returns.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].arguments, (std::vector<std::string>{"/usr/bin/tornivex", "a.mpf", "-x"}));
  EXPECT_EQ(received[0].working_folder, "/home/u/prog");
  // The socket goes with the first instance.
  first->reset();
  EXPECT_FALSE(fs::exists(socket()));
}

TEST_F(SingleInstanceTest, SocketLeftByAnEndedInstanceIsTakenOver) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socket().c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);  // bound, never listened: connecting is refused
  // Closing the descriptor leaves the socket file on disk; this confirms there really is something
  // to take over.
  ASSERT_TRUE(fs::exists(socket()));

  auto first = SingleInstance::claim(socket(), {{"tornivex"}, "/"}, [](SecondLaunch) {});
  ASSERT_TRUE(first && *first);
}

// Neither a missing path nor a 200-character name, too long for a socket address, counts as a
// handover: the outer value is present and only the inner one is empty.
TEST_F(SingleInstanceTest, WithoutAPlaceTheProgramRunsAlone) {
  auto alone = SingleInstance::claim(std::nullopt, {{"tornivex"}, "/"}, [](SecondLaunch) {});
  ASSERT_TRUE(alone);
  EXPECT_FALSE(*alone);
  auto too_long = SingleInstance::claim(dir_ / std::string(200, 'x'), {{"tornivex"}, "/"}, [](SecondLaunch) {});
  ASSERT_TRUE(too_long);
  EXPECT_FALSE(*too_long);
}

}  // namespace
}  // namespace tornivex::shell
