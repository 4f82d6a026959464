#pragma once

// Program folders: which sub-folders a listing enters, which files are
// programs, and the listing itself. Paths are joined with "/" and names are
// compared byte for byte.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"

namespace tornivex::skeleton {

// True for "archive", "backup", "old" (any ASCII case) and names that begin
// with "." or "_".
bool is_ignored_folder(std::string_view name);

// True when the last component's extension is nc, gcode, mpf, spf, ngc,
// cnc or tap in any case (".nc" alone has no extension).
bool has_program_extension(std::string_view path);

// `folder` + "/" + `name` (no doubled separator).
std::string join(std::string_view folder, std::string_view name);

// `path` with the components of `base` removed from its front, joined by
// "/"; none when `base` is not a front part of `path`.
std::optional<std::string> relative_to(std::string_view path, std::string_view base);

struct Entry {
  std::string name;      // as on disk
  std::string path;      // the folder joined with the name
  bool is_dir = false;   // a folder, links followed
  bool is_file = false;  // anything else whose attributes could be read
};

// The entries of `folder` ("." and ".." left out), sorted by name byte for
// byte so that every listing comes out the same; none when the folder cannot
// be listed.
std::optional<std::vector<Entry>> list_folder(const std::string& folder);

// The folders of one walk from its root down to the current one, so that a
// link leading back up is not entered again.
class WalkGuard {
 public:
  // False when `folder` is already being walked (or cannot be looked at).
  bool enter(const std::string& folder);
  void leave() { stack_.pop_back(); }

 private:
  std::vector<std::pair<dev_t, ino_t>> stack_;
};

// The bytes of a regular file; the error is the system's message. A FIFO,
// device or folder is refused at once instead of being waited on.
Result<std::string> read_regular_file(const std::string& path);

}  // namespace tornivex::skeleton
