#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tornivex::lancement {

// The files named at launch, kept until the page asks for them once.
class FichiersLancement {
 public:
  // Replaces the list (filled once at start-up).
  void remplacer(std::vector<std::string> fichiers) {
    std::lock_guard lock(mutex_);
    fichiers_ = std::move(fichiers);
  }
  // Takes the list and leaves it empty.
  std::vector<std::string> prendre() {
    std::lock_guard lock(mutex_);
    return std::exchange(fichiers_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> fichiers_;
};

}  // namespace tornivex::lancement
