/*
 * Checks which commands a window may call and which URLs may be handed to the opener. A command
 * passes only when its key is on the granted list, the window is "main" and the last argument is
 * true; the tests vary these one at a time. URLs go through a separate pattern check.
 */
#include "config/page_grants.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tornivex::config {
namespace {

TEST(PageGrants, SortedUniqueList) {
  const auto keys = granted_commands();
  // Pins the length of the list, so adding or removing a grant has to be matched here.
  EXPECT_EQ(keys.size(), 107u);
  // Looks for a neighbour pair whose left key is greater than or equal to the right one. Finding
  // none proves the order and the absence of duplicates together: both "b, a" and "a, a" would be
  // caught.
  EXPECT_TRUE(std::adjacent_find(keys.begin(), keys.end(), std::greater_equal<>()) == keys.end());
}

// Keys are compared whole and by case: "plugin:Dialog|ask" is refused, and so is "read_file"
// without its plugin prefix although "plugin:fs|read_file" is granted.
TEST(PageGrants, WhatTheWindowMayCall) {
  struct Case {
    const char* key;
    bool granted;
  } cases[] = {
      {"plugin:app|version", true},
      {"plugin:dialog|ask", true},
      {"plugin:dialog|message", true},
      {"plugin:dialog|open", true},
      {"plugin:dialog|save", true},
      {"plugin:dialog|confirm", true},  // granted though the page never calls it
      {"plugin:event|listen", true},
      {"plugin:opener|open_url", true},
      {"plugin:opener|reveal_item_in_dir", true},
      {"plugin:opener|open_path", false},
      {"plugin:window|set_title", false},
      {"plugin:window|close", false},
      {"plugin:window|is_maximized", true},
      {"plugin:window|internal_toggle_maximize", true},
      {"plugin:webview|create_webview_window", false},
      {"plugin:fs|write_file", false},
      {"plugin:fs|read_file", true},
      {"plugin:fs|scope-app-index", true},
      {"plugin:fs|scope-app-recursive", true},
      {"plugin:window-state|save_window_state", true},
      {"plugin:Dialog|ask", false},
      {"read_file", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_granted(c.key, "main", true), c.granted) << c.key;
}

// The same key is granted above for "main" and true, so each refusal comes from the one argument
// changed.
TEST(PageGrants, OtherWindowsAndOutsideContentGetNothing) {
  EXPECT_FALSE(is_granted("plugin:app|version", "other", true));
  EXPECT_FALSE(is_granted("plugin:app|version", "main", false));
}

TEST(PageGrants, OpenerScope) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"mailto:contact@example.org?subject=Avis%20Tornivex&body=x", true},
      {"tel:+33123456789", true},
      {"http://example.org/", true},
      {"https://example.org/manuel.pdf", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org/", false},
      {"HTTPS://example.org/", false},  // patterns match as written
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(opener_scope_allows(c.url), c.allowed) << c.url;
}

}  // namespace
}  // namespace tornivex::config
