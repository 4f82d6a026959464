#pragma once

// The checks of a Fanuc program: comments, brackets, jumps, DO/END loops,
// contour blocks of the G70 to G73 cycles, the maximum spindle speed before
// constant surface speed, and the end of the program.

#include <vector>

#include "parser/token.h"
#include "validator/diagnostics.h"

namespace tornivex::validator {

// The findings of a program parsed by parse_fanuc, block by block, then the
// loops left open and the missing program end. Never fails.
std::vector<ValidationIssue> check_fanuc_rules(const parser::ParseResult& result);

}  // namespace tornivex::validator
