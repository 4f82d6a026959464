/*
 * Prepares paths for messages: one function repairs invalid bytes, the other shortens long text
 * without splitting a character.
 */
#include "core/path_text.h"

#include "core/utf8.h"

namespace tornivex {

namespace {

constexpr std::size_t kLongueurMessage = 200;
constexpr std::size_t kBout = kLongueurMessage / 2;

bool suite_utf8(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string path_text(const std::filesystem::path& path) { return utf8::remplacer_invalides(path.native()); }

std::string chemin_message(std::string_view chemin) {
  if (chemin.size() <= kLongueurMessage) return std::string(chemin);
  std::size_t debut = kBout;
  while (debut > 0 && suite_utf8(chemin[debut])) --debut;
  // A 300-byte ASCII path keeps bytes 0 to 99 and 200 to 299; both cuts move outwards, so neither
  // part exceeds 100 bytes.
  std::size_t fin = chemin.size() - kBout;
  while (fin < chemin.size() && suite_utf8(chemin[fin])) ++fin;
  std::string court(chemin.substr(0, debut));
  court += "…";
  court += chemin.substr(fin);
  return court;
}

}  // namespace tornivex
