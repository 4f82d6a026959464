#pragma once

// Native dialogs for the page: yes/no questions and message boxes
// (GtkMessageDialog), open and save pickers (GtkFileChooserNative), each
// answered once, when the user closes it.
//
// For tests, TORNIVEX_TEST_DIALOGS holds a JSON object that answers dialogs
// without showing them, by kind: {"ask": true, "confirm": false,
// "message": null, "open": "/path", "save": null}. With the variable set, a
// kind it does not name answers as cancelled (false or null).

#include <functional>
#include <string_view>

#include <gtk/gtk.h>

#include "ipc/dispatcher.h"

namespace tornivex::shell {

// Shows the dialog `kind` ("ask", "confirm", "message", "open", "save") with
// the page's options over `parent`; `done` receives the answer.
void show_dialog(GtkWindow* parent, std::string_view kind, const ipc::Json& options,
                 std::function<void(ipc::Answer)> done);

}  // namespace tornivex::shell
