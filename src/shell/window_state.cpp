/*
 * Keeps window states as one JSON object with a member for each label. Reading starts from the
 * defaults of WindowState and overlays the members that have the expected type; writing loads the
 * whole object again, replaces a single member and swaps the file in by a rename. Both parse
 * without exceptions, so a damaged file counts as no saved state.
 */
#include "shell/window_state.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include <nlohmann/json.hpp>

namespace tornivex::shell {

using Json = nlohmann::json;

std::optional<WindowState> read_window_state(const std::filesystem::path& file, std::string_view label) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const Json all = Json::parse(text, nullptr, false);
  if (!all.is_object()) return std::nullopt;
  const auto entry = all.find(std::string(label));
  if (entry == all.end() || !entry->is_object()) return std::nullopt;
  WindowState state;
  auto number = [&](const char* key, int& out) {
    const auto v = entry->find(key);
    if (v != entry->end() && v->is_number_integer()) out = v->get<int>();
  };
  auto flag = [&](const char* key, bool& out) {
    const auto v = entry->find(key);
    if (v != entry->end() && v->is_boolean()) out = v->get<bool>();
  };
  number("width", state.width);
  number("height", state.height);
  number("x", state.x);
  number("y", state.y);
  flag("maximized", state.maximized);
  flag("visible", state.visible);
  flag("decorated", state.decorated);
  flag("fullscreen", state.fullscreen);
  // A width or height that is absent stays at 0, so it is refused here like a negative one.
  if (state.width <= 0 || state.height <= 0) return std::nullopt;
  return state;
}

bool write_window_state(const std::filesystem::path& file, std::string_view label, const WindowState& state) {
  Json all = Json::object();
  {
    std::ifstream in(file, std::ios::binary);
    if (in) {
      Json old = Json::parse(std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()},
                             nullptr, false);
      // Text that is not an object is dropped, and the new file then holds this label alone.
      if (old.is_object()) all = std::move(old);
    }
  }
  all[std::string(label)] = {
      {"width", state.width},         {"height", state.height},   {"x", state.x},
      {"y", state.y},                 {"maximized", state.maximized}, {"visible", state.visible},
      {"decorated", state.decorated}, {"fullscreen", state.fullscreen},
  };
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  const std::filesystem::path temporary = file.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << all.dump();
    // Flushed and tested before the rename, so a failed write leaves the old file in place.
    if (!out.flush()) return false;
  }
  // rename sets ec afresh, so an error from create_directories does not count by itself.
  std::filesystem::rename(temporary, file, ec);
  return !ec;
}

}  // namespace tornivex::shell
