#pragma once

// Which blocks a walker runs one after the other: those the control reads
// from the tape (after a leader, before the end-of-tape mark), up to the end
// of the program. What follows the end of the program (subprograms,
// contours of cycles) runs only when called and is not drawn.

#include <cstddef>
#include <vector>

#include "parser/bande.h"
#include "parser/token.h"
#include "toolpath/model.h"

namespace tornivex::toolpath {

class Sequence {
 public:
  Sequence(const parser::ParseResult& program, parser::Dialect dialect);

  // Whether block `i` runs, the blocks being asked in order. At the
  // end-of-tape mark, the note that the rest is ignored when anything
  // follows.
  bool runs(std::size_t i, std::vector<NonTrace>& notes);

  // Ends the sequence after block `i`, which ends the program (M2, M30),
  // with a note when blocks that say something follow it on the tape.
  void end_program(std::size_t i, std::vector<NonTrace>& notes);

 private:
  const std::vector<parser::ParsedBlock>& blocks_;
  const parser::TapeBlocks tape_;
  bool tokens_after_tape_ = false;  // a block after the end-of-tape mark has tokens
  bool ended_ = false;
};

}  // namespace tornivex::toolpath
