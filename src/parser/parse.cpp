/*
 * Carries a program text through the size check, the dialect choice and the tokenizer, stopping
 * with an error at a passed limit. parse makes no size check and returns its result as it is. Its
 * caller must test beyond_word_limit, as parse_program does.
 */
#include "parser/parse.h"

#include "parser/fanuc.h"
#include "parser/limites.h"
#include "parser/siemens_840d.h"

namespace tornivex::parser {

ParseResult parse(Dialect dialect, std::string_view source) {
  return dialect == Dialect::Fanuc ? parse_fanuc(source) : parse_siemens_840d(source);
}

Result<ParsedProgram> parse_program(std::string_view source, const std::optional<std::string>& dialect,
                                    const std::optional<std::string>& chemin) {
  if (Status size = check_source_size(source); !size) return error(size.error());
  const Dialect decided = resolve_dialect(dialect, source, chemin);
  ParsedProgram program{decided, parse(decided, source)};
  // A parse stopped at the word limit leaves blocks without their tokens, so the partial result
  // must not get out.
  if (program.result.beyond_word_limit) return error(std::string(kTooManyWords));
  return program;
}

Result<ParseResult> parse_gcode(std::string_view source, const std::optional<std::string>& dialect,
                                const std::optional<std::string>& chemin) {
  auto program = parse_program(source, dialect, chemin);
  if (!program) return error(program.error());
  return std::move(program->result);
}

}  // namespace tornivex::parser
