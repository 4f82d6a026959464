#pragma once

// The compact form of a check's findings, for the page: the same findings as
// the JSON form, in little-endian columns the page reads straight into typed
// arrays, each distinct message once. A check with hundreds of thousands of
// findings reaches the page in a few megabytes without a JSON parse.
//
// Layout (every section of 32-bit numbers starts on a multiple of 4 bytes):
//   "CHK1", then u32 counts: findings, messages, message bytes
//   u32  per finding: line; then per finding: col_start; col_end; message
//   u32  messages + 1 offsets in the message bytes
//   u8   per finding: severity (0 Error, 1 Warning, 2 Info)
//   u8   the message bytes (UTF-8), each distinct message once
// Lines and columns are 32-bit: a program with more lines would not fit in memory.

#include <string>
#include <vector>

#include "validator/diagnostics.h"

namespace tornivex::validator {

std::string to_compact(const std::vector<ValidationIssue>& issues);

}  // namespace tornivex::validator
