/*
 * Finds which part of a parsed program lies between its "%" marks, and how many title lines come
 * before the first one. read_tape works on blocks already parsed for a known dialect, while
 * leader_lines works on raw text and tries both parsers. Both stop looking for a leader at the
 * first program word.
 */
#include "parser/bande.h"

#include "parser/fanuc.h"
#include "parser/lignes.h"
#include "parser/siemens_840d.h"

namespace tornivex::parser {

namespace {

bool is_percent(const Token& t) { return t.text.size() == 1 && t.text[0] == '%'; }

// A token that only a program holds, never a title.
bool is_program_word(const Token& t) {
  switch (t.kind) {
    case TokenKind::GCode:
    case TokenKind::MCode:
    case TokenKind::Label:
    case TokenKind::Cycle:
      return true;
    default:
      return false;
  }
}

bool holds_program_word(const ParsedBlock& block) {
  for (const Token& t : block.tokens)
    if (is_program_word(t)) return true;
  return false;
}

}  // namespace

bool is_tape_mark(const ParsedBlock& block, Dialect dialect) {
  const auto& tokens = block.tokens;
  if (tokens.empty()) return false;
  // The first token is enough here, so "%O8010" is a mark although a program number follows.
  if (dialect == Dialect::Fanuc) return is_percent(tokens.front());
  const Token* mark = nullptr;
  for (const Token& t : tokens) {
    if (!is_significant(t)) continue;
    if (mark || !is_percent(t)) return false;
    mark = &t;
  }
  return mark != nullptr;
}

TapeBlocks read_tape(const ParseResult& result, Dialect dialect) {
  const auto& blocks = result.blocks;
  const std::size_t n = blocks.size();
  TapeBlocks tape;
  for (std::size_t i = 0; i < n; ++i) {
    if (is_tape_mark(blocks[i], dialect)) {
      tape.start = i + 1;
      break;
    }
    // Program words before any mark mean there is no leader: `start` stays 0.
    if (holds_program_word(blocks[i])) break;
  }
  std::size_t i = tape.start;
  // Passes over empty blocks and repeated marks, but `start` moves only after a mark, so empty
  // blocks following the last one stay in the range.
  for (; i < n && (blocks[i].tokens.empty() || is_tape_mark(blocks[i], dialect)); ++i)
    if (!blocks[i].tokens.empty()) tape.start = i + 1;
  tape.end = i;
  while (tape.end < n && !is_tape_mark(blocks[tape.end], dialect)) ++tape.end;
  return tape;
}

std::size_t leader_lines(std::string_view source) {
  std::size_t count = 0;
  bool leader = false;
  for_each_line(source, [&](std::string_view line) {
    const std::string_view t = trim(line);
    if (!t.empty() && t.front() == '%') {
      leader = true;
      return false;
    }
    ++count;
    // Both parsers must find no program word, since the dialect is not known here.
    return t.empty() || (!holds_program_word(parse_fanuc(t).blocks.front()) &&
                         !holds_program_word(parse_siemens_840d(t).blocks.front()));
  });
  return leader ? count : 0;
}

}  // namespace tornivex::parser
