#pragma once

// Sets (or, with nullptr, removes) an environment variable for the length of
// a test, then puts back what was there.

#include <cstdlib>
#include <optional>
#include <string>

namespace tornivex::test {

class Environnement {
 public:
  Environnement(const char* nom, const char* valeur) : nom_(nom) {
    if (const char* avant = std::getenv(nom)) avant_ = avant;
    definir(valeur);
  }
  ~Environnement() { definir(avant_ ? avant_->c_str() : nullptr); }
  Environnement(const Environnement&) = delete;
  Environnement& operator=(const Environnement&) = delete;

 private:
  void definir(const char* valeur) {
    if (valeur)
      ::setenv(nom_, valeur, 1);
    else
      ::unsetenv(nom_);
  }
  const char* nom_;
  std::optional<std::string> avant_;
};

}  // namespace tornivex::test
