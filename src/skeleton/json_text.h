#pragma once

// A strict reader of JSON text that remembers where each value lies, so that
// the readers of family files can say at which line and column a record is
// wrong, and which fields of an object were repeated.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/result.h"

namespace tornivex::skeleton {

struct LocatedJson {
  nlohmann::json value;
  // JSON pointer of each value ("" for the top, "/model/variables/0") to the
  // byte offsets of its first and last character.
  std::unordered_map<std::string, std::pair<std::size_t, std::size_t>> spans;
  // JSON pointer of each object to the keys it repeats, each with the offset
  // of its repetition; the later value is the one kept.
  std::unordered_map<std::string, std::vector<std::pair<std::string, std::size_t>>> repeated;
};

// The value of `text`; the error is the reader's message with its position.
Result<LocatedJson> parse_located(std::string_view text);

// `message` followed by " at line {} column {}" for the byte at `offset`.
std::string at_position(std::string_view text, std::size_t offset, std::string_view message);

// One segment of a JSON pointer: "~" written "~0" and "/" written "~1".
void append_pointer(std::string& pointer, std::string_view key);

}  // namespace tornivex::skeleton
