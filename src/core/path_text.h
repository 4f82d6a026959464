#pragma once

#include <filesystem>
#include <string>

namespace tornivex {

// The path as UTF-8 text for display and for the page; each byte sequence that
// is not valid UTF-8 becomes U+FFFD.
std::string path_text(const std::filesystem::path& path);

}  // namespace tornivex
