/*
 * Puts GTK dialogs on screen for the page and turns the user's response into one JSON answer.
 * show_dialog first asks test_answer for a prepared reply; failing that, it builds a file chooser
 * or a message box from the page's options and connects a response handler, handing it a
 * heap-allocated Pending that carries the callback. It returns while the dialog is still open. The
 * handler later takes over the Pending, disposes of the dialog and delivers the answer. Options of
 * the wrong JSON type count as absent.
 */
#include "shell/dialogs.h"

#include "shell/guarded.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace tornivex::shell {

namespace {

using ipc::Answer;
using ipc::Json;

// An empty string counts as present, so an "okLabel" of "" is kept and does not become the
// fallback.
std::string text_option(const Json& options, const char* key, std::string fallback = {}) {
  const auto found = options.find(key);
  return found != options.end() && found->is_string() ? found->get<std::string>() : fallback;
}

// Only a JSON true counts: 1 and "true" both read as false.
bool flag_option(const Json& options, const char* key) {
  const auto found = options.find(key);
  return found != options.end() && found->is_boolean() && found->get<bool>();
}

// Crosses GTK as a raw pointer in the signal's user data. The response handler wraps it in a
// unique_ptr, so one Pending serves exactly one response.
struct Pending {
  std::function<void(Answer)> done;
  std::string kind;
};

// A glob that matches `extension` in any case: "nc" -> "*.[nN][cC]".
std::string any_case_pattern(const std::string& extension) {
  std::string pattern = "*.";
  for (char c : extension) {
    // Only ASCII letters have a second case here; digits and the bytes of multi-byte characters
    // pass through, so "7z" gives "*.7[zZ]".
    const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const char upper = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    // A glob character is bracketed so that it stands for itself: "c*" gives "*.[cC][*]".
    if (lower != upper) pattern += std::string("[") + lower + upper + "]";
    else if (c == '*' || c == '?' || c == '[') pattern += std::string("[") + c + "]";
    else pattern += c;
  }
  return pattern;
}

void add_filters(GtkFileChooser* chooser, const Json& options) {
  const auto filters = options.find("filters");
  if (filters == options.end() || !filters->is_array()) return;
  for (const Json& f : *filters) {
    if (!f.is_object()) continue;
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, text_option(f, "name").c_str());
    const auto extensions = f.find("extensions");
    if (extensions != f.end() && extensions->is_array())
      for (const Json& e : *extensions)
        if (e.is_string()) gtk_file_filter_add_pattern(filter, any_case_pattern(e.get<std::string>()).c_str());
    // The chooser takes over the filter's floating reference, so there is nothing to release here.
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// When saving, "/tmp/a.nc" opens /tmp with "a.nc" as the suggested name, while a bare "a.nc" only
// suggests the name. When opening, a relative path that is not a folder is ignored.
void set_default_path(GtkFileChooser* chooser, const std::string& path, bool saving) {
  if (path.empty()) return;
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path p(path);
  // With the error_code overload a path that cannot be examined counts as not a folder instead of
  // throwing.
  if (fs::is_directory(p, ec)) {
    gtk_file_chooser_set_current_folder(chooser, p.c_str());
  } else if (saving) {
    if (p.has_parent_path() && p.is_absolute()) gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
    gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
  } else if (p.is_absolute()) {
    gtk_file_chooser_set_filename(chooser, p.c_str());
  }
}

Json chosen_files(GtkFileChooser* chooser, bool multiple) {
  Json paths = Json::array();
  GSList* files = gtk_file_chooser_get_filenames(chooser);
  for (GSList* f = files; f; f = f->next) {
    // The JSON value makes its own copy of the string, which is why the original can be freed on
    // the next line.
    paths.push_back(static_cast<const char*>(f->data));
    g_free(f->data);
  }
  g_slist_free(files);
  if (multiple) return paths;
  // A single-choice dialog answers with a bare string, a multiple one with an array even for one
  // file.
  return paths.empty() ? Json(nullptr) : paths.front();
}

void on_chooser_response(GtkNativeDialog* dialog, int response, gpointer data) {
  // Ownership is taken before anything can throw, so the Pending is freed on every way out.
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  guarded("file dialog", [&] {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    const bool multiple = gtk_file_chooser_get_select_multiple(chooser);
    Json answer = response == GTK_RESPONSE_ACCEPT ? chosen_files(chooser, multiple) : Json(nullptr);
    // A file name that is not UTF-8 reaches the page with U+FFFD in it.
    pending->done(Answer::json(answer.dump(-1, ' ', false, Json::error_handler_t::replace)));
  });
  // Drops the reference that gtk_file_chooser_native_new gave to show_dialog. It must come after
  // the chooser has been read, and it sits outside the guarded body so that an exception there
  // does not skip it.
  g_object_unref(dialog);
}

void on_message_response(GtkDialog* dialog, int response, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  // The box is gone before the callback runs; the response code was passed by value and stays
  // usable.
  gtk_widget_destroy(GTK_WIDGET(dialog));
  guarded("message box", [&] {
    // A plain message has no result to report. For questions only the OK button gives true;
    // closing the window arrives as another response code and gives false.
    if (pending->kind == "message") pending->done(Answer::json("null"));
    else pending->done(Answer::json(response == GTK_RESPONSE_OK ? "true" : "false"));
  });
}

GtkMessageType message_type(const std::string& kind) {
  if (kind == "warning") return GTK_MESSAGE_WARNING;
  if (kind == "error") return GTK_MESSAGE_ERROR;
  return GTK_MESSAGE_INFO;
}

// The test answers, when TORNIVEX_TEST_DIALOGS is set.
std::optional<Json> test_answer(std::string_view kind) {
  const char* value = std::getenv("TORNIVEX_TEST_DIALOGS");
  if (!value) return std::nullopt;
  // Exceptions are turned off: malformed text gives a discarded value, which is not an object, so
  // the cancelled answer below applies.
  const Json answers = Json::parse(value, nullptr, false);
  const bool yes_no = kind == "ask" || kind == "confirm";
  if (answers.is_object()) {
    const auto found = answers.find(std::string(kind));
    if (found != answers.end()) return *found;
  }
  return yes_no ? Json(false) : Json(nullptr);
}

}  // namespace

void show_dialog(GtkWindow* parent, std::string_view kind, const Json& options, std::function<void(Answer)> done) {
  if (auto answer = test_answer(kind)) {
    // On this path the callback runs before show_dialog returns; with a real dialog it runs later,
    // from the signal handler.
    done(Answer::json(answer->dump()));
    return;
  }
  const std::string title = text_option(options, "title");
  // The kind is copied because the caller's string_view need not last until the user responds.
  auto* pending = new Pending{std::move(done), std::string(kind)};

  if (kind == "open" || kind == "save") {
    const bool saving = kind == "save";
    const bool folder = !saving && flag_option(options, "directory");
    const GtkFileChooserAction action = saving   ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                 : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(title.empty() ? nullptr : title.c_str(), parent, action, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    // Saving names one file, so "multiple" is ignored there and the answer is a string or null.
    gtk_file_chooser_set_select_multiple(chooser, !saving && flag_option(options, "multiple"));
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    if (!folder) add_filters(chooser, options);
    set_default_path(chooser, text_option(options, "defaultPath"), saving);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    // From here the Pending belongs to the handler.
    g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    return;
  }

  const bool question = kind == "ask" || kind == "confirm";
  // The message goes through "%s" so that a percent sign in it, as in "100% done", is not read as
  // a format directive.
  GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             message_type(text_option(options, "kind")), GTK_BUTTONS_NONE, "%s",
                                             text_option(options, "message").c_str());
  if (!title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  if (question) {
    const std::string no = text_option(options, "cancelLabel", kind == "ask" ? "Non" : "Annuler");
    const std::string yes = text_option(options, "okLabel", kind == "ask" ? "Oui" : "OK");
    gtk_dialog_add_button(GTK_DIALOG(dialog), no.c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog), yes.c_str(), GTK_RESPONSE_OK);
  } else {
    gtk_dialog_add_button(GTK_DIALOG(dialog), text_option(options, "okLabel", "OK").c_str(), GTK_RESPONSE_OK);
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), pending);
  gtk_widget_show(dialog);
}

}  // namespace tornivex::shell
