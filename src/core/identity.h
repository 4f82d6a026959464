#pragma once

#include <string_view>

namespace tornivex::identity {

inline constexpr std::string_view kProduct = "Tornivex";
// The project's version, given by the build.
inline constexpr std::string_view kVersion = TORNIVEX_VERSION;
inline constexpr int kVersionMajor = TORNIVEX_VERSION_MAJOR;
inline constexpr int kVersionMinor = TORNIVEX_VERSION_MINOR;
inline constexpr int kVersionPatch = TORNIVEX_VERSION_PATCH;
// The origin of the page and of the command bridge.
inline constexpr std::string_view kOrigin = "tornivex://localhost";
// Name of the per-user data folders.
inline constexpr std::string_view kIdentifier = "fr.tornivex.app";
// Identifier of the earlier releases, whose folders are migrated at start.
inline constexpr std::string_view kPreviousIdentifier = "fr.tornivex.editor";

}  // namespace tornivex::identity
