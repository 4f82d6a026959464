// Commands of program files and versions.

#include "ipc/dispatcher.h"

namespace tornivex::ipc {

void add_fichiers_commands(CommandTable& table) {
  table.add("read_file", Mode::Sync, unavailable("read_file"), Text{"path"});
  table.add("file_format", Mode::Sync, unavailable("file_format"), Text{"path"});
  table.add("file_versions", Mode::Sync, unavailable("file_versions"), App{}, Text{"path"});
  table.add("restore_file_version", Mode::Sync, unavailable("restore_file_version"), App{}, Text{"path"}, Text{"id"});
  table.add("write_file", Mode::Sync, unavailable("write_file"), App{}, Text{"path"}, Text{"content"});
  table.add("copier_fichier_nouveau", Mode::Sync, unavailable("copier_fichier_nouveau"), Text{"source"}, Text{"cible"});
  table.add("supprimer_fichier_inchange", Mode::Sync, unavailable("supprimer_fichier_inchange"), App{}, Text{"path"},
            Text{"attendu"});
  table.add("check_file", Mode::Sync, unavailable("check_file"), Text{"path"});
  table.add("rename_file", Mode::Sync, unavailable("rename_file"), Text{"oldPath"}, Text{"newPath"});
  table.add("list_directory", Mode::Sync, unavailable("list_directory"), Text{"path"});
  table.add("read_backup", Mode::Sync, unavailable("read_backup"), App{}, Text{"filename"});
  table.add("write_backup", Mode::Sync, unavailable("write_backup"), App{}, Text{"filename"}, Text{"content"});
  table.add("list_backups", Mode::Sync, unavailable("list_backups"), App{});
  table.add("clear_backups", Mode::Sync, unavailable("clear_backups"), App{});
  table.add("nettoyer_backups", Mode::Sync, unavailable("nettoyer_backups"), App{}, TextList{"garder"});
}

}  // namespace tornivex::ipc
