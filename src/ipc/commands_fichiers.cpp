// Commands of program files and versions.

#include "fichiers/backups.h"
#include "fichiers/commandes.h"
#include "fichiers/copie.h"
#include "fichiers/ecriture.h"
#include "fichiers/lecture.h"
#include "fichiers/versions.h"
#include "ipc/dispatcher.h"
#include "ipc/kept_texts.h"

namespace tornivex::ipc {

void add_fichiers_commands(CommandTable& table) {
  using S = const std::string&;
  using A = const AppHandle&;
  using D = fichiers::Disque&;
  table.add("read_file", Mode::Read, [](S path, D disque) { return fichiers::read_file(path, disque); }, Text{"path"},
            Disk{});
  // The page's form of read_file for the program a tab opens: the text with
  // line feeds only, as the tab holds it, kept under the name `texte` as
  // validate_kept keeps a text, so the tab's check and backup name it instead
  // of sending it back; answered as its UTF-8 bytes, which the page decodes a
  // slice at a time instead of parsing one JSON string of the whole program.
  table.add("read_file_kept", Mode::Read,
            [](S path, S texte, D disque) -> Result<Bytes> {
              auto text = fichiers::read_file_line_feeds(path, disque);
              if (!text) return error(text.error());
              auto kept = std::make_shared<const std::string>(std::move(text).value());
              kept_texts().keep(texte, NamedText{kept, ""});
              return Bytes{*kept};
            },
            Text{"path"}, Text{"texte"}, Disk{});
  // Whether the file's text, read as read_file_kept reads it, is the text
  // kept under `texte` (one the page holds): a program opened again that has
  // not changed is then read by the core alone, not sent to the page again.
  // A kept text that is not exactly the page's is never the file's.
  table.add("file_holds_kept", Mode::Read,
            [](S path, S texte, D disque) -> Result<bool> {
              const NamedText kept = kept_texts().find(texte);
              if (!kept.text) return error("texte de base inconnu : " + texte);
              auto text = fichiers::read_file_line_feeds(path, disque);
              if (!text) return error(text.error());
              return kept.refusal.empty() && *text == *kept.text;
            },
            Text{"path"}, Text{"texte"}, Disk{});
  // One line of a file as read_file reads it, for the page's checks of one
  // line across many programs: only that line crosses to the page.
  table.add("read_file_line", Mode::Read,
            [](S path, std::uint64_t line, D disque) { return fichiers::read_file_line(path, line, disque); },
            Text{"path"}, Count{"line"}, Disk{});
  table.add("file_format", Mode::Read, [](S path, D disque) { return fichiers::file_format(path, disque); },
            Text{"path"}, Disk{});
  table.add("file_versions", Mode::Read,
            [](A app, S path, D disque) { return fichiers::file_versions(app, path, disque); }, App{}, Text{"path"},
            Disk{});
  table.add("restore_file_version", Mode::Write,
            [](A app, S path, S id, D disque) { return fichiers::restore_file_version(app, path, id, disque); }, App{},
            Text{"path"}, Text{"id"}, Disk{});
  table.add("write_file", Mode::Write,
            [](A app, S path, S content, D disque) { return fichiers::write_file(app, path, content, disque); }, App{},
            Text{"path"}, Text{"content"}, Disk{});
  table.add("copier_fichier_nouveau", Mode::Write,
            [](S source, S cible, D disque) { return fichiers::copier_fichier_nouveau(source, cible, disque); },
            Text{"source"}, Text{"cible"}, Disk{});
  table.add("supprimer_fichier_inchange", Mode::Write,
            [](A app, S path, S attendu, D disque) {
              return fichiers::supprimer_fichier_inchange(app, path, attendu, disque);
            },
            App{}, Text{"path"}, Text{"attendu"}, Disk{});
  table.add("check_file", Mode::Read, [](S path, D disque) { return fichiers::check_file(path, disque); },
            Text{"path"}, Disk{});
  table.add("rename_file", Mode::Write,
            [](S old_path, S new_path, D disque) { return fichiers::rename_file(old_path, new_path, disque); },
            Text{"oldPath"}, Text{"newPath"}, Disk{});
  table.add("list_directory", Mode::Read, [](S path, D disque) { return fichiers::list_directory(path, disque); },
            Text{"path"}, Disk{});
  table.add("list_directory_columns", Mode::Read,
            [](S path, D disque) { return fichiers::list_directory_columns(path, disque); }, Text{"path"}, Disk{});
  table.add("read_backup", Mode::Read,
            [](A app, S filename, D disque) { return fichiers::read_backup(app, filename, disque); }, App{},
            Text{"filename"}, Disk{});
  table.add("write_backup", Mode::Write,
            [](A app, S filename, S content, D disque) {
              return fichiers::write_backup(app, filename, content, disque);
            },
            App{}, Text{"filename"}, Text{"content"}, Disk{});
  // The page's own form of write_backup: the tab's text named as
  // validate_kept names it, so an unchanged or barely changed program does not
  // cross again. A text that is not exactly the page's is never written.
  table.add("write_backup_kept", Mode::Write,
            [](A app, S filename, const NamedText& content, D disque) -> Status {
              if (!content.refusal.empty()) return error(content.refusal);
              return fichiers::write_backup(app, filename, *content.text, disque);
            },
            App{}, Text{"filename"}, KeptText{}, Disk{});
  table.add("list_backups", Mode::Read, [](A app, D disque) { return fichiers::list_backups(app, disque); }, App{},
            Disk{});
  table.add("clear_backups", Mode::Write, [](A app, D disque) { return fichiers::clear_backups(app, disque); }, App{},
            Disk{});
  table.add("nettoyer_backups", Mode::Write,
            [](A app, const std::vector<std::string>& garder, D disque) {
              return fichiers::nettoyer_backups(app, garder, std::chrono::system_clock::now(), disque);
            },
            App{}, TextList{"garder"}, Disk{});
}

}  // namespace tornivex::ipc
