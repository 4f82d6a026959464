#include "core/path_text.h"

#include <unicode/unistr.h>

namespace tornivex {

std::string path_text(const std::filesystem::path& path) {
  const std::string& bytes = path.native();
  // ICU substitutes U+FFFD for each maximal ill-formed subsequence.
  std::string text;
  icu::UnicodeString::fromUTF8(bytes).toUTF8String(text);
  return text;
}

}  // namespace tornivex
