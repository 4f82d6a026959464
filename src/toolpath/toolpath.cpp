#include "toolpath/toolpath.h"

#include "parser/dialecte.h"
#include "parser/parse.h"
#include "toolpath/fanuc.h"
#include "toolpath/siemens.h"

namespace tornivex::toolpath {

Toolpath compute_toolpath(std::string_view source, const std::optional<std::string>& dialect,
                          const std::optional<std::string>& chemin, const std::optional<std::string>& systeme) {
  const auto decided = parser::resolve_dialect(dialect, source, chemin);
  const auto program = parser::parse(decided, source);
  if (decided == parser::Dialect::Fanuc) return compute_toolpath_fanuc(program, parser::parse_code_system(systeme));
  return compute_toolpath_siemens(program);
}

}  // namespace tornivex::toolpath
