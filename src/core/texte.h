#pragma once

// Numbers read from and written as program text, and message patterns.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace tornivex::texte {

// `pattern` with each "{}" replaced by the next of `values`, in order.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values);

// The value of a decimal number text: an optional sign, then digits with an
// optional point and fraction (at least one digit). A value beyond the float
// range is infinite, one below it is zero; anything else is absent.
std::optional<double> read_decimal(std::string_view text);

// A value as a program reads it: the shortest decimal text that reads back
// as the same value, without exponent and without fraction when whole
// (0.0005, 120000, 2.5).
std::string decimal_text(double value);

// `value` without its fraction, in 0 to 4294967295: negative values give 0,
// larger ones 4294967295.
std::uint32_t clamp_to_u32(double value);

}  // namespace tornivex::texte
