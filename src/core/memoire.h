#pragma once

namespace tornivex {

// A large program makes tens of megabytes of short-lived records per request
// (tokens, states, JSON). Keeping freed memory in the process, instead of
// handing it back to the system after each request, spares the next request
// the page faults of mapping it again.
void garder_memoire_liberee();

}  // namespace tornivex
