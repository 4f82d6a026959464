// Entry of Tornivex: brings the application up in a fixed order and runs the
// window's event loop until the window closes.

#include <pthread.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <glib-unix.h>
#include <gtk/gtk.h>

#include "config/app_config.h"
#include "core/arret.h"
#include "core/memoire.h"
#include "ipc/dispatcher.h"
#include "json/writer.h"
#include "lancement/fichiers_lancement.h"
#include "lancement/lancement.h"
#include "migration/migration.h"
#include "shell/page_assets.h"
#include "shell/shell.h"
#include "shell/single_instance.h"

namespace tornivex::app {

namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

[[noreturn]] void fatal(const std::string& message) {
  std::cerr << "tornivex: " << message << "\n";
  std::exit(101);
}

// The application context, built on its own thread with an 8 MiB stack and
// handed back once that thread has ended.
config::AppContext build_context_on_thread() {
  struct Job {
    std::optional<config::AppContext> context;
    std::string failure;
  } job;
  pthread_attr_t attributes;
  pthread_t thread;
  if (pthread_attr_init(&attributes) != 0 || pthread_attr_setstacksize(&attributes, kContextStack) != 0 ||
      pthread_create(
          &thread, &attributes,
          [](void* data) -> void* {
            auto* job = static_cast<Job*>(data);
            try {
              job->context = config::build_app_context(shell::embedded_page_assets());
            } catch (const std::exception& e) {
              job->failure = e.what();
            }
            return nullptr;
          },
          &job) != 0)
    fatal("unable to create thread with 8MiB stack");
  pthread_attr_destroy(&attributes);
  pthread_setname_np(thread, "app-context");
  pthread_join(thread, nullptr);
  if (!job.context) fatal("the application context failed during its creation: " + job.failure);
  return std::move(*job.context);
}

}  // namespace

// A second launch: its files, relative to its own working folder, go to the
// page as "ouvrir-fichiers"; the window comes forward in every case.
void on_second_instance(shell::Shell& window, const shell::SecondLaunch& launch) {
  const std::vector<std::string> files =
      lancement::collecter_fichiers_lancement(launch.arguments, launch.working_folder);
  window.present();
  if (!files.empty()) window.emit("ouvrir-fichiers", json::to_json(files));
}

int run(int argc, char** argv) {
  garder_memoire_liberee();
  const std::vector<std::string> arguments(argv, argv + argc);
  bool automation = false;
  for (const auto& a : arguments) automation = automation || a == "--automation";

  const config::AppContext context = build_context_on_thread();
  std::vector<std::string> migration_messages = migration::migrer_donnees_identifiant(context.config.identifier);

  AppHandle app{resolve_local_data_dir()};

  shell::Shell* window = nullptr;
  auto instance = shell::SingleInstance::claim(
      shell::SingleInstance::socket_path(app.data_dir), {arguments, lancement::dossier_courant().string()},
      [&window](shell::SecondLaunch launch) {
        if (window) on_second_instance(*window, launch);
      });
  if (!instance) return 0;  // the running instance took this launch

  lancement::FichiersLancement launch_files;

  g_set_prgname("tornivex");  // the window's class, matching the desktop file
  if (!gtk_init_check(&argc, &argv)) fatal("no display to open the window on");

  lancement::on_setup(app, migration_messages, arguments, launch_files);
  migration_messages.clear();

  // The dispatcher owns the threads of the commands and joins them before
  // what they use goes.
  ipc::Dispatcher dispatcher(ipc::Context{app, &launch_files});

  shell::Shell shell(context, dispatcher, app.data_dir, automation);
  window = &shell;
  // A request to end (logout, kill) closes the window as the user would.
  for (int signal : {SIGTERM, SIGINT, SIGHUP})
    g_unix_signal_add(signal, +[](gpointer data) -> gboolean {
      static_cast<shell::Shell*>(data)->close();
      return G_SOURCE_CONTINUE;
    }, &shell);
  shell.open();
  shell.run();
  window = nullptr;
  // The window is closed: a later launch starts a new instance instead of
  // handing its files to this one, and what waits on the language-model
  // server gives up, so the threads are joined within a moment.
  instance->reset();
  arret::demander();
  return 0;
}

}  // namespace tornivex::app

int main(int argc, char** argv) { return tornivex::app::run(argc, argv); }
