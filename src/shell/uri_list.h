#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tornivex::shell {

// The local paths of a "text/uri-list" drop: one URI a line, comment lines
// skipped, only "file://" URIs of this machine kept, percent-decoded.
std::vector<std::string> paths_of_uri_list(std::string_view list);

}  // namespace tornivex::shell
