/*
 * Checks the byte count first, so that only a text of at most 16 MiB is scanned for lines.
 */
#include "parser/limites.h"

#include "parser/lignes.h"

namespace tornivex::parser {

Status check_source_size(std::string_view source) {
  if (source.size() > kMaxSourceBytes) return error(std::string(kTooLarge));
  if (count_lines(source) > kMaxSourceLines) return error(std::string(kTooManyLines));
  return {};
}

}  // namespace tornivex::parser
