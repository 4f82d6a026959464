// Commands of the manuals and the local language-model server.

#include "ipc/dispatcher.h"
#include "manuels/dossiers.h"
#include "manuels/indexation.h"
#include "manuels/recherche.h"
#include "ollama/passerelle.h"

namespace tornivex::ipc {

void add_manuels_commands(CommandTable& table) {
  table.add(
      "manuels_etat", Mode::Read,
      [](const AppHandle& app, fichiers::Disque& disque) { return manuels::manuels_etat(app, disque); }, App{},
      Disk{});
  // The result is wrapped in Bytes so that answer_of sends it raw; a plain string would go out as
  // JSON text. App{} fills the unnamed first parameter of the body.
  table.add(
      "manuels_lire_pdf", Mode::Read,
      [](const AppHandle&, const std::string& chemin, fichiers::Disque& disque) -> Result<Bytes> {
        auto octets = manuels::manuels_lire_pdf(chemin, disque);
        if (!octets) return error(octets.error());
        return Bytes{std::move(octets).value()};
      },
      App{}, Text{"chemin"}, Disk{});
  // The function is itself the body, so the parameters listed must follow its signature: call_body
  // decodes them in order and std::apply passes them on. Mode::Wait keeps a slow server from
  // holding up the disk lane.
  table.add("manuels_indexer", Mode::Wait, manuels::manuels_indexer, App{}, Text{"chemin"}, TextList{"pages"},
            Text{"modele"}, Disk{});
  table.add("manuels_chercher", Mode::Wait, manuels::manuels_chercher, App{}, Text{"question"}, Text{"extension"},
            Count{"k"}, Disk{});
  table.add("ollama", Mode::Wait, ollama::ollama, Text{"chemin"}, OptionalText{"corps"}, U64{"delaiMs"});
}

}  // namespace tornivex::ipc
