#pragma once

// The compact form of a tool path, for the page: the same records as the JSON
// form, in columns of little-endian numbers the page reads straight into typed
// arrays, so a 100,000-line program reaches it in a few megabytes without a
// JSON parse.
//
// Layout (every section starts on a multiple of 8 bytes, zero padding):
//   header   "TPC1", then u32 segments, states, non-traces, texts, text bytes
//   f64      per segment: start x y z, end x y z, centre x y z, feed
//   f64      per state: x, y, z, feed, speed
//   u32      per segment: block_index, line_number, tool, tool name (0 none, else text + 1)
//   u32      per state: tool, d_offset, active_wcs (text), tool name (0 none, else text + 1), state line
//   u32      per non-trace: line_number, raison (text)
//   u32      texts + 1 offsets of each text in the text bytes
//   u8       per segment: motion, has centre
//   u8       per state: motion, coord, feed mode, plane, spindle, coolant, css, diameter mode
//   u8       the text bytes (UTF-8), each distinct text once
// Enumerations are their index in the written-name order. Numbers that are not
// finite stay as they are (the JSON form writes them as null). Line and block
// numbers are 32-bit: a program with more lines would not fit in memory.

#include <string>

#include "toolpath/model.h"

namespace tornivex::toolpath {

std::string to_compact(const Toolpath& t);

}  // namespace tornivex::toolpath
