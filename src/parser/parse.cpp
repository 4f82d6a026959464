#include "parser/parse.h"

#include "parser/fanuc.h"
#include "parser/siemens_840d.h"

namespace tornivex::parser {

ParseResult parse(Dialect dialect, std::string_view source) {
  return dialect == Dialect::Fanuc ? parse_fanuc(source) : parse_siemens_840d(source);
}

ParseResult parse_gcode(std::string_view source, const std::optional<std::string>& dialect,
                        const std::optional<std::string>& chemin) {
  return parse(resolve_dialect(dialect, source, chemin), source);
}

}  // namespace tornivex::parser
