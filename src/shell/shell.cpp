// The main window: a GTK window holding the web view, the app's scheme, the
// page interface, navigation limited to the app's origin, file drops, the
// saved window state and, on request, control by WebKitWebDriver.

#include "shell/shell.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>

#include "core/identity.h"
#include "shell/guarded.h"
#include "shell/page_interface.h"
#include "shell/shell_impl.h"
#include "shell/software_drawing.h"
#include "shell/uri_list.h"

namespace tornivex::shell {

namespace {

constexpr const char* kScheme = "tornivex";
using identity::kOrigin;

bool own_origin(const char* uri) {
  if (!uri) return false;
  const std::string_view u(uri);
  return u == kOrigin || u.starts_with(std::string(kOrigin) + "/");
}

Shell::Impl* impl_of(gpointer data) { return static_cast<Shell::Impl*>(data); }

// Navigation stays on the app's origin; new windows are never opened.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && own_origin(uri)) {
    webkit_policy_decision_use(decision);
  } else {
    std::cerr << "tornivex: navigation refused: " << (uri ? uri : "") << "\n";
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// The page (or the driver of an automated session) closes the window.
void on_view_close(WebKitWebView*, gpointer data) {
  auto* self = impl_of(data);
  self->close_allowed = true;
  if (self->window) gtk_window_close(self->window);
}

// The page may use the clipboard; every other permission is refused.
gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) webkit_permission_request_allow(request);
  else webkit_permission_request_deny(request);
  return TRUE;
}

void on_scheme(WebKitURISchemeRequest* request, gpointer data) {
  guarded("request", [&] { impl_of(data)->on_scheme_request(request); });
}

// --- the page's process

// A page whose process ends at each load is not loaded again forever.
constexpr int kMaxPageReloads = 5;

// The page's process ended on its own (a crash, or past its memory bound):
// the page is loaded again and told why in its address; it restores the
// session as at every start.
void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  guarded("page process", [&] {
    auto* self = impl_of(data);
    const bool memory = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT;
    std::cerr << "tornivex: the page's process ended (" << (memory ? "memory bound passed" : "crash") << ")";
    if (++self->page_reloads > kMaxPageReloads) {
      std::cerr << ", page not loaded again after " << kMaxPageReloads << " times\n";
      return;
    }
    std::cerr << ", page loaded again\n";
    self->load_page(memory ? "?arret=memoire" : "?arret=panne");
  });
}

// The page's process may use half the machine's memory: past it WebKit ends
// it (and the page is loaded again) instead of letting a runaway page, such
// as pdf.js on a broken manual, take the whole machine. Checked every second.
WebKitMemoryPressureSettings* page_memory_bound() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  constexpr long kFallbackMiB = 4096;
  const long machine_mib = pages > 0 && page_size > 0 ? pages / (1024 * 1024 / page_size) : 2 * kFallbackMiB;
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(settings, static_cast<guint>(std::max(machine_mib / 2, 1024L)));
  webkit_memory_pressure_settings_set_kill_threshold(settings, 1.0);
  webkit_memory_pressure_settings_set_poll_interval(settings, 1.0);
  return settings;
}

// --- file drops: GTK's "text/uri-list" data, so the page gets full paths.

GdkAtom uri_list_atom() { return gdk_atom_intern_static_string("text/uri-list"); }

bool carries_uri_list(GdkDragContext* context) {
  for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next)
    if (GDK_POINTER_TO_ATOM(t->data) == uri_list_atom()) return true;
  return false;
}

std::string drag_payload(const char* type, const std::vector<std::string>& paths, int x, int y) {
  ipc::Json payload = {{"type", type}, {"paths", paths}, {"position", {{"x", x}, {"y", y}}}};
  return payload.dump(-1, ' ', false, ipc::Json::error_handler_t::replace);
}

constexpr std::string_view kDragEvent = "tornivex://drag-drop";

gboolean on_drag_motion(GtkWidget* widget, GdkDragContext* context, int x, int y, guint time, gpointer data) {
  if (!carries_uri_list(context)) return FALSE;
  return guarded("drag", [&] {
    auto* self = impl_of(data);
    self->leave_pending = false;
    self->drag_x = x;
    self->drag_y = y;
    if (self->drag != context) {
      // A new drag: its paths come with the data, then "enter" is sent.
      self->drag = context;
      self->drag_paths.clear();
      self->dropping = false;
      gtk_drag_get_data(widget, context, uri_list_atom(), time);
    } else {
      self->emit(kDragEvent, drag_payload("over", self->drag_paths, x, y));
    }
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    return TRUE;
  });
}

