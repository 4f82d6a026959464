#pragma once

// Reading of numbers, names and codes shared by both tool-path walkers.

#include <bitset>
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

inline char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether `a` and `b` are equal, ASCII letters compared without case.
inline bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  return true;
}

// `text` with its ASCII small letters turned into capitals.
std::string ascii_upper(std::string_view text);

// The position 0 … 25 of an ASCII letter in the alphabet, whatever its case;
// -1 for anything else.
inline int letter_index(char c) {
  const char u = ascii_upper(c);
  return u >= 'A' && u <= 'Z' ? u - 'A' : -1;
}

// A G or M code as the walkers name it ("G90"), with its number read once
// when the program is compiled.
struct Code {
  std::string_view text;
  unsigned number;

  consteval Code(const char* written) : text(written), number(0) {
    for (const char* c = written + 1; *c; ++c) number = number * 10 + static_cast<unsigned>(*c - '0');
  }
};

// The G (or M) codes a block holds, by number, looked up in constant time.
// Only plain codes below 512 are kept: a walker never asks for others.
class CodeSet {
 public:
  // Adds the code whose number is written by `digits`: decimal digits only,
  // no leading zero (anything else is a code no walker asks for).
  void add(std::string_view digits) {
    if (digits.empty() || digits.size() > 3 || (digits.size() > 1 && digits[0] == '0')) return;
    unsigned n = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return;
      n = n * 10 + static_cast<unsigned>(c - '0');
    }
    if (n < kSize) bits_.set(n);
  }
  bool holds(const Code& code) const { return code.number < kSize && bits_.test(code.number); }

 private:
  static constexpr unsigned kSize = 512;
  std::bitset<kSize> bits_;
};

// Whether the token's whole text is the one character `c`.
inline bool is_char(std::string_view text, char c) { return text.size() == 1 && text[0] == c; }

}  // namespace tornivex::toolpath
