#pragma once

// The main window's saved state, kept in ".window-state.json" in the data
// folder: size, position, maximised, visible, decorations and full screen.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tornivex::shell {

inline constexpr std::string_view kWindowStateFile = ".window-state.json";

struct WindowState {
  int width = 0;
  int height = 0;
  int x = 0;
  int y = 0;
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;
};

// The state saved for `label`; nothing when the file is missing, unreadable
// or holds no usable entry for it.
std::optional<WindowState> read_window_state(const std::filesystem::path& file, std::string_view label);

// Saves `state` for `label`, keeping the other windows' entries; written to a
// temporary file renamed over the old one. False when it could not be written.
bool write_window_state(const std::filesystem::path& file, std::string_view label, const WindowState& state);

}  // namespace tornivex::shell
