// Commands of program checks and tool paths.

#include <cstdint>
#include <memory>

#include "ipc/dispatcher.h"
#include "ipc/kept_texts.h"
#include "toolpath/compact.h"
#include "toolpath/toolpath.h"
#include "validator/compact.h"
#include "validator/validate.h"

namespace tornivex::ipc {

namespace {

using OptionalString = std::optional<std::string>;

// The tool path of `source` in columns of numbers (toolpath/compact.h).
Result<Bytes> compact_toolpath(std::string_view source, const OptionalString& dialect, const OptionalString& chemin,
                               const OptionalString& systeme) {
  auto drawn = toolpath::compute_toolpath(source, dialect, chemin, systeme);
  if (!drawn) return error(drawn.error());
  return Bytes{toolpath::to_compact(*drawn)};
}

}  // namespace

void add_controle_commands(CommandTable& table) {
  table.add(
      "validate", Mode::Compute,
      [](const std::string& source, const std::optional<std::string>& dialect,
         const std::optional<std::string>& chemin) { return validator::validate(source, dialect, chemin); },
      ReadOnlyText{"source"}, OptionalText{"dialect"}, OptionalText{"chemin"});
  // The page's own form of validate, the same findings: the checked text is
  // kept under the name `texte`, so the next command on the program sends only
  // the lines changed since (`base`, `first`, `last`, `source`).
  table.add(
      "validate_kept", Mode::Compute,
      [](const NamedText& text, const std::optional<std::string>& dialect, const std::optional<std::string>& chemin) {
        return validator::validate(*text.text, dialect, chemin);
      },
      KeptText{}, OptionalText{"dialect"}, OptionalText{"chemin"});
  // The same findings in columns (validator/compact.h), read without a JSON parse.
  table.add(
      "validate_compact_kept", Mode::Compute,
      [](const NamedText& text, const OptionalString& dialect, const OptionalString& chemin) -> Result<Bytes> {
        auto findings = validator::validate(*text.text, dialect, chemin);
        if (!findings) return error(findings.error());
        return Bytes{validator::to_compact(*findings)};
      },
      KeptText{}, OptionalText{"dialect"}, OptionalText{"chemin"});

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
  table.add("compute_toolpath_compact", Mode::Compute, compact_toolpath, ReadOnlyText{"source"},
            OptionalText{"dialect"}, OptionalText{"chemin"}, OptionalText{"systeme"});
  // The same bytes for a text named as validate_kept names it.
  table.add(
      "compute_toolpath_compact_kept", Mode::Compute,
      [](const NamedText& text, const OptionalString& dialect, const OptionalString& chemin,
         const OptionalString& systeme) { return compact_toolpath(*text.text, dialect, chemin, systeme); },
      KeptText{}, OptionalText{"dialect"}, OptionalText{"chemin"}, OptionalText{"systeme"});
}

}  // namespace tornivex::ipc
