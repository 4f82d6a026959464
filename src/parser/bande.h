#pragma once

// A program file read as a punched tape: an optional leader (a title) before
// the first "%" mark, the program, then an end-of-tape "%" after which the
// control reads nothing more.

#include <cstddef>
#include <string_view>

#include "parser/dialecte.h"
#include "parser/token.h"

namespace tornivex::parser {

// Whether the block is a "%" mark: on Fanuc a block whose first token is
// "%"; on the 840D a block whose only significant token is "%" (a line
// "%_N_NAME_MPF" names a program of an archive, it is no mark).
bool is_tape_mark(const ParsedBlock& block, Dialect dialect);

// The blocks the control reads, [start, end) in the parse result's list.
// Before the first mark, blocks that hold no G or M code, program number,
// label or cycle are a leader, skipped as the control skips it; marks before
// the first block with tokens start the tape, and so does the first mark
// after a leader, even when it carries the program number ("%O8010;"). The
// first mark after that block ends the tape; no block in the range is a mark.
struct TapeBlocks {
  std::size_t start = 0;
  std::size_t end = 0;
};
TapeBlocks read_tape(const ParseResult& result, Dialect dialect);

// How many lines of `source` are a leader whichever dialect reads them: the
// lines before the first line that starts with "%" (white space aside),
// when none of them holds a G or M code, program number, label or cycle for
// either parser; 0 when there is no such leader.
std::size_t leader_lines(std::string_view source);

}  // namespace tornivex::parser
