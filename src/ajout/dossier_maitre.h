#pragma once

// The master folder that holds the user's fleets, families and manuals, the
// opening of a folder in the desktop's file manager, and the installation of
// the example fleets shipped beside the program.

#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "fichiers/disque.h"

namespace tornivex::ajout {

// $TORNIVEX_DOSSIER_MAITRE when it holds more than white space, else the
// Documents folder joined with "Tornivex"; created with its parents.
// Fails with "Impossible de créer le dossier {} : {}" or "unknown path".
Result<std::string> dossier_maitre(fichiers::Disque& disque);

// The user's Documents folder: XDG_DOCUMENTS_DIR of user-dirs.dirs, else
// $HOME/Documents; none without a home folder.
std::optional<std::string> dossier_documents(fichiers::Disque& disque);

// Starts the desktop's default handler on the folder's file:// address,
// without a shell and without waiting. Fails with "Dossier introuvable : {}"
// or the system's message.
Status ouvrir_dossier(const std::string& chemin, fichiers::Disque& disque);

// The file:// address of an absolute path, bytes outside the unreserved set
// percent-encoded.
std::string uri_fichier(const std::string& chemin);

// Starts `argv[0]` (looked up in PATH) with these arguments and reaps it in
// the background; the error is the system's message.
Status lancer_sans_shell(const std::vector<std::string>& argv);

// The folder "Exemples" installed beside the executable, or else, for a
// program run from its build folder, the source tree's resources/Exemples.
Result<std::string> dossier_ressources(fichiers::Disque& disque);

// Copies the example fleet chosen by `langage` ("fanuc" or anything else)
// into the master folder's "Exemples" once; answers the installed folder.
Result<std::string> installer_exemple(const std::optional<std::string>& langage, fichiers::Disque& disque);

}  // namespace tornivex::ajout
