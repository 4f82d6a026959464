#pragma once

#include <filesystem>

namespace tornivex::shell {

// Whether the window is to be drawn by the processor alone: the machine has
// no render node in `dri_folder` (no graphics hardware the web view could
// use, so its OpenGL would run in software, slower than drawing without it),
// or `always_software` (LIBGL_ALWAYS_SOFTWARE) asks for software drawing.
bool draws_in_software(const std::filesystem::path& dri_folder, const char* always_software);

}  // namespace tornivex::shell
