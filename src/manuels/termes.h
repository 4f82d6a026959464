#pragma once

// Words of manual texts: the search terms.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tornivex::manuels {

// Walks the terms of a text one by one: a run of letters (Alphabetic, "$",
// "_") with the ASCII digits right after it, lower-cased; or a run of
// digits, with one "." or "," and the digits after it, as written.
class Decoupeur {
 public:
  explicit Decoupeur(std::string_view texte) : texte_(texte) {}
  // The next term into `terme`; false at the end of the text.
  bool suivant(std::string& terme);

 private:
  std::string_view texte_;
  std::size_t i_ = 0;
};

// The terms of `texte` in order, repetitions kept.
std::vector<std::string> decouper_termes(std::string_view texte);

}  // namespace tornivex::manuels
