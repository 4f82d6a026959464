#include "shell/single_instance.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <thread>

#include <glib-unix.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/identity.h"

namespace tornivex::shell {

namespace {

bool address_of(const std::filesystem::path& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return true;
}

// Only a process of the same user may hand a launch over, or receive one.
bool same_user(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

void set_timeout(int fd, int seconds) {
  timeval limit{seconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool send_all(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::optional<std::filesystem::path> SingleInstance::socket_path(
    const std::optional<std::filesystem::path>& data_dir) {
  const std::string name = std::string(identity::kIdentifier) + ".sock";
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && std::filesystem::path(runtime).is_absolute()) return std::filesystem::path(runtime) / name;
  if (data_dir) return *data_dir / name;
  return std::nullopt;
}

std::optional<std::unique_ptr<SingleInstance>> SingleInstance::claim(
    const std::optional<std::filesystem::path>& socket_file, const SecondLaunch& launch, Callback callback) {
  sockaddr_un address;
  if (!socket_file || !address_of(*socket_file, address)) return std::unique_ptr<SingleInstance>();
  std::error_code ec;
  std::filesystem::create_directories(socket_file->parent_path(), ec);

  // Two launches at the same moment: one binds, the other connects to it.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unique_ptr<SingleInstance>();
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      set_timeout(fd, 5);
      if (!same_user(fd)) {
        close(fd);
        return std::unique_ptr<SingleInstance>();  // a socket of another user: run alone
      }
      bool handed = send_all(fd, encode_launch(launch));
      if (handed) {
        // The running instance reads it when its window's thread is free. An
        // instance that closes its socket without reading (its window has
        // just closed) did not take the launch: this one runs instead. A
        // slow acknowledgement still counts as taken.
        shutdown(fd, SHUT_WR);
        char ack = 0;
        ssize_t n;
        do n = recv(fd, &ack, 1, 0);
        while (n < 0 && errno == EINTR);
        handed = n == 1 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
      }
      close(fd);
      if (handed) return std::nullopt;
      // The ending instance lets its socket go at once; try again.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    const int refused = errno;
    if (refused == ECONNREFUSED) unlink(socket_file->c_str());  // left by an instance that ended
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && listen(fd, 8) == 0) {
      chmod(socket_file->c_str(), 0600);
      return std::unique_ptr<SingleInstance>(new SingleInstance(*socket_file, fd, std::move(callback)));
    }
    close(fd);
    if (errno != EADDRINUSE) return std::unique_ptr<SingleInstance>();
  }
  return std::unique_ptr<SingleInstance>();
}

SingleInstance::SingleInstance(std::filesystem::path path, int fd, Callback callback)
    : path_(std::move(path)), fd_(fd), callback_(std::move(callback)) {
  source_ = g_unix_fd_add(fd_, G_IO_IN, reinterpret_cast<GUnixFDSourceFunc>(&SingleInstance::on_incoming), this);
}

// The name goes before the socket closes, so a launch that finds no
// listener binds a name this instance will not remove.
SingleInstance::~SingleInstance() {
  if (source_) g_source_remove(source_);
  unlink(path_.c_str());
  close(fd_);
}

int SingleInstance::on_incoming(int fd, unsigned, void* data) {
  auto* self = static_cast<SingleInstance*>(data);
  const int peer = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (peer < 0) return G_SOURCE_CONTINUE;
  std::optional<SecondLaunch> launch;
  if (same_user(peer)) {
    set_timeout(peer, 2);
    std::string bytes;
    char buffer[65536];
    while (bytes.size() <= kMaxLaunchMessage) {
      const ssize_t n = recv(peer, buffer, sizeof buffer, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    launch = decode_launch(bytes);
    if (launch) send_all(peer, std::string(1, '\1'));
  }
  close(peer);
  if (launch) {
    try {
      self->callback_(std::move(*launch));
    } catch (const std::exception& e) {
      std::cerr << "tornivex: second launch: " << e.what() << "\n";
    } catch (...) {
      std::cerr << "tornivex: second launch failed\n";
    }
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace tornivex::shell
