#pragma once

// The tool path of a Siemens 840D lathe program up to its end: straight and
// circular moves under the modal state, and a note for every construct that
// is not followed (cycles, frames, compensation, chamfers, threads, calls,
// computed values).

#include "parser/token.h"
#include "toolpath/model.h"

namespace tornivex::toolpath {

// The tool path of a parsed Siemens 840D program.
Toolpath compute_toolpath_siemens(const parser::ParseResult& program);

}  // namespace tornivex::toolpath
