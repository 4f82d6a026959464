#pragma once

// The native window that hosts the page: it creates the window and the web
// view, serves the page and the command bridge on the app's own scheme,
// sends events to the page, and provides the facilities the page may call.
// GTK and WebKit types stay inside.

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "config/app_config.h"
#include "ipc/dispatcher.h"

namespace tornivex::shell {

class Shell {
 public:
  // `data_dir` holds the web view's data and the window state; without it
  // the web view keeps nothing between runs. `automation` lets
  // WebKitWebDriver drive the window.
  Shell(const config::AppContext& context, ipc::Dispatcher& dispatcher,
        std::optional<std::filesystem::path> data_dir, bool automation);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Creates the main window (state restored, or centred) and loads the page.
  void open();
  // Sends `event` with its JSON payload to the page.
  void emit(std::string_view event, std::string_view payload_json);
  // Leaves the minimised state and takes the focus; the window is not shown
  // when hidden.
  void present();
  // Closes the main window as the user would, saving its state.
  void close();
  // Runs the event loop until the main window is closed.
  void run();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace tornivex::shell
