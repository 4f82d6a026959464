// The data a launch hands over: the second launch's message and the paths of
// files dropped on the window.

#include <gtest/gtest.h>

#include "shell/instance_message.h"
#include "shell/uri_list.h"

namespace tornivex::shell {
namespace {

TEST(InstanceMessage, RoundTripKeepsEveryByte) {
  const SecondLaunch launch{{"/usr/bin/tornivex", "a.mpf", "", std::string("\xFF\0b", 3), "-x"}, "/home/é/prog"};
  const auto decoded = decode_launch(encode_launch(launch));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->arguments, launch.arguments);
  EXPECT_EQ(decoded->working_folder, launch.working_folder);
}

TEST(InstanceMessage, IncompleteOrTrailingBytesAreRefused) {
  const std::string bytes = encode_launch({{"prog", "a.nc"}, "/d"});
  for (std::size_t cut = 0; cut < bytes.size(); ++cut)
    EXPECT_FALSE(decode_launch(bytes.substr(0, cut))) << cut;
  EXPECT_FALSE(decode_launch(bytes + "x"));
  // A count far beyond what the bytes hold ends at the first missing text.
  EXPECT_FALSE(decode_launch(std::string("\xFF\xFF\xFF\xFF\0\0\0\0", 8)));
}

TEST(UriList, LocalPathsOnly) {
  struct Case {
    const char* name;
    const char* list;
    std::vector<std::string> expected;
  } cases[] = {
      {"two files", "file:///home/u/a.mpf\r\nfile:///home/u/b%20c.nc\r\n", {"/home/u/a.mpf", "/home/u/b c.nc"}},
      {"comment and blank", "# from the file manager\r\n\r\nfile:///x.nc", {"/x.nc"}},
      {"localhost host", "file://localhost/tmp/p.spf\n", {"/tmp/p.spf"}},
      {"other machine", "file://serveur/partage/p.nc\n", {}},
      {"not a file", "https://example.org/p.nc\n", {}},
      {"upper-case scheme", "FILE:///p.nc\n", {"/p.nc"}},
      {"non-UTF-8 name kept", "file:///tmp/%E9.nc", {"/tmp/\xE9.nc"}},
      {"encoded nul refused", "file:///tmp/a%00b.nc", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(paths_of_uri_list(c.list), c.expected) << c.name;
}

}  // namespace
}  // namespace tornivex::shell
