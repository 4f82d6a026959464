/*
 * Parses a program, then lets the dialect that the parser settled on choose the rule set.
 */
#include "validator/validate.h"

#include "parser/parse.h"
#include "validator/rules_fanuc.h"
#include "validator/rules_siemens.h"

namespace tornivex::validator {

Result<std::vector<ValidationIssue>> validate(std::string_view source, const std::optional<std::string>& dialect,
                                              const std::optional<std::string>& chemin) {
  const auto program = parser::parse_program(source, dialect, chemin);
  if (!program) return error(program.error());
  auto issues = program->dialect == parser::Dialect::Fanuc ? check_fanuc_rules(program->result)
                                                           : check_siemens_rules(program->result);
  // The limit itself is allowed: kMaxFindings findings pass, while one more drops the whole list
  // and returns only the error.
  if (issues.size() > kMaxFindings) return error(std::string(kTooManyFindings));
  return issues;
}

}  // namespace tornivex::validator
