#pragma once

// Program folders: which sub-folders a listing enters, which files are
// programs, and the listing itself. Paths are joined with "/" and names are
// compared byte for byte.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "fichiers/disque.h"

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
// byte so that every listing comes out the same; the system's message when
// the folder cannot be listed.
Result<std::vector<Entry>> list_folder(const std::string& folder, fichiers::Disque& disque);

// The folders one walk has entered, by device and inode: each is entered
// once, whatever the number of links leading to it, and a link leading back
// up ends there.
class WalkGuard {
 public:
  // False when `folder` was already entered (or cannot be looked at).
  bool enter(const std::string& folder, fichiers::Disque& disque);

 private:
  std::set<std::pair<dev_t, ino_t>> entered_;
};

// Calls `program` for every entry below `folder` that is no folder and has a
// program extension, in name order, entering each sub-folder that is not
// ignored, once.
void for_each_program(const std::string& folder, const std::function<void(const Entry&)>& program,
                      fichiers::Disque& disque);

// The bytes of a regular file; the error is the system's message. A FIFO,
// device or folder is refused at once instead of being waited on, and a
// file that never ends stops at the reading limit.
Result<std::string> read_regular_file(const std::string& path, fichiers::Disque& disque);

}  // namespace tornivex::skeleton
