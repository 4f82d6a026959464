#pragma once

// Small system services shared by the fleet and family modules.

#include <cstddef>
#include <string>

namespace tornivex::skeleton {

// True when `path` is a folder, links followed, on the real file system (for
// the shell's own look-ups, outside any command).
bool is_directory(const std::string& path);

// `count` random bytes from the kernel's source, as lower-case hexadecimal.
std::string random_hex(std::size_t count);

}  // namespace tornivex::skeleton
