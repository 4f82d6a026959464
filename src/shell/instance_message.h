#pragma once

// What a second launch hands to the running instance: its working folder and
// its arguments, program path first, as length-prefixed byte strings.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tornivex::shell {

struct SecondLaunch {
  std::vector<std::string> arguments;
  std::string working_folder;
};

// The largest message accepted; a longer one is refused whole.
inline constexpr std::size_t kMaxLaunchMessage = 4 * 1024 * 1024;

std::string encode_launch(const SecondLaunch& launch);

// Nothing when the bytes are not one complete message.
std::optional<SecondLaunch> decode_launch(std::string_view bytes);

}  // namespace tornivex::shell
