// Commands of fleets and part families.

#include "ipc/dispatcher.h"

namespace tornivex::ipc {

namespace {

// Stands for a record argument until its reader exists: an object or an array.
struct PendingRecord {
  std::string_view key;
  using type = Json;
  static Result<Json> read(const Json& v) {
    if (v.is_object() || v.is_array()) return v;
    return error(invalid_type(v, "a record"));
  }
};

}  // namespace

void add_familles_commands(CommandTable& table) {
  table.add("dossier_maitre", Mode::Sync, unavailable("dossier_maitre"), App{});
  table.add("ouvrir_dossier", Mode::Sync, unavailable("ouvrir_dossier"), Text{"chemin"});
  table.add("analyser_dossier", Mode::Sync, unavailable("analyser_dossier"), App{}, Text{"chemin"});
  table.add("installer_exemple", Mode::Sync, unavailable("installer_exemple"), App{}, OptionalText{"langage"});
  table.add("scan_family_folder_cmd", Mode::Sync, unavailable("scan_family_folder_cmd"), Text{"folder"},
            PendingRecord{"model"});
  table.add("scan_subfolder_family_cmd", Mode::Sync, unavailable("scan_subfolder_family_cmd"), Text{"folder"},
            Text{"modelSubfolder"}, PendingRecord{"variablesByFile"});
  table.add("search_text_in_family_cmd", Mode::Sync, unavailable("search_text_in_family_cmd"), Text{"folder"},
            Text{"modelSubfolder"}, Text{"relativeFile"}, Text{"searchText"}, Count{"line"}, Count{"colStart"},
            Count{"colEnd"});
  table.add("load_family_cmd", Mode::Sync, unavailable("load_family_cmd"), Text{"path"});
  table.add("save_family_cmd", Mode::Sync, unavailable("save_family_cmd"), Text{"path"}, PendingRecord{"family"});
  table.add("create_model_cmd", Mode::Sync, unavailable("create_model_cmd"), Text{"source"}, PendingRecord{"variables"},
            Text{"name"});
  table.add("validate_model_cmd", Mode::Sync, unavailable("validate_model_cmd"), PendingRecord{"model"});
  table.add("generate_variant_cmd", Mode::Sync, unavailable("generate_variant_cmd"), PendingRecord{"model"},
            TextMapArg{"values"}, Text{"name"});
  table.add("retrofit_family_cmd", Mode::Sync, unavailable("retrofit_family_cmd"), PendingRecord{"family"},
            Text{"varName"}, Text{"newDefault"}, TextList{"applyTo"});
}

}  // namespace tornivex::ipc
