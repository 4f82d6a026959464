// Commands of program checks and tool paths.

#include "ipc/dispatcher.h"
#include "toolpath/compact.h"
#include "toolpath/toolpath.h"
#include "validator/validate.h"

namespace tornivex::ipc {

void add_controle_commands(CommandTable& table) {
  table.add(
      "validate", Mode::Compute,
      [](const std::string& source, const std::optional<std::string>& dialect,
         const std::optional<std::string>& chemin) { return validator::validate(source, dialect, chemin); },
      ReadOnlyText{"source"}, OptionalText{"dialect"}, OptionalText{"chemin"});

  table.add("compute_toolpath", Mode::Compute,
            [](const std::string& source, const std::optional<std::string>& dialect,
               const std::optional<std::string>& chemin, const std::optional<std::string>& systeme) {
              const auto drawn = toolpath::compute_toolpath(source, dialect, chemin, systeme);
              if (!drawn) return Answer::failure(drawn.error());
              return Answer::json(toolpath::to_json(*drawn));
            },
            ReadOnlyText{"source"},
            OptionalText{"dialect"}, OptionalText{"chemin"}, OptionalText{"systeme"});
  // The page's own form of compute_toolpath: the same tool path in columns of
  // numbers (toolpath/compact.h), read without a JSON parse.
  table.add("compute_toolpath_compact", Mode::Compute,
            [](const std::string& source, const std::optional<std::string>& dialect,
               const std::optional<std::string>& chemin, const std::optional<std::string>& systeme) -> Result<Bytes> {
              auto drawn = toolpath::compute_toolpath(source, dialect, chemin, systeme);
              if (!drawn) return error(drawn.error());
              return Bytes{toolpath::to_compact(*drawn)};
            },
            ReadOnlyText{"source"}, OptionalText{"dialect"}, OptionalText{"chemin"}, OptionalText{"systeme"});
}

}  // namespace tornivex::ipc
