#include "skeleton/family_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "fichiers/decodage.h"
#include "skeleton/system.h"
#include "skeleton/walk.h"

namespace tornivex::skeleton {

// The compact text re-laid: each member on its own line, two blanks per
// level, ": " after keys; strings are copied untouched.
std::string family_to_pretty_json(const Family& family) {
  const std::string compact = json::to_json(family, 1024);
  std::string out;
  out.reserve(compact.size() * 2);
  int depth = 0;
  const auto new_line = [&] {
    out += '\n';
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
  };
  for (std::size_t i = 0; i < compact.size(); ++i) {
    const char c = compact[i];
    switch (c) {
      case '"': {
        const std::size_t start = i++;
        while (compact[i] != '"') i += compact[i] == '\\' ? 2 : 1;
        out.append(compact, start, i - start + 1);
        break;
      }
      case '{':
      case '[':
        out += c;
        if (compact[i + 1] == (c == '{' ? '}' : ']')) {
          out += compact[++i];
        } else {
          ++depth;
          new_line();
        }
        break;
      case '}':
      case ']':
        --depth;
        new_line();
        out += c;
        break;
      case ',':
        out += c;
        new_line();
        break;
      case ':': out += ": "; break;
      default: out += c;
    }
  }
  return out;
}

namespace {

// Writes `bytes` whole to `fd`.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// `target` with its links resolved, so that a saved link keeps pointing at
// the file it names; `target` itself when it is no link.
std::string resolved(const std::string& target) {
  struct stat st;
  if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
  char real[PATH_MAX];
  if (realpath(target.c_str(), real)) return real;
  return target;
}

// Replaces `target` by `bytes` through a temporary file beside it, synced
// and renamed over it; the error is the system's message.
Status replace_file(const std::string& requested, std::string_view bytes) {
  const std::string target = resolved(requested);
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
  struct stat existing;
  const bool exists = stat(target.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) return error(system_message(errno));

  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temporary = target + ".tmp-" + random_hex(6);
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt > 8)) return error(system_message(errno));
  }
  const auto give_up = [&](int code) {
    close(fd);
    unlink(temporary.c_str());
    return Status(error(system_message(code)));
  };
  if (exists && fchmod(fd, existing.st_mode & 07777) != 0) return give_up(errno);
  if (!write_all(fd, bytes) || fsync(fd) != 0) return give_up(errno);
  if (close(fd) != 0) {
    const int code = errno;
    unlink(temporary.c_str());
    return error(system_message(code));
  }
  if (rename(temporary.c_str(), target.c_str()) != 0) {
    const int code = errno;
    unlink(temporary.c_str());
    return error(system_message(code));
  }
  // The rename itself reaches the disk with the folder.
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return {};
}

}  // namespace

Status save_family(const std::string& path, const Family& family) {
  auto written = replace_file(path, family_to_pretty_json(family));
  if (!written) return error("Erreur écriture " + path + ": " + written.error());
  return {};
}

Result<Family> load_family(const std::string& path) {
  auto bytes = read_regular_file(path);
  if (!bytes) return error("Erreur lecture " + path + ": " + bytes.error());
  if (!fichiers::est_utf8_valide(*bytes))
    return error("Erreur lecture " + path + ": stream did not contain valid UTF-8");
  auto family = family_from_json(*bytes);
  if (!family) return error("Erreur JSON " + path + ": " + family.error());
  return family;
}

}  // namespace tornivex::skeleton
