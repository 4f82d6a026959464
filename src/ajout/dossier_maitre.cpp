/*
 * Resolves and creates the master folder, opens folders through a spawned process and installs the
 * example fleets. master_folder is the common base: it takes the environment's choice, or else a
 * folder under Documents, and makes sure on each call that it exists. installer_exemple fills a
 * hidden folder beside the target and renames it into place, so two calls running at once need no
 * lock between them.
 */
#include "ajout/dossier_maitre.h"

#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "core/app_handle.h"
#include "core/path_text.h"
#include "core/systeme.h"
#include "core/utf8.h"
#include "fichiers/decodage.h"
#include "fichiers/disque.h"
#include "parser/lignes.h"
#include "skeleton/system.h"
#include "skeleton/walk.h"

extern char** environ;

namespace tornivex::ajout {

namespace fs = std::filesystem;

namespace {

// An empty HOME counts as unset and the password database is asked instead. getpwuid_r may return
// 0 with found null when the user has no entry, hence the separate test. Its strings lie in
// buffer, so the folder is copied before returning.
std::optional<std::string> home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home);
  passwd entry;
  passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir && *found->pw_dir)
    return std::string(found->pw_dir);
  return std::nullopt;
}

// The value of XDG_DOCUMENTS_DIR in user-dirs.dirs: "$HOME/…" or an
// absolute path between double quotes, backslash escaping the next byte.
std::optional<std::string> documents_from_user_dirs(const std::string& home, fichiers::Disque& disque) {
  const auto config = xdg_config_home();
  const std::string folder = config ? config->string() : home + "/.config";
  std::string text;
  // A truthy result is a failure: without a readable file, dossier_documents falls back to
  // Documents under the home folder.
  if (disque.lire(folder + "/user-dirs.dirs", text, fichiers::kTailleLueMax)) return std::nullopt;
  std::optional<std::string> found;
  // Blanks and tabs, as the shell skips them.
  const auto sans_blancs = [](std::string_view s) { return s.substr(std::min(s.find_first_not_of(" \t"), s.size())); };
  parser::for_each_line(text, [&](std::string_view s) {
    s = sans_blancs(s);
    if (!s.starts_with("XDG_DOCUMENTS_DIR")) return;
    // 17 is the length of XDG_DOCUMENTS_DIR. A longer name with the same beginning fails the test
    // for = that follows.
    s = sans_blancs(s.substr(17));
    if (!s.starts_with('=')) return;
    s = sans_blancs(s.substr(1));
    if (!s.starts_with('"')) return;
    s.remove_prefix(1);
    std::string value;
    // The variable's name must end there: $HOMEX/a is not expanded and, as it does not start with
    // a slash, the line is ignored.
    if (s.starts_with("$HOME") && (s.size() == 5 || s[5] == '/' || s[5] == '"')) {
      value = home;
      s.remove_prefix(5);
    } else if (!s.starts_with("/")) {
      return;
    }
    for (std::size_t i = 0; i < s.size() && s[i] != '"'; ++i) {
      if (s[i] == '\\' && i + 1 < s.size()) ++i;
      value += s[i];
    }
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    found = value;  // the last assignment holds, as the shell reads it
  });
  return found;
}

// The master folder as bytes, created; the error is the command's text.
Result<std::string> master_folder(fichiers::Disque& disque) {
  std::string folder;
  const char* chosen = std::getenv("TORNIVEX_DOSSIER_MAITRE");
  if (chosen && fichiers::est_utf8_valide(chosen) && !parser::is_blank(chosen)) {
    folder = chosen;  // used as given, surrounding blanks included
  } else {
    auto documents = dossier_documents(disque);
    if (!documents) return error("unknown path");
    folder = skeleton::join(*documents, "Tornivex");
  }
  const std::error_code ec = disque.creer_dossiers(folder);
  if (ec || !fichiers::est_dossier(disque, folder))
    return error("Impossible de créer le dossier " + utf8::remplacer_invalides(folder) + " : " +
                 (ec ? ec.message() : message_systeme(ENOTDIR)));
  return folder;
}

// Copies the tree `source` into `target`, files that already exist left as
// they are; answers the number of files copied or the first system message.
Result<std::uint64_t> copier_dossier(const std::string& source, const std::string& target, skeleton::WalkGuard& guard,
                                     fichiers::Disque& disque) {
  if (auto ec = disque.creer_dossiers(target)) return error(ec.message());
  const auto entries = skeleton::list_folder(source, disque);
  if (!entries) return error(entries.error());
  // A folder that the guard refuses adds 0 files and is no error, so a link leading back into the
  // tree does not fail the copy.
  if (!guard.enter(source, disque)) return std::uint64_t{0};
  std::uint64_t copied = 0;
  for (const auto& e : *entries) {
    const std::string destination = skeleton::join(target, e.name);
    if (e.is_dir) {
      auto inner = copier_dossier(e.path, destination, guard, disque);
      if (!inner) return inner;
      copied += *inner;
      continue;
    }
    std::string bytes;
    if (auto ec = disque.lire(e.path, bytes, fichiers::kTailleLueMax)) return error(ec.message());
    // Created exclusively: a file already there is never replaced.
    const std::error_code ec = fichiers::ecrire_nouveau(disque, destination, bytes, true, false);
    if (ec == std::errc::file_exists) continue;
    if (ec) return error(ec.message());
    ++copied;
  }
  return copied;
}

