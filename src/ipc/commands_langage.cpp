// Commands of the G-code language.

#include "ipc/dispatcher.h"
#include "parser/dialecte.h"
#include "parser/documentation.h"
#include "parser/limites.h"
#include "parser/parse.h"
#include "parser/renumerotation.h"

namespace tornivex::ipc {

void add_langage_commands(CommandTable& table) {
  using Optional = std::optional<std::string>;
  // The source is a ReadOnlyText, so a program holding a lone surrogate is still parsed, with
  // U+FFFD in its place, instead of being refused while decoding.
  table.add(
      "parse_gcode", Mode::Compute,
      [](const std::string& source, const Optional& dialect, const Optional& chemin) {
        return parser::parse_gcode(source, dialect, chemin);
      },
      ReadOnlyText{"source"}, OptionalText{"dialect"}, OptionalText{"chemin"});
  table.add(
      "detect_dialect", Mode::Sync,
      [](const std::string& source, const Optional& chemin) -> Result<parser::Dialect> {
        // Mode::Sync runs this on the calling thread, so the size is checked first: a source that
        // check_source_size refuses never reaches the detection.
        if (Status size = parser::check_source_size(source); !size) return error(size.error());
        return parser::detect_dialect(source, chemin);
      },
      ReadOnlyText{"source"}, OptionalText{"chemin"});
  table.add(
      "get_doc", Mode::Sync,
      [](const std::string& code, const Optional& dialect) { return parser::get_doc(code, dialect); }, ReadOnlyText{"code"},
      OptionalText{"dialect"});
  // Text rather than ReadOnlyText: the renumbered program goes back to the page, so a source in
  // which a lone surrogate was replaced is refused, not returned altered.
  table.add(
      "renumber_lines", Mode::Compute,
      [](const std::string& source, std::uint32_t start, std::uint32_t step) {
        return parser::renumber_lines(source, start, step);
      },
      Text{"source"}, U32{"start"}, U32{"step"});
  table.add(
      "remove_line_numbers", Mode::Compute,
      [](const std::string& source) { return parser::remove_line_numbers(source); }, Text{"source"});
}

}  // namespace tornivex::ipc
