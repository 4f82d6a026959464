#include "core/arret.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

namespace tornivex::arret {

namespace {

std::atomic<bool> arret_demande{false};

// A pipe whose reading end becomes readable at the end and stays so: its
// byte is never read.
struct Signal {
  int lecture = -1;
  int ecriture = -1;
  Signal() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
      lecture = fds[0];
      ecriture = fds[1];
    }
  }
};

Signal& signal() {
  static Signal s;
  return s;
}

}  // namespace

void demander() {
  if (arret_demande.exchange(true)) return;
  const char octet = 1;
  if (signal().ecriture >= 0) {
    [[maybe_unused]] const auto ecrit = ::write(signal().ecriture, &octet, 1);
  }
}

bool demande() { return arret_demande.load(); }

int descripteur() { return signal().lecture; }

}  // namespace tornivex::arret
