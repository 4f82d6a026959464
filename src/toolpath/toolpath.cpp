/*
 * Joins the parser to the two walkers: the dialect reported with the parse result picks the
 * walker.
 */
#include "toolpath/toolpath.h"

#include "parser/parse.h"
#include "toolpath/fanuc.h"
#include "toolpath/siemens.h"

namespace tornivex::toolpath {

Result<Toolpath> compute_toolpath(std::string_view source, const std::optional<std::string>& dialect,
                                  const std::optional<std::string>& chemin, const std::optional<std::string>& systeme) {
  const auto program = parser::parse_program(source, dialect, chemin);
  // A refused program stops here, before any walker runs.
  if (!program) return error(program.error());
  if (program->dialect == parser::Dialect::Fanuc)
    return compute_toolpath_fanuc(program->result, parser::parse_code_system(systeme));
  // Any dialect but Fanuc ends here, where systeme has no effect.
  return compute_toolpath_siemens(program->result);
}

}  // namespace tornivex::toolpath
