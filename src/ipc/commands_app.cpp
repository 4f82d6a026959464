// Commands of the application shell: launch files and the journal.

#include "ipc/dispatcher.h"
#include "journal/journal.h"

namespace tornivex::ipc {

// The argument kinds after each body follow the order of its parameters. Launch and App are
// supplied by the shell, while a Text is read from the payload under the key it names.
void add_app_commands(CommandTable& table) {
  table.add("fichiers_au_lancement", Mode::Sync,
            [](lancement::FichiersLancement& etat) { return etat.prendre(); }, Launch{});
  table.add(
      "journal_ecrire", Mode::Sync,
      [](const std::string& niveau, const std::string& message) {
        journal::journal_ecrire(niveau, message);
        return nullptr;
      },
      Text{"niveau"}, Text{"message"});
  table.add("journal_chemin", Mode::Sync, [](const AppHandle& app) { return journal::journal_chemin(app); }, App{});
}

}  // namespace tornivex::ipc
