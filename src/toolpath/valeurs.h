#pragma once

// Reading of numbers and names shared by both tool-path walkers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tornivex::toolpath {

// The value of a number token ("5.", "-.5", "+1", "0101"): one optional sign,
// digits with at most one point. Too large a value gives an infinity.
std::optional<double> read_decimal(std::string_view text);

// `v` without its fraction, clamped to 0 … 4294967295 before converting
// (NaN gives 0).
std::uint32_t clamp_to_u32(double v);

// The shortest decimal form of `v`, never in exponent form, no point for whole
// values ("10", "-2.5", "0.0000001").
std::string plain_decimal(double v);

// `pattern` with its "{}" replaced by `value`; a pattern without "{}" as is.
std::string fill(std::string_view pattern, std::string_view value);

// Whether `a` and `b` are equal, ASCII letters compared without case.
bool equals_ignoring_case(std::string_view a, std::string_view b);

// `text` with its ASCII small letters turned into capitals.
std::string ascii_upper(std::string_view text);

}  // namespace tornivex::toolpath
