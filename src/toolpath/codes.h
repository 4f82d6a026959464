#pragma once

// Codes and letters as both tool-path walkers look them up.

#include <bitset>
#include <string_view>

#include "core/ascii.h"

namespace tornivex::toolpath {

// The position 0 … 25 of an ASCII letter in the alphabet, whatever its case;
// -1 for anything else.
inline int letter_index(char c) {
  const char u = ascii::upper(static_cast<unsigned char>(c));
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
