// Commands of program files and versions.

#include "fichiers/backups.h"
#include "fichiers/commandes.h"
#include "fichiers/copie.h"
#include "fichiers/ecriture.h"
#include "fichiers/lecture.h"
#include "fichiers/versions.h"
#include "ipc/dispatcher.h"

namespace tornivex::ipc {

void add_fichiers_commands(CommandTable& table) {
  using S = const std::string&;
  using A = const AppHandle&;
  table.add("read_file", Mode::Read, [](S path) { return fichiers::read_file(path); }, Text{"path"});
  table.add("file_format", Mode::Read, [](S path) { return fichiers::file_format(path); }, Text{"path"});
  table.add("file_versions", Mode::Read, [](A app, S path) { return fichiers::file_versions(app, path); }, App{},
            Text{"path"});
  table.add("restore_file_version", Mode::Write,
            [](A app, S path, S id) { return fichiers::restore_file_version(app, path, id); }, App{}, Text{"path"},
            Text{"id"});
  table.add("write_file", Mode::Write, [](A app, S path, S content) { return fichiers::write_file(app, path, content); },
            App{}, Text{"path"}, Text{"content"});
  table.add("copier_fichier_nouveau", Mode::Write,
            [](S source, S cible) { return fichiers::copier_fichier_nouveau(source, cible); }, Text{"source"},
            Text{"cible"});
  table.add("supprimer_fichier_inchange", Mode::Write,
            [](A app, S path, S attendu) { return fichiers::supprimer_fichier_inchange(app, path, attendu); }, App{},
            Text{"path"}, Text{"attendu"});
  table.add("check_file", Mode::Read, [](S path) { return fichiers::check_file(path); }, Text{"path"});
  table.add("rename_file", Mode::Write, [](S old_path, S new_path) { return fichiers::rename_file(old_path, new_path); },
            Text{"oldPath"}, Text{"newPath"});
  table.add("list_directory", Mode::Read, [](S path) { return fichiers::list_directory(path); }, Text{"path"});
  table.add("read_backup", Mode::Read, [](A app, S filename) { return fichiers::read_backup(app, filename); }, App{},
            Text{"filename"});
  table.add("write_backup", Mode::Write,
            [](A app, S filename, S content) { return fichiers::write_backup(app, filename, content); }, App{},
            Text{"filename"}, Text{"content"});
  table.add("list_backups", Mode::Read, [](A app) { return fichiers::list_backups(app); }, App{});
  table.add("clear_backups", Mode::Write, [](A app) { return fichiers::clear_backups(app); }, App{});
  table.add("nettoyer_backups", Mode::Write,
            [](A app, const std::vector<std::string>& garder) { return fichiers::nettoyer_backups(app, garder); },
            App{}, TextList{"garder"});
}

}  // namespace tornivex::ipc
