#pragma once

// One instance per user: the first launch listens on a Unix socket; a later
// launch hands its arguments and working folder over and ends.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "shell/instance_message.h"

namespace tornivex::shell {

class SingleInstance {
 public:
  using Callback = std::function<void(SecondLaunch)>;

  // The socket's place: $XDG_RUNTIME_DIR, else the data folder.
  static std::optional<std::filesystem::path> socket_path(const std::optional<std::filesystem::path>& data_dir);

  // Becomes the running instance, or hands `launch` to the one that runs.
  // Nothing when another instance took the launch (this process should end);
  // otherwise the listener, whose callback runs on the main loop. Without a
  // usable socket place the process runs on its own.
  static std::optional<std::unique_ptr<SingleInstance>> claim(const std::optional<std::filesystem::path>& socket,
                                                              const SecondLaunch& launch, Callback callback);
  ~SingleInstance();

 private:
  SingleInstance(std::filesystem::path path, int fd, Callback callback);
  static int on_incoming(int fd, unsigned condition, void* self);

  std::filesystem::path path_;
  int fd_;
  unsigned source_ = 0;
  Callback callback_;
};

}  // namespace tornivex::shell
