#pragma once

// Points HOME, XDG_CONFIG_HOME and TORNIVEX_DOSSIER_MAITRE into a temporary
// tree for one test and puts them back afterwards.

#include <string>

#include "environnement.h"
#include "skeleton/temp_tree.h"

namespace tornivex::testing_support {

class MasterEnvironment {
 public:
  // The master folder used when nothing else is set.
  std::string default_master() const { return tree.path("home/Documents/Tornivex"); }

  TempTree tree;

 private:
  test::Environnement home_{"HOME", tree.folder("home").c_str()};
  test::Environnement config_{"XDG_CONFIG_HOME", tree.folder("home/.config").c_str()};
  test::Environnement master_{"TORNIVEX_DOSSIER_MAITRE", nullptr};
};

}  // namespace tornivex::testing_support
