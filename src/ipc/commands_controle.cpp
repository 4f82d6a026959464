// Commands of program checks and tool paths.

#include "ipc/dispatcher.h"
#include "validator/validate.h"

namespace tornivex::ipc {

void add_controle_commands(CommandTable& table) {
  table.add(
      "validate", Mode::Sync,
      [](const std::string& source, const std::optional<std::string>& dialect,
         const std::optional<std::string>& chemin) { return validator::validate(source, dialect, chemin); },
      Text{"source"}, OptionalText{"dialect"}, OptionalText{"chemin"});

  table.add("compute_toolpath", Mode::Sync, unavailable("compute_toolpath"), Text{"source"},
            OptionalText{"dialect"}, OptionalText{"chemin"}, OptionalText{"systeme"});
}

}  // namespace tornivex::ipc