gboolean on_leave_idle(gpointer data) {
  guarded("drag", [&] {
    auto* self = impl_of(data);
    if (self->leave_pending && !self->dropping) {
      self->leave_pending = false;
      self->drag = nullptr;
      self->emit(kDragEvent, drag_payload("leave", {}, 0, 0));
    }
  });
  return G_SOURCE_REMOVE;
}

// GTK sends "drag-leave" just before "drag-drop": the leave waits for the
// main loop to tell which one it was.
void on_drag_leave(GtkWidget*, GdkDragContext* context, guint, gpointer data) {
  auto* self = impl_of(data);
  if (context != self->drag) return;
  self->leave_pending = true;
  g_idle_add(on_leave_idle, self);
}

gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, int, int, guint time, gpointer data) {
  if (!carries_uri_list(context)) return FALSE;
  auto* self = impl_of(data);
  self->drag = context;
  self->dropping = true;
  self->leave_pending = false;  // the leave just before was this drop's
  gtk_drag_get_data(widget, context, uri_list_atom(), time);
  return TRUE;
}

void on_drag_data(GtkWidget* widget, GdkDragContext* context, int x, int y, GtkSelectionData* selection, guint,
                  guint time, gpointer data) {
  auto* self = impl_of(data);
  if (context != self->drag || gtk_selection_data_get_target(selection) != uri_list_atom()) return;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  guarded("drop", [&] {
    const guchar* bytes = gtk_selection_data_get_data(selection);
    const gint length = gtk_selection_data_get_length(selection);
    std::vector<std::string> paths;
    if (bytes && length > 0) paths = paths_of_uri_list({reinterpret_cast<const char*>(bytes), std::size_t(length)});
    if (self->dropping) {
      gtk_drag_finish(context, TRUE, FALSE, time);
      self->drag = nullptr;
      self->dropping = false;
      self->emit(kDragEvent, drag_payload("drop", paths, x, y));
    } else {
      self->drag_paths = paths;
      self->emit(kDragEvent, drag_payload("enter", paths, self->drag_x, self->drag_y));
    }
  });
}

// --- keys

// Ctrl+Shift+U is the page's upper-case shortcut, which the input method
// would take for the start of a Unicode entry: that key reaches the web view
// without its input method.
gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer) {
  const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  if (gdk_keyval_to_lower(event->keyval) != GDK_KEY_u || modifiers != (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) return FALSE;
  auto* view = WEBKIT_WEB_VIEW(widget);
  WebKitInputMethodContext* context = webkit_web_view_get_input_method_context(view);
  if (context) g_object_ref(context);
  webkit_web_view_set_input_method_context(view, nullptr);
  const gboolean handled = GTK_WIDGET_GET_CLASS(widget)->key_press_event(widget, event);
  webkit_web_view_set_input_method_context(view, context);
  if (context) g_object_unref(context);
  return handled;
}

// --- window state

gboolean on_configure(GtkWidget* widget, GdkEventConfigure*, gpointer data) {
  auto* self = impl_of(data);
  GdkWindow* gdk = gtk_widget_get_window(widget);
  const GdkWindowState flags = gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);
  if (!(flags & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN))) {
    gtk_window_get_size(self->window, &self->state.width, &self->state.height);
    gtk_window_get_position(self->window, &self->state.x, &self->state.y);
  }
  return FALSE;
}

// The page's answer to a close: false keeps the window; an error (a page that
// is not loaded, or whose process ended) lets it close.
void on_close_answer(GObject* view, GAsyncResult* result, gpointer data) {
  auto* self = impl_of(data);
  GError* error = nullptr;
  JSCValue* answer = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  const bool stay = answer && jsc_value_is_boolean(answer) && !jsc_value_to_boolean(answer);
  if (error) {
    std::cerr << "tornivex: the page did not answer the close: " << error->message << "\n";
    g_error_free(error);
  }
  if (answer) g_object_unref(answer);
  self->close_asked = false;
  if (stay || !self->window) return;
  self->close_allowed = true;
  gtk_window_close(self->window);
}

