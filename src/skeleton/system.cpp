#include "skeleton/system.h"

#include <sys/random.h>

#include <vector>

namespace tornivex::skeleton {

std::string random_hex(std::size_t count) {
  std::vector<unsigned char> bytes(count);
  std::size_t filled = 0;
  while (filled < count) {
    // Blocks only until the kernel's pool is first seeded, early at boot.
    const ssize_t n = getrandom(bytes.data() + filled, count - filled, 0);
    if (n > 0) filled += static_cast<std::size_t>(n);
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(count * 2);
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 0x0F];
  }
  return out;
}

}  // namespace tornivex::skeleton
