// Commands of program checks and tool paths.

#include <cstdint>
#include <memory>

#include "ipc/dispatcher.h"
#include "ipc/kept_texts.h"
#include "toolpath/compact.h"
#include "toolpath/toolpath.h"
#include "validator/validate.h"

namespace tornivex::ipc {

namespace {

// A few programs: the tabs checked last.
KeptTexts& kept_texts() {
  static KeptTexts texts(4);
  return texts;
}

// The text `source` names: itself without `base`; with it, the kept text
// `base` with its lines `first` to `last` replaced by `source`.
Result<std::shared_ptr<const std::string>> text_to_check(const std::optional<std::string>& base, std::uint32_t first,
                                                         std::uint32_t last, const std::string& source) {
  if (!base) return std::make_shared<const std::string>(source);
  const auto kept = kept_texts().find(*base);
  if (!kept) return error("texte de base inconnu : " + *base);
  auto text = replace_lines(*kept, first, last, source);
  if (!text) return error(text.error());
  return std::make_shared<const std::string>(std::move(text).value());
}

}  // namespace

void add_controle_commands(CommandTable& table) {
  table.add(
      "validate", Mode::Compute,
      [](const std::string& source, const std::optional<std::string>& dialect,
         const std::optional<std::string>& chemin) { return validator::validate(source, dialect, chemin); },
      ReadOnlyText{"source"}, OptionalText{"dialect"}, OptionalText{"chemin"});
  // The page's own form of validate, the same findings: the checked text is
  // kept under the name `texte`, so the next check of the program sends only
  // the lines changed since (`base`, `first`, `last`, `source`).
  table.add(
      "validate_kept", Mode::Compute,
      [](const std::string& texte, const std::optional<std::string>& base, std::uint32_t first, std::uint32_t last,
         const std::string& source, const std::optional<std::string>& dialect,
         const std::optional<std::string>& chemin) -> Result<std::vector<validator::ValidationIssue>> {
        auto text = text_to_check(base, first, last, source);
        if (!text) return error(text.error());
        kept_texts().keep(texte, *text);
        return validator::validate(**text, dialect, chemin);
      },
      Text{"texte"}, OptionalText{"base"}, U32{"first"}, U32{"last"}, ReadOnlyText{"source"}, OptionalText{"dialect"},
      OptionalText{"chemin"});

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
