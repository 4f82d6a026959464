// Linked into every benchmark program: they measure what the application
// does, and the application keeps freed memory from its start.

#include "core/memoire.h"

namespace {

const bool kMemoireGardee = (tornivex::garder_memoire_liberee(), true);

}  // namespace
