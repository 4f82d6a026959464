#pragma once

#include <string>

namespace tornivex::shell {

// The script that gives the page `window.__TORNIVEX__`: command invocation,
// events, dialogs, opener (with its interception of link clicks), version
// and window state. Injected into the app's own pages only, before theirs.
std::string page_interface_script();

}  // namespace tornivex::shell
