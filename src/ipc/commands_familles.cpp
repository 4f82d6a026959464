// Commands of fleets and part families.

#include "ajout/analyse.h"
#include "ajout/dossier_maitre.h"
#include "ipc/dispatcher.h"
#include "skeleton/engine.h"
#include "skeleton/family_file.h"
#include "skeleton/family_scan.h"

namespace tornivex::ipc {

// Each command ties a body to argument kinds matched by position, so a parameter added to a body
// needs its kind at the same place in the list. The bodies registered as Compute take no Disk and
// work only on what the page sends; loading and saving a family are separate commands.
void add_familles_commands(CommandTable& table) {
  using skeleton::Family;
  using skeleton::Model;
  using Variables = std::vector<skeleton::ModelVariable>;

  // The unnamed handle still takes the first parameter position, so App has to stay first in the
  // list.
  table.add(
      "dossier_maitre", Mode::Sync,
      [](const AppHandle&, fichiers::Disque& disque) { return ajout::dossier_maitre(disque); }, App{}, Disk{});
  table.add(
      "ouvrir_dossier", Mode::Sync,
      [](const std::string& chemin, fichiers::Disque& disque) { return ajout::ouvrir_dossier(chemin, disque); },
      Text{"chemin"}, Disk{});
  table.add(
      "analyser_dossier", Mode::Read,
      [](const AppHandle&, const std::string& chemin, fichiers::Disque& disque) {
        return ajout::analyser_dossier(chemin, disque);
      },
      App{}, Text{"chemin"}, Disk{});
  table.add(
      "installer_exemple", Mode::Write,
      [](const AppHandle&, const std::optional<std::string>& langage, fichiers::Disque& disque) {
        return ajout::installer_exemple(langage, disque);
      },
      App{}, OptionalText{"langage"}, Disk{});
  table.add("scan_family_folder_cmd", Mode::Read, skeleton::scan_family_folder, Text{"folder"},
            RecordArg<Model>{"model"}, Disk{});
  table.add("scan_subfolder_family_cmd", Mode::Read, skeleton::scan_subfolder_family, Text{"folder"},
            Text{"modelSubfolder"}, RecordArg<skeleton::VariablesByFile>{"variablesByFile"}, Disk{});
  table.add("scan_subfolder_tree_cmd", Mode::Read, skeleton::scan_subfolder_tree, Text{"folder"},
            Text{"modelSubfolder"}, Disk{});
  // Four texts and then three counts in a row: two neighbours of the same type put in the wrong
  // order would still compile, so the order has to be checked against search_text_in_family.
  table.add("search_text_in_family_cmd", Mode::Read, skeleton::search_text_in_family, Text{"folder"},
            Text{"modelSubfolder"}, Text{"relativeFile"}, Text{"searchText"}, Count{"line"}, Count{"colStart"},
            Count{"colEnd"}, Disk{});
  table.add("load_family_cmd", Mode::Read, skeleton::load_family, Text{"path"}, Disk{});
  table.add("save_family_cmd", Mode::Write, skeleton::save_family, Text{"path"}, RecordArg<Family>{"family"}, Disk{});
  // The parameters are taken by value so that the source and the variables can be moved on into
  // create_model instead of being copied again.
  table.add(
      "create_model_cmd", Mode::Compute,
      [](std::string source, Variables variables, std::string name) {
        return skeleton::create_model(std::move(source), std::move(variables), std::move(name));
      },
      Text{"source"}, RecordArg<Variables>{"variables"}, Text{"name"});
  table.add(
      "validate_model_cmd", Mode::Compute, [](const Model& model) { return skeleton::validate_model(model); },
      RecordArg<Model>{"model"});
  table.add(
      "generate_variant_cmd", Mode::Compute,
      [](const Model& model, TextMap values, std::string name) {
        return skeleton::generate_variant(model, std::move(values), std::move(name));
      },
      RecordArg<Model>{"model"}, TextMapArg{"values"}, Text{"name"});
  // The family is taken by value because retrofit_family changes its argument in place; the
  // changed copy is then the answer. Nothing reaches the disk here, so the page has to send the
  // result to save_family_cmd to keep it.
  table.add(
      "retrofit_family_cmd", Mode::Compute,
      [](Family family, const std::string& var_name, const std::string& new_default,
         const std::vector<std::string>& apply_to) {
        skeleton::retrofit_family(family, var_name, new_default, apply_to);
        return family;
      },
      RecordArg<Family>{"family"}, Text{"varName"}, Text{"newDefault"}, TextList{"applyTo"});
}

}  // namespace tornivex::ipc
