#include "validator/validate.h"

#include "parser/dialecte.h"
#include "parser/fanuc.h"
#include "parser/siemens_840d.h"
#include "validator/rules_fanuc.h"
#include "validator/rules_siemens.h"

namespace tornivex::validator {

std::vector<ValidationIssue> validate(std::string_view source, const std::optional<std::string>& dialect,
                                      const std::optional<std::string>& chemin) {
  if (parser::resolve_dialect(dialect, source, chemin) == parser::Dialect::Fanuc)
    return check_fanuc_rules(parser::parse_fanuc(source));
  return check_siemens_rules(parser::parse_siemens_840d(source));
}

}  // namespace tornivex::validator
