#pragma once

// Small system services shared by the fleet and family modules.

#include <cstddef>
#include <string>

namespace tornivex::skeleton {

// `count` random bytes from the kernel's source, as lower-case hexadecimal.
std::string random_hex(std::size_t count);

}  // namespace tornivex::skeleton
