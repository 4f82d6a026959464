#pragma once

// Inside of the shell, shared by the window (shell.cpp) and the bridge
// (bridge.cpp).

#include <webkit2/webkit2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/arrival_order.h"
#include "shell/shell.h"
#include "shell/window_state.h"

namespace tornivex::shell {

struct Shell::Impl {
  Impl(const config::AppContext& c, ipc::Dispatcher& d, std::optional<std::filesystem::path> dir, bool a)
      : context(c), dispatcher(d), data_dir(std::move(dir)), automation(a) {}

  const config::AppContext& context;
  ipc::Dispatcher& dispatcher;
  std::optional<std::filesystem::path> data_dir;
  bool automation;

  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;

  // The window's last size and position outside maximised and full screen.
  WindowState state;
  std::uint64_t next_listener = 1;

  // The drag of files in progress over the web view.
  GdkDragContext* drag = nullptr;
  std::vector<std::string> drag_paths;
  bool dropping = false;
  int drag_x = 0, drag_y = 0;
  bool leave_pending = false;

  // Times the page was loaded again after its process ended on its own.
  int page_reloads = 0;

  // Loads the app's page, with `query` ("" or "?…") after its path.
  void load_page(std::string_view query);

  // A close of the window waits for the page's answer (its work backed up,
  // its unsaved edits settled): `close_allowed` once the page agreed, or when
  // the page or the driver closes the window itself.
  bool close_allowed = false;
  bool close_asked = false;

  void emit(std::string_view event, std::string_view payload_json);
  void save_state();
  bool restore_state();
  std::optional<std::filesystem::path> state_file() const;

  // The calls whose bodies are being read, in their order of arrival.
  ArrivalOrder arrivals;

  // The bridge: every request of the app's scheme.
  void on_scheme_request(WebKitURISchemeRequest* request);
  // A command call of the page with its whole body: a facility or the core.
  void run_request(const std::string& name, bool bytes, std::string body, ipc::Responder respond);
  // A facility command of the page, already granted.
  void run_facility(std::string_view key, const ipc::Json& args, std::function<void(ipc::Answer)> reply);
};

}  // namespace tornivex::shell
