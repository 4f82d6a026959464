// Commands of program checks and tool paths.

#include "ipc/dispatcher.h"
#include "toolpath/toolpath.h"

namespace tornivex::ipc {

void add_controle_commands(CommandTable& table) {
  table.add("validate", Mode::Sync, unavailable("validate"), Text{"source"}, OptionalText{"dialect"},
            OptionalText{"chemin"});

  table.add("compute_toolpath", Mode::Sync, toolpath::compute_toolpath, Text{"source"},
            OptionalText{"dialect"}, OptionalText{"chemin"}, OptionalText{"systeme"});
}

}  // namespace tornivex::ipc
