// Commands of the manuals and the local language-model server.

#include "ipc/dispatcher.h"

namespace tornivex::ipc {

void add_manuels_commands(CommandTable& table) {
  table.add("manuels_etat", Mode::Sync, unavailable("manuels_etat"), App{});
  table.add("manuels_lire_pdf", Mode::Sync, unavailable("manuels_lire_pdf"), App{}, Text{"chemin"});
  table.add("manuels_indexer", Mode::Task, unavailable("manuels_indexer"), App{}, Text{"chemin"}, TextList{"pages"},
            Text{"modele"});
  table.add("manuels_chercher", Mode::Task, unavailable("manuels_chercher"), App{}, Text{"question"},
            Text{"extension"}, Count{"k"});
  table.add("ollama", Mode::Task, unavailable("ollama"), Text{"chemin"}, OptionalText{"corps"}, U64{"delaiMs"});
}

}  // namespace tornivex::ipc
