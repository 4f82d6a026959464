#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tornivex {

// The path as UTF-8 text for display and for the page; each byte sequence that
// is not valid UTF-8 becomes U+FFFD.
std::string path_text(const std::filesystem::path& path);

// A path as messages name it: whole up to 200 bytes, else its first and last
// 100 bytes (cut between characters) around "…", so that a huge path does not
// make a huge error.
std::string chemin_message(std::string_view chemin);

}  // namespace tornivex
