/*
 * Applies the header's one-byte case functions to whole strings, byte by byte, so the length never
 * changes.
 */
#include "core/ascii.h"

namespace tornivex::ascii {

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upper(c);
  return out;
}

std::string lower(std::string_view text) {
  std::string out(text);
  make_lower(out);
  return out;
}

void make_lower(std::string& text) {
  for (char& c : text) c = lower(c);
}

}  // namespace tornivex::ascii