// A fresh folder beside `target` whose name begins with "." so that no
// listing takes it for a machine while it fills.
Result<std::string> temporary_folder(const std::string& parent, const std::string& name, fichiers::Disque& disque) {
  // Only a name already taken is worth another try, with new random digits; any other error is
  // returned at once. After 16 taken names the answer is the EEXIST message.
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string folder = skeleton::join(parent, "." + name + ".tmp-" + skeleton::random_hex(4));
    const std::error_code ec = disque.creer_dossier(folder);
    if (!ec) return folder;
    if (ec != std::errc::file_exists) return error(ec.message());
  }
  return error(message_systeme(EEXIST));
}

}  // namespace

std::optional<std::string> dossier_documents(fichiers::Disque& disque) {
  const auto home = home_folder();
  if (!home) return std::nullopt;
  if (auto documents = documents_from_user_dirs(*home, disque)) return documents;
  return skeleton::join(*home, "Documents");
}

Result<std::string> dossier_maitre(fichiers::Disque& disque) {
  auto folder = master_folder(disque);
  if (!folder) return folder;
  return utf8::remplacer_invalides(*folder);
}

std::string uri_fichier(const std::string& chemin) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : chemin) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 0x0F];
    }
  }
  return uri;
}

Status lancer_sans_shell(const std::vector<std::string>& argv) {
  // argv must not be empty, since args[0] names the program. The pointers borrow argv's strings,
  // which outlive the spawn, and the null pointer ends the list.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The window's own descriptors stay with the window.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid;
  // posix_spawnp returns the error number itself, so the message is built from code and not from
  // errno.
  const int code = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (code != 0) return error(message_systeme(code));
  // Without waitpid the ended child would stay a zombie. pid is captured by value because this
  // function may return first. The exit status is dropped, so a program that starts and then fails
  // is not reported.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return {};
}

Status ouvrir_dossier(const std::string& chemin, fichiers::Disque& disque) {
  if (auto refus = fichiers::verifier_chemin(chemin); !refus) return refus;
  if (!fichiers::est_dossier(disque, chemin)) return error("Dossier introuvable : " + chemin_message(chemin));
  std::error_code ec;
  // uri_fichier needs an absolute path; if none can be formed, the path goes on as given.
  const std::string absolute = fs::absolute(chemin, ec).lexically_normal().string();
  return lancer_sans_shell({"xdg-open", uri_fichier(ec ? chemin : absolute)});
}

Result<std::string> dossier_ressources(fichiers::Disque& disque) {
  std::error_code ec;
  const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return error(ec.message());
  // Installed: beside the executable. From a build folder: the source tree's.
  const std::string beside = (executable.parent_path() / "Exemples").string();
  const std::string in_tree = TORNIVEX_SOURCE_DIR "/resources/Exemples";
  // With neither folder present the answer is still the one beside the executable, so the error in
  // installer_exemple names the installed place.
  if (!fichiers::est_dossier(disque, beside) && fichiers::est_dossier(disque, in_tree)) return in_tree;
  return beside;
}

Result<std::string> installer_exemple(const std::optional<std::string>& langage, fichiers::Disque& disque) {
  const bool fanuc = langage && *langage == "fanuc";
  const std::string resource_name = fanuc ? "exemple-parc-fanuc" : "exemple-parc";
  const std::string copy_name = fanuc ? "Parc axe Ø12 (Fanuc)" : "Parc axe Ø12";

  auto resources = dossier_ressources(disque);
  if (!resources) return resources;
  const std::string source = skeleton::join(*resources, resource_name);
  auto master = master_folder(disque);
  if (!master) return master;
  const std::string examples = skeleton::join(*master, "Exemples");
  const std::string target = skeleton::join(examples, copy_name);
  // An existing target ends the call before the source is looked at: what the user changed in the
  // example stays, and the folder is answered even when the shipped copy is absent.
  if (fichiers::est_dossier(disque, target)) return utf8::remplacer_invalides(target);
  if (!fichiers::est_dossier(disque, source))
    return error("Exemple introuvable dans l'installation (" + chemin_message(source) + ")");

  // Filled aside and renamed into place, so that a failed copy never leaves
  // a half example that would later count as installed.
  const auto failed = [](const std::string& why) { return error("Copie de l'exemple impossible : " + why); };
  if (auto ec = disque.creer_dossiers(examples)) return failed(ec.message());
  auto temporary = temporary_folder(examples, copy_name, disque);
  if (!temporary) return failed(temporary.error());
  skeleton::WalkGuard guard;
  auto copied = copier_dossier(source, *temporary, guard, disque);
  if (copied) {
    // Never over a folder that another call installed first.
    const std::error_code ec = disque.renommer(*temporary, target, false);
    // Both excepted codes mean that the target name is already there; copied then stays a success
    // and the target is answered.
    if (ec && ec != std::errc::file_exists && ec != std::errc::directory_not_empty) copied = error(ec.message());
  }
  // Runs after a failed copy or rename too, clearing the partial folder. After a successful rename
  // the temporary name no longer exists.
  disque.supprimer_tout(*temporary);  // left only when another call installed first
  if (!copied) return failed(copied.error());
  return utf8::remplacer_invalides(target);
}

}  // namespace tornivex::ajout
