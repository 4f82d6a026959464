#pragma once

#include <cstdint>
#include <string_view>

namespace tornivex {

// 64-bit FNV-1a of `octets`: stable across runs and machines, for names on
// disk and hash tables.
inline std::uint64_t fnv1a(std::string_view octets) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : octets) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

}  // namespace tornivex
