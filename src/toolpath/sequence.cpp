/*
 * Tells a walker, block by block, what to run, and remembers between calls that the program has
 * ended. It keeps a reference to the program's blocks, so the parse result must outlive it.
 */
#include "toolpath/sequence.h"

namespace tornivex::toolpath {

Sequence::Sequence(const parser::ParseResult& program, parser::Dialect dialect)
    : blocks_(program.blocks), tape_(parser::read_tape(program, dialect)) {
  // Empty blocks after the mark don't count; the first one with tokens settles the answer and
  // stops the scan.
  for (std::size_t i = tape_.end + 1; i < blocks_.size() && !tokens_after_tape_; ++i)
    tokens_after_tape_ = !blocks_[i].tokens.empty();
}

bool Sequence::runs(std::size_t i, std::vector<NonTrace>& notes) {
  if (i == tape_.end && tokens_after_tape_)
    notes.push_back({blocks_[i].line_number,
                     "Fin de bande % : la suite du fichier est ignorée par la commande, elle n'est pas dessinée"});
  return !ended_ && i >= tape_.start && i < tape_.end && !blocks_[i].tokens.empty();
}

void Sequence::end_program(std::size_t i, std::vector<NonTrace>& notes) {
  ended_ = true;
  // One note is enough, so the scan stops at the first such block.
  for (std::size_t j = i + 1; j < tape_.end; ++j) {
    if (!parser::says_something(blocks_[j])) continue;
    notes.push_back({blocks_[i].line_number,
                     "Fin de programme : les blocs qui suivent ne s'exécutent que sur appel (sous-programme, "
                     "contour de cycle), ils ne sont pas dessinés"});
    return;
  }
}

}  // namespace tornivex::toolpath
