/*
 * Turns the text of a file drop into local paths: one pass cuts it into lines, passes over
 * whatever is not a local file URI without reporting it, and returns the rest unescaped in their
 * order.
 */
#include "shell/uri_list.h"

#include "shell/page_assets.h"

namespace tornivex::shell {


std::vector<std::string> paths_of_uri_list(std::string_view list) {
  std::vector<std::string> paths;
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find('\n', start);
    if (end == std::string_view::npos) end = list.size();
    std::string_view line = list.substr(start, end - start);
    start = end + 1;
    // Lines may end in CRLF; a carriage return left on would become part of the path.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    constexpr std::string_view scheme = "file://";
    std::string lowered(line.substr(0, scheme.size()));
    for (char& c : lowered) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lowered != scheme) continue;
    std::string_view rest = line.substr(scheme.size());
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) continue;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost") continue;  // another machine's file
    // Bytes as the file system names them: a path may hold any.
    std::string path = percent_unescape(rest.substr(slash));
    // A "%00" decodes to a zero byte, which would end the path early in system calls.
    if (!path.empty() && path.find('\0') == std::string::npos) paths.push_back(std::move(path));
  }
  return paths;
}

}  // namespace tornivex::shell
