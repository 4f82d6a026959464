#pragma once

// Calls of the page go on in the order they arrived, each once its body is
// whole: a save followed by a read of the same file reaches the core in that
// order even when the save's large body takes longer to read.

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "core/result.h"

namespace tornivex::shell {

// Used from one thread (the window's).
class ArrivalOrder {
 public:
  using Body = Result<std::string>;
  using Step = std::function<void(Body)>;

  // Takes the next place for a call that goes on with `go`; the answer is
  // the function to call once with its body. `go` runs as soon as this body
  // and those of every earlier call are whole.
  Step arrive(Step go);

 private:
  struct Place {
    Step go;
    std::unique_ptr<Body> body;  // set when whole
  };
  void run_ready();

  std::deque<std::shared_ptr<Place>> places_;
  bool running_ = false;
};

}  // namespace tornivex::shell
