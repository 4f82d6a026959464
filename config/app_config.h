#pragma once

// Who the program is and how its one window looks: constant data, gathered
// once at start-up into the application context that the shell keeps.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/page_assets.h"

namespace tornivex::config {

struct WindowSettings {
  std::string_view label;  // the window's name, addressed by events
  std::string_view page;   // the embedded page it loads
  std::string title;
  int width;
  int height;
  int min_width;
  int min_height;
  bool centered;
};

struct ApplicationConfig {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;  // names the per-user data folder
  WindowSettings window;
};

// 16 x 16 RGBA pixels, rows from the top.
using WindowIcon = std::array<std::uint8_t, 16 * 16 * 4>;

struct AppContext {
  ApplicationConfig config;
  const WindowIcon* icon;
  const shell::PageAssetTable* assets;
};

// The whole context, built once by the start-up.
AppContext build_app_context(const shell::PageAssetTable& assets);

}  // namespace tornivex::config
