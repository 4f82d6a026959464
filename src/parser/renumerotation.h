#pragma once

// Renumbering and removal of the N numbers of a whole program, keeping every
// jump and contour reference on the block it names.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/result.h"

namespace tornivex::parser {

// Gives every block line a fresh N number from `start` in steps of `step`
// (0 meaning 10) and rewrites the references; a leader before the first
// "%", comment lines, "%", DEF and PROC lines and Fanuc program numbers
// ("O1000") take none, and a final line ending is kept. Fails, changing
// nothing, when a number would pass 4294967295 or the text is beyond the
// program limits.
Result<std::string> renumber_lines(std::string_view source, std::uint32_t start, std::uint32_t step);

// Removes the N numbers except those that a reference names, keeping a final
// line ending; refused beyond the program limits.
Result<std::string> remove_line_numbers(std::string_view source);

// Every number named by "GOTO N…" (and GOTOF, GOTOB, GOTOC) in the text,
// comments included.
std::unordered_set<std::uint64_t> collect_goto_targets(std::string_view text);

// The line with each "GOTO N…" jump whose old number is in `map` pointed at
// its new number.
std::string replace_goto_target(std::string_view line,
                                const std::unordered_map<std::uint64_t, std::uint32_t>& map);

}  // namespace tornivex::parser
