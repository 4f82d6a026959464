#pragma once

#include <exception>
#include <iostream>

namespace tornivex::shell {

// Runs the body of a GTK callback; nothing thrown may unwind into GTK, so a
// failure is reported on standard error and the callback returns its
// type's default value.
template <class F>
auto guarded(const char* what, F&& body) -> decltype(body()) {
  try {
    return body();
  } catch (const std::exception& e) {
    std::cerr << "tornivex: " << what << ": " << e.what() << "\n";
  } catch (...) {
    std::cerr << "tornivex: " << what << " failed\n";
  }
  return decltype(body())();
}

}  // namespace tornivex::shell