// A close from the window manager (or a request to end) first asks the page,
// which backs its work up and settles unsaved edits; the window closes on its answer.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = impl_of(data);
  if (!self->close_allowed && self->view) {
    if (!self->close_asked) {
      self->close_asked = true;
      webkit_web_view_call_async_javascript_function(self->view, "return await window.__TORNIVEX_CLOSING__();", -1,
                                                     nullptr, nullptr, nullptr, nullptr, on_close_answer, self);
    }
    return TRUE;
  }
  guarded("window state", [&] { self->save_state(); });
  return FALSE;
}

// --- automation

WebKitWebView* on_automation_view(WebKitAutomationSession*, gpointer data) { return impl_of(data)->view; }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "tornivex");
  webkit_application_info_set_version(info, identity::kVersionMajor, identity::kVersionMinor, identity::kVersionPatch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_view), data);
}

// A saved place is used only when part of the window would be on a screen
// (a monitor may have gone since).
bool on_a_monitor(const WindowState& saved) {
  GdkDisplay* display = gdk_display_get_default();
  const GdkRectangle placed{saved.x, saved.y, saved.width, saved.height};
  for (int i = 0; display && i < gdk_display_get_n_monitors(display); ++i) {
    GdkRectangle area;
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
    if (gdk_rectangle_intersect(&placed, &area, nullptr)) return true;
  }
  return false;
}

}  // namespace

std::optional<std::filesystem::path> Shell::Impl::state_file() const {
  if (!data_dir) return std::nullopt;
  return *data_dir / kWindowStateFile;
}

void Shell::Impl::save_state() {
  const auto file = state_file();
  if (!file || !window) return;
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  const GdkWindowState flags = gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);
  WindowState saved = state;
  saved.maximized = flags & GDK_WINDOW_STATE_MAXIMIZED;
  saved.fullscreen = flags & GDK_WINDOW_STATE_FULLSCREEN;
  saved.visible = gtk_widget_get_visible(GTK_WIDGET(window));
  saved.decorated = gtk_window_get_decorated(window);
  if (!write_window_state(*file, context.config.window.label, saved))
    std::cerr << "tornivex: window state not saved in " << file->string() << "\n";
}

bool Shell::Impl::restore_state() {
  const auto file = state_file();
  const auto saved = file ? read_window_state(*file, context.config.window.label) : std::nullopt;
  if (!saved) return false;
  state = *saved;
  gtk_window_resize(window, saved->width, saved->height);
  if (on_a_monitor(*saved)) gtk_window_move(window, saved->x, saved->y);
  else gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_window_set_decorated(window, saved->decorated);
  if (saved->maximized) gtk_window_maximize(window);
  else gtk_window_unmaximize(window);
  if (saved->fullscreen) gtk_window_fullscreen(window);
  else gtk_window_unfullscreen(window);
  if (!saved->visible) gtk_widget_hide(GTK_WIDGET(window));
  return true;
}

void Shell::Impl::load_page(std::string_view query) {
  if (!view) return;
  const std::string uri = std::string(kOrigin) + "/" + std::string(context.config.window.page) + std::string(query);
  webkit_web_view_load_uri(view, uri.c_str());
}

