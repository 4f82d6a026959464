#pragma once

// Points HOME, XDG_CONFIG_HOME and TORNIVEX_DOSSIER_MAITRE into a temporary
// tree for one test and puts them back afterwards.

#include <cstdlib>
#include <optional>
#include <string>

#include "skeleton/temp_tree.h"

namespace tornivex::testing_support {

class MasterEnvironment {
 public:
  MasterEnvironment() {
    for (auto& [name, value] : saved_)
      if (const char* v = std::getenv(name)) value = v;
    setenv("HOME", tree.folder("home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", tree.folder("home/.config").c_str(), 1);
    unsetenv("TORNIVEX_DOSSIER_MAITRE");
  }
  ~MasterEnvironment() {
    for (auto& [name, value] : saved_) {
      if (value)
        setenv(name, value->c_str(), 1);
      else
        unsetenv(name);
    }
  }
  MasterEnvironment(const MasterEnvironment&) = delete;
  MasterEnvironment& operator=(const MasterEnvironment&) = delete;

  // The master folder used when nothing else is set.
  std::string default_master() const { return tree.path("home/Documents/Tornivex"); }

  TempTree tree;

 private:
  std::pair<const char*, std::optional<std::string>> saved_[3] = {
      {"HOME", std::nullopt}, {"XDG_CONFIG_HOME", std::nullopt}, {"TORNIVEX_DOSSIER_MAITRE", std::nullopt}};
};

}  // namespace tornivex::testing_support
