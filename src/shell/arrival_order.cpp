#include "shell/arrival_order.h"

namespace tornivex::shell {

ArrivalOrder::Step ArrivalOrder::arrive(Step go) {
  auto place = std::make_shared<Place>(Place{std::move(go), nullptr});
  places_.push_back(place);
  return [this, place](Body body) {
    place->body = std::make_unique<Body>(std::move(body));
    run_ready();
  };
}

void ArrivalOrder::run_ready() {
  // A step that completes another body while it runs leaves the loop below
  // to go on with it.
  if (running_) return;
  running_ = true;
  struct Done {
    bool& running;
    ~Done() { running = false; }
  } done{running_};
  while (!places_.empty() && places_.front()->body) {
    auto place = std::move(places_.front());
    places_.pop_front();
    place->go(std::move(*place->body));
  }
}

}  // namespace tornivex::shell
