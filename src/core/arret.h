#pragma once

// The end of the process, asked once its window has closed: work that waits
// on another process (the language-model server) gives up at once instead of
// keeping the process alive.

namespace tornivex::arret {

// Asks every waiting exchange to give up; it cannot be taken back.
void demander();
bool demande();
// A descriptor that becomes readable once the end is asked: waits poll it
// beside their own.
int descripteur();

}  // namespace tornivex::arret
