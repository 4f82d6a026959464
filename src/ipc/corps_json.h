#pragma once

// The JSON body of a request as the page sends it. The page writes its
// arguments with JSON.stringify, which escapes a lone UTF-16 surrogate (half
// of a pair, left alone in a text) as "\udXXX"; no UTF-8 text can hold one
// and the JSON reader refuses it. Such a half is replaced by U+FFFD, one
// character in its place, and remembered with the argument and line where it
// stood: a command that hands the text back or writes it refuses it (see
// decode in dispatcher.h), so the user's program is never silently altered.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tornivex::ipc {

// A lone surrogate replaced in the body: the top-level key of the argument
// that held it, the line of that text (from 1) and the UTF-16 unit.
struct LoneSurrogate {
  std::string key;
  std::uint64_t line;
  std::uint16_t unit;
};

// Reads `body` into `value`, listing the lone surrogates it replaced; false
// when the body is not JSON.
bool read_json_body(std::string_view body, nlohmann::json& value, std::vector<LoneSurrogate>& replaced);

// The refusal of the argument `key` when a lone surrogate stood in it.
std::optional<std::string> lone_surrogate_refusal(const std::vector<LoneSurrogate>& replaced, std::string_view key);

}  // namespace tornivex::ipc
