#pragma once

// The checks of a Siemens 840D part program: a walk that keeps the modal
// state and checks each block, the closure of open control structures, a
// second walk over jump targets, repeated words and the modal cycle call,
// then the end of the program.

#include <vector>

#include "parser/token.h"
#include "validator/diagnostics.h"

namespace tornivex::validator {

// The findings of a program parsed by parse_siemens_840d, in the order the
// stages emit them. Never fails.
std::vector<ValidationIssue> check_siemens_rules(const parser::ParseResult& result);

}  // namespace tornivex::validator
