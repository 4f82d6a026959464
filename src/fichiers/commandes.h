#pragma once

// Watching and arranging program files: does a file still exist and when was
// it written, renaming without replacing, listing a folder for the explorer.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "fichiers/disque.h"
#include "json/writer.h"

namespace tornivex::fichiers {

// What a file looks like from outside: any write by another program changes
// its time to the nanosecond or its size (a copy that keeps times included).
struct FileCheck {
  bool exists;
  std::uint64_t modified_at;  // seconds since 1970, fraction dropped; 0 when missing
  std::uint32_t modified_ns;  // the nanoseconds past `modified_at`; 0 when missing
  std::uint64_t size;         // in bytes; 0 when missing
};

struct DirEntryInfo {
  std::string name;
  std::string path;
  bool is_dir;  // a folder, not a link to one
  std::optional<std::string> extension;  // lower-cased; none for folders
};

// The explorer's form of a listing: the names in their order, in columns, so
// that a folder of tens of thousands of programs crosses to the page as plain
// strings, without an object and a repeated folder path for each entry.
struct DirColumns {
  std::vector<std::string> folders;
  std::vector<std::string> files;
  std::vector<std::optional<std::string>> extensions;  // one for each of `files`
};

void write_json(json::Writer& w, const FileCheck& c);
void write_json(json::Writer& w, const DirEntryInfo& e);
void write_json(json::Writer& w, const DirColumns& c);

// Whether `path` exists, its last-write time and its size.
Result<FileCheck> check_file(const std::string& path, Disque& disque);

// Moves `old_path` to `new_path`, never replacing anything there.
Status rename_file(const std::string& old_path, const std::string& new_path, Disque& disque);

// The entries of a folder, folders first, then by lower-cased name.
Result<std::vector<DirEntryInfo>> list_directory(const std::string& path, Disque& disque);

// The entries of list_directory in columns.
Result<DirColumns> list_directory_columns(const std::string& path, Disque& disque);

// The extension of an entry named `nom`: after its last dot, lower-cased;
// none without a dot or with a leading one only.
std::optional<std::string> extension_de(std::string_view nom);

}  // namespace tornivex::fichiers
