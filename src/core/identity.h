#pragma once

#include <string_view>

namespace tornivex::identity {

inline constexpr std::string_view kProduct = "Tornivex";
inline constexpr std::string_view kVersion = "0.14.4";
// Name of the per-user data folders.
inline constexpr std::string_view kIdentifier = "fr.tornivex.app";
// Identifier of the earlier releases, whose folders are migrated at start.
inline constexpr std::string_view kPreviousIdentifier = "fr.tornivex.editor";

}  // namespace tornivex::identity
