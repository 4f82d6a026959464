/*
 * Lists folders, walks them for programs and reads files, with the disk reached through the Disque
 * passed in. The walk first registers a folder with its WalkGuard, then lists it, then goes
 * through the sorted entries, descending into folders and handing the files whose extension fits
 * to the callback. list_folder and read_regular_file return a failure as a message, while the walk
 * passes over a folder it cannot look at or list.
 */
#include "skeleton/walk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "core/ascii.h"

namespace tornivex::skeleton {

namespace {

// A leading "/" is kept as a part of its own, so an absolute path never matches a relative one.
// Empty parts and "." are dropped but ".." is not resolved: "/a//./b/" gives "/", "a", "b".
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t i = 0;
  if (!path.empty() && path[0] == '/') parts.push_back("/");
  while (i < path.size()) {
    std::size_t slash = path.find('/', i);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view part = path.substr(i, slash - i);
    if (!part.empty() && part != ".") parts.push_back(part);
    i = slash + 1;
  }
  return parts;
}

}  // namespace

bool is_ignored_folder(std::string_view name) {
  if (name.empty()) return false;
  if (name[0] == '.' || name[0] == '_') return true;
  return ascii::equals_ignoring_case(name, "archive") || ascii::equals_ignoring_case(name, "backup") ||
         ascii::equals_ignoring_case(name, "old");
}

bool has_program_extension(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || name == "..") return false;
  const std::string_view extension = name.substr(dot + 1);
  // No character outside ASCII lower-cases to a letter of these names, so
  // an ASCII comparison gives the same answer as Unicode lower-casing.
  for (std::string_view known : {"nc", "gcode", "mpf", "spf", "ngc", "cnc", "tap"})
    if (ascii::equals_ignoring_case(extension, known)) return true;
  return false;
}

std::string join(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

std::optional<std::string> relative_to(std::string_view path, std::string_view base) {
  const auto p = components(path);
  const auto b = components(base);
  // Whole components are compared, so "/a/bc" is not below "/a/b". Equal paths give an empty text,
  // not none.
  if (b.size() > p.size() || !std::equal(b.begin(), b.end(), p.begin())) return std::nullopt;
  std::string out;
  for (std::size_t i = b.size(); i < p.size(); ++i) {
    if (!out.empty()) out += '/';
    out += p[i];
  }
  return out;
}

Result<std::vector<Entry>> list_folder(const std::string& folder, fichiers::Disque& disque) {
  std::vector<fichiers::EntreeDossier> listed;
  if (auto ec = disque.lister(folder, listed)) return error(ec.message());
  std::vector<Entry> entries;
  entries.reserve(listed.size());
  for (auto& e : listed) {
    Entry entry{std::move(e.nom), {}};
    entry.path = join(folder, entry.name);
    if (e.type == DT_DIR) {
      entry.is_dir = true;
    } else if (e.type == DT_REG) {
      entry.is_file = true;
    } else {
      // Links, and entries whose type the file system does not report, need a look at their
      // attributes. If that fails, the entry stays in the list with both flags false.
      struct stat st;
      if (!disque.examiner(entry.path, st)) {
        entry.is_dir = S_ISDIR(st.st_mode);
        entry.is_file = !entry.is_dir;
      }
    }
    entries.push_back(std::move(entry));
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return entries;
}

bool WalkGuard::enter(const std::string& folder, fichiers::Disque& disque) {
  struct stat st;
  if (disque.examiner(folder, st)) return false;
  // Folders are not removed when the walk leaves them, so of two links to one folder the first
  // reached wins.
  return entered_.insert({st.st_dev, st.st_ino}).second;
}

namespace {

void walk_programs(const std::string& folder, const std::function<void(const Entry&)>& program, WalkGuard& guard,
                   fichiers::Disque& disque) {
  if (!guard.enter(folder, disque)) return;
  const auto entries = list_folder(folder, disque);
  if (!entries) return;
  for (const Entry& e : *entries) {
    if (e.is_dir) {
      // The name test applies to sub-folders alone; a starting folder named "old" is still walked.
      if (!is_ignored_folder(e.name)) walk_programs(e.path, program, guard, disque);
    } else if (has_program_extension(e.name)) {
      // is_file is not asked for here, so the callback can also receive a device or an entry whose
      // attributes could not be read.
      program(e);
    }
  }
}

}  // namespace

void for_each_program(const std::string& folder, const std::function<void(const Entry&)>& program,
                      fichiers::Disque& disque) {
  WalkGuard guard;
  walk_programs(folder, program, guard, disque);
}

Result<std::string> read_regular_file(const std::string& path, fichiers::Disque& disque) {
  std::string bytes;
  if (auto ec = disque.lire(path, bytes, fichiers::kTailleLueMax))
    return error(ec == fichiers::pas_un_fichier_ordinaire() ? "n'est pas un fichier ordinaire" : ec.message());
  return bytes;
}

}  // namespace tornivex::skeleton
