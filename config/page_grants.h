#pragma once

// The shell facilities that the page may call: one grant for the window
// "main" and the page's own content, resolved into a flat list of command
// keys ("plugin:" + facility + "|" + command) and the opener's URL scope.
// The program's own commands are not in it: they are called without a check.

#include <span>
#include <string_view>

namespace tornivex::config {

// The granted command keys, in ascending byte order.
std::span<const std::string_view> granted_commands();

// True when the page of `window` may call the facility command `key`;
// nothing is granted to content from another origin.
bool is_granted(std::string_view key, std::string_view window, bool local_content);

// The opener's scope: true when `url` matches one of its patterns
// ("mailto:*", "tel:*", "http://*", "https://*").
bool opener_scope_allows(std::string_view url);

}  // namespace tornivex::config
