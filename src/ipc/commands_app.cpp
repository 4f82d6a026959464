// Commands of the application shell: launch files and the journal.

#include "ipc/dispatcher.h"

namespace tornivex::ipc {

void add_app_commands(CommandTable& table) {
  table.add("fichiers_au_lancement", Mode::Sync,
            [](lancement::FichiersLancement& etat) { return etat.prendre(); }, Launch{});
  table.add("journal_ecrire", Mode::Sync, unavailable("journal_ecrire"), Text{"niveau"}, Text{"message"});
  table.add("journal_chemin", Mode::Sync, unavailable("journal_chemin"), App{});
}

}  // namespace tornivex::ipc
