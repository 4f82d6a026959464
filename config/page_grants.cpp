/*
 * Decides what page content may ask of the program, from tables fixed at compile time. A command
 * passes only when its key is listed, the content is local and the request comes from the main
 * window; anything else is refused by default. URLs for the opener go through a separate prefix
 * check, which does not consult the command table, so a caller needs both answers to cover an
 * opening request. Nothing here changes at run time, and the functions keep no state between
 * calls.
 */
#include "config/page_grants.h"

#include <algorithm>
#include <array>

namespace tornivex::config {

namespace {

// The default permission sets of the core, dialog, file-system, opener and
// window-state facilities, expanded. "scope-app-index" and
// "scope-app-recursive" are listed by the file-system defaults among their
// commands, so they stand here as keys that name no command.
constexpr std::array<std::string_view, 107> kGranted = {
    "plugin:app|bundle_type",
    "plugin:app|identifier",
    "plugin:app|name",
    "plugin:app|register_listener",
    "plugin:app|remove_listener",
    "plugin:app|shell_version",
    "plugin:app|version",
    "plugin:dialog|ask",
    "plugin:dialog|confirm",
    "plugin:dialog|message",
    "plugin:dialog|open",
    "plugin:dialog|save",
    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:fs|exists",
    "plugin:fs|mkdir",
    "plugin:fs|read_dir",
    "plugin:fs|read_file",
    "plugin:fs|read_text_file",
    "plugin:fs|read_text_file_lines",
    "plugin:fs|read_text_file_lines_next",
    "plugin:fs|scope-app-index",
    "plugin:fs|scope-app-recursive",
    "plugin:image|from_bytes",
    "plugin:image|from_path",
    "plugin:image|new",
    "plugin:image|rgba",
    "plugin:image|size",
    "plugin:menu|append",
    "plugin:menu|create_default",
    "plugin:menu|get",
    "plugin:menu|insert",
    "plugin:menu|is_checked",
    "plugin:menu|is_enabled",
    "plugin:menu|items",
    "plugin:menu|new",
    "plugin:menu|popup",
    "plugin:menu|prepend",
    "plugin:menu|remove",
    "plugin:menu|remove_at",
    "plugin:menu|set_accelerator",
    "plugin:menu|set_as_app_menu",
    "plugin:menu|set_as_help_menu_for_nsapp",
    "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp",
    "plugin:menu|set_checked",
    "plugin:menu|set_enabled",
    "plugin:menu|set_icon",
    "plugin:menu|set_text",
    "plugin:menu|text",
    "plugin:opener|open_url",
    "plugin:opener|reveal_item_in_dir",
    "plugin:path|basename",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|is_absolute",
    "plugin:path|join",
    "plugin:path|normalize",
    "plugin:path|resolve",
    "plugin:path|resolve_directory",
    "plugin:resources|close",
    "plugin:tray|get_by_id",
    "plugin:tray|new",
    "plugin:tray|remove_by_id",
    "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template",
    "plugin:tray|set_menu",
    "plugin:tray|set_show_menu_on_left_click",
    "plugin:tray|set_temp_dir_path",
    "plugin:tray|set_title",
    "plugin:tray|set_tooltip",
    "plugin:tray|set_visible",
    "plugin:webview|get_all_webviews",
    "plugin:webview|internal_toggle_devtools",
    "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    "plugin:window-state|filename",
    "plugin:window-state|restore_state",
    "plugin:window-state|save_window_state",
    "plugin:window|available_monitors",
    "plugin:window|current_monitor",
    "plugin:window|cursor_position",
    "plugin:window|get_all_windows",
    "plugin:window|inner_position",
    "plugin:window|inner_size",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|is_always_on_top",
    "plugin:window|is_closable",
    "plugin:window|is_decorated",
    "plugin:window|is_enabled",
    "plugin:window|is_focused",
    "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable",
    "plugin:window|is_maximized",
    "plugin:window|is_minimizable",
    "plugin:window|is_minimized",
    "plugin:window|is_resizable",
    "plugin:window|is_visible",
    "plugin:window|monitor_from_point",
    "plugin:window|outer_position",
    "plugin:window|outer_size",
    "plugin:window|primary_monitor",
    "plugin:window|scale_factor",
    "plugin:window|theme",
    "plugin:window|title",
};

// The only window, the only one granted anything.
constexpr std::string_view kWindow = "main";

constexpr std::string_view kOpenerScope[] = {"mailto:", "tel:", "http://", "https://"};

}  // namespace

// The span views the static table without copying it, so it stays valid for the whole run and
// lists keys in their sorted order.
std::span<const std::string_view> granted_commands() { return kGranted; }

// The binary search needs kGranted in ascending byte order; a misplaced entry could make listed
// commands look refused. Punctuation counts: '-' sorts before '|', so the "plugin:window-state|"
// keys come before the "plugin:window|" ones. The array size must also match the entries, since a
// larger one would add empty keys at the end and break the order. Keys match whole, so a prefix
// such as "plugin:fs|read" is not granted.
bool is_granted(std::string_view key, std::string_view window, bool local_content) {
  return local_content && window == kWindow && std::binary_search(kGranted.begin(), kGranted.end(), key);
}

bool opener_scope_allows(std::string_view url) {
  // Each pattern is a prefix followed by "*", which matches anything.
  return std::any_of(std::begin(kOpenerScope), std::end(kOpenerScope),
                     [url](std::string_view prefix) { return url.starts_with(prefix); });
}

}  // namespace tornivex::config
