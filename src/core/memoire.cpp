#include "core/memoire.h"

#include <malloc.h>

namespace tornivex {

void garder_memoire_liberee() {
  // Blocks up to 32 MiB come from the heap rather than fresh mappings, and up
  // to 256 MiB of freed heap stays with the process.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

}  // namespace tornivex
