#pragma once

// The compact form of a tool path, for the page: the same records as the JSON
// form, as little-endian columns the page reads straight into typed arrays,
// where whatever repeats is left out. A 100,000-line program reaches the page
// in a few megabytes without a JSON parse.
//
// Layout (every section starts on a multiple of 8 bytes, zero padding):
//   "TPC2", then u32 counts: segments, states, non-traces, texts, text bytes,
//     explicit starts, centres, explicit feeds, explicit segment numbers,
//     explicit state positions, explicit state feeds, explicit state numbers
//   f64  per segment: end x y z
//   f64  per explicit start: x y z          (else the previous segment's end)
//   f64  per centre: x y z                  (segments that have one)
//   f64  per explicit feed                  (else its block's state feed)
//   f64  per explicit state position: x y z (else the end of the block's last
//        segment, or without one the previous state's position, first (0, 0, 0))
//   f64  per explicit state feed, speed     (else the previous state's; first 0, 0)
//   u32  per segment: block_index
//   u32  per explicit segment: line_number, tool, tool name
//        (else block + 1, and its block's state tool and tool name)
//   u32  per explicit state: tool, d_offset, active_wcs, tool name, state line
//        (else the previous state's, its line + 1; the first state is explicit)
//   u32  per non-trace: line_number, raison
//   u32  texts + 1 offsets in the text bytes
//   u8   per segment: motion, flags (1 centre, 2 start, 4 feed, 8 numbers given)
//   u8   per state: motion | coord << 2 | feed mode << 3 | plane << 4 | spindle << 6,
//        coolant | css << 1 | diameter << 2 | given: position << 3, feeds << 4, numbers << 5
//   u8   the text bytes (UTF-8), each distinct text once
// A tool name is 0 for none, else its text + 1. Enumerations are their index
// in written-name order. "The same" means the same bits, so numbers that are
// not finite travel as they are (the JSON form writes them as null). Line and
// block numbers are 32-bit: a program with more lines would not fit in memory.

#include <string>

#include "toolpath/model.h"

namespace tornivex::toolpath {

std::string to_compact(const Toolpath& t);

}  // namespace tornivex::toolpath
