// Commands of the G-code language.

#include "ipc/dispatcher.h"

namespace tornivex::ipc {

void add_langage_commands(CommandTable& table) {
  table.add("parse_gcode", Mode::Sync, unavailable("parse_gcode"), Text{"source"}, OptionalText{"dialect"},
            OptionalText{"chemin"});
  table.add("detect_dialect", Mode::Sync, unavailable("detect_dialect"), Text{"source"}, OptionalText{"chemin"});
  table.add("get_doc", Mode::Sync, unavailable("get_doc"), Text{"code"}, OptionalText{"dialect"});
  table.add("renumber_lines", Mode::Sync, unavailable("renumber_lines"), Text{"source"}, U32{"start"}, U32{"step"});
  table.add("remove_line_numbers", Mode::Sync, unavailable("remove_line_numbers"), Text{"source"});
}

}  // namespace tornivex::ipc