void Shell::Impl::emit(std::string_view event, std::string_view payload_json) {
  if (!view) return;
  const std::string script = "window.__TORNIVEX_EMIT__ && window.__TORNIVEX_EMIT__(" +
                             ipc::Json(std::string(event)).dump(-1, ' ', false, ipc::Json::error_handler_t::replace) +
                             ", " + std::string(payload_json) + ");";
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

Shell::Shell(const config::AppContext& context, ipc::Dispatcher& dispatcher,
             std::optional<std::filesystem::path> data_dir, bool automation)
    : impl_(new Impl(context, dispatcher, std::move(data_dir), automation)) {}

Shell::~Shell() = default;

void Shell::open() {
  Impl& s = *impl_;
  const config::WindowSettings& settings = s.context.config.window;

  // Persistent web-view data in the data folder: local storage survives
  // restarts. Without a data folder nothing is kept.
  WebKitWebsiteDataManager* data =
      s.data_dir ? webkit_website_data_manager_new("base-data-directory", (*s.data_dir / "webkit").c_str(),
                                                   "base-cache-directory", (*s.data_dir / "webkit-cache").c_str(),
                                                   nullptr)
                 : webkit_website_data_manager_new_ephemeral();
  WebKitMemoryPressureSettings* memory = page_memory_bound();
  auto* web = WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, "memory-pressure-settings", memory, nullptr));
  webkit_memory_pressure_settings_free(memory);
  g_object_unref(data);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
  webkit_web_context_register_uri_scheme(web, kScheme, on_scheme, &s, nullptr);
  if (s.automation) {
    webkit_web_context_set_automation_allowed(web, TRUE);
    g_signal_connect(web, "automation-started", G_CALLBACK(on_automation_started), &s);
  }

  // The page interface, for the app's own pages only, before their scripts.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const std::string script = page_interface_script();
  const std::string own_pages = std::string(kOrigin) + "/*";
  const char* allowed[] = {own_pages.c_str(), nullptr};
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr);
  webkit_user_content_manager_add_script(content, user_script);
  webkit_user_script_unref(user_script);

  WebKitSettings* web_settings = webkit_settings_new();
  webkit_settings_set_javascript_can_access_clipboard(web_settings, TRUE);
  webkit_settings_set_enable_developer_extras(web_settings, s.automation);
  // Without graphics hardware, the web view's OpenGL runs in software and
  // every frame costs several processors; drawing without it is faster.
  if (draws_in_software("/dev/dri", g_getenv("LIBGL_ALWAYS_SOFTWARE")))
    webkit_settings_set_hardware_acceleration_policy(web_settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  s.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web, "user-content-manager", content,
                                        "settings", web_settings, "is-controlled-by-automation",
                                        s.automation ? TRUE : FALSE, nullptr));
  g_object_unref(web_settings);
  g_object_unref(content);
  g_object_unref(web);
  g_signal_connect(s.view, "decide-policy", G_CALLBACK(on_decide_policy), &s);
  g_signal_connect(s.view, "create", G_CALLBACK(on_create), &s);
  g_signal_connect(s.view, "close", G_CALLBACK(on_view_close), &s);
  g_signal_connect(s.view, "permission-request", G_CALLBACK(on_permission_request), &s);
  g_signal_connect(s.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &s);
  g_signal_connect(s.view, "key-press-event", G_CALLBACK(on_key_press), nullptr);
  g_signal_connect(s.view, "drag-motion", G_CALLBACK(on_drag_motion), &s);
  g_signal_connect(s.view, "drag-leave", G_CALLBACK(on_drag_leave), &s);
  g_signal_connect(s.view, "drag-drop", G_CALLBACK(on_drag_drop), &s);
  g_signal_connect(s.view, "drag-data-received", G_CALLBACK(on_drag_data), &s);

  s.window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(s.window, settings.title.c_str());
  gtk_window_set_default_size(s.window, settings.width, settings.height);
  GdkGeometry minimum{};
  minimum.min_width = settings.min_width;
  minimum.min_height = settings.min_height;
  gtk_window_set_geometry_hints(s.window, nullptr, &minimum, GDK_HINT_MIN_SIZE);
  GdkPixbuf* icon = gdk_pixbuf_new_from_data(s.context.icon->data(), GDK_COLORSPACE_RGB, TRUE, 8, 16, 16, 16 * 4,
                                             nullptr, nullptr);
  gtk_window_set_icon(s.window, icon);
  gtk_window_set_default_icon(icon);
  g_object_unref(icon);
  s.state = WindowState{settings.width, settings.height, 0, 0, false, true, true, false};
  if (!s.restore_state() && settings.centered) gtk_window_set_position(s.window, GTK_WIN_POS_CENTER);
  gtk_container_add(GTK_CONTAINER(s.window), GTK_WIDGET(s.view));
  g_signal_connect(s.window, "configure-event", G_CALLBACK(on_configure), &s);
  g_signal_connect(s.window, "delete-event", G_CALLBACK(on_delete), &s);
  g_signal_connect(s.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     impl_of(data)->window = nullptr;
                     impl_of(data)->view = nullptr;
                     gtk_main_quit();
                   }), &s);

  s.load_page("");
  gtk_widget_show(GTK_WIDGET(s.view));
  if (s.state.visible) gtk_widget_show(GTK_WIDGET(s.window));
}

void Shell::emit(std::string_view event, std::string_view payload_json) { impl_->emit(event, payload_json); }

void Shell::present() {
  if (!impl_->window) return;
  gtk_window_deiconify(impl_->window);
  if (gtk_widget_get_visible(GTK_WIDGET(impl_->window)))
    gtk_window_present_with_time(impl_->window, GDK_CURRENT_TIME);
}

void Shell::close() {
  if (impl_->window) gtk_window_close(impl_->window);
}

void Shell::run() { gtk_main(); }

}  // namespace tornivex::shell
