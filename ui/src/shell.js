// The page's way to the shell: commands of the core, events, native dialogs,
// the opener, the version and dropped files. Every call goes through the
// shell's global interface, looked up when used, so this module also loads
// where there is no shell (tests in Node): the calls then reject.

const absent = 'Interface Tornivex absente : la page ne tourne pas dans la fenêtre Tornivex';

function shell() {
  const found = globalThis.__TORNIVEX__;
  if (!found) throw absent;
  return found;
}

// Runs `call` on the interface; a missing interface rejects like a failed call.
function through(call) {
  try {
    return Promise.resolve(call(shell()));
  } catch (e) {
    return Promise.reject(e);
  }
}

// Calls the core command `name` with one object of arguments by key.
// Resolves to its JSON result (an ArrayBuffer for `manuels_lire_pdf`),
// rejects with the error text.
export function invoke(name, args = {}) {
  return through((t) => t.core.invoke(name, args));
}

// Listens for `event`; `handler` receives { event, id, payload }. Resolves to
// the function that stops listening.
export function listen(event, handler) {
  return through((t) => t.event.listen(event, handler));
}

// Native dialogs. ask/confirm resolve to true for yes; open/save to the chosen
// path (a list with `multiple`), or null when cancelled; message to null.
// Options: { title, kind ("info", "warning", "error"), okLabel, cancelLabel }
// for the message boxes; { title, defaultPath, directory, multiple,
// filters: [{ name, extensions }] } for the pickers.
export const dialog = {
  ask: (message, options) => through((t) => t.dialog.ask(message, options)),
  confirm: (message, options) => through((t) => t.dialog.confirm(message, options)),
  message: (message, options) => through((t) => t.dialog.message(message, options)),
  open: (options) => through((t) => t.dialog.open(options)),
  save: (options) => through((t) => t.dialog.save(options)),
};

// Opens a web, mail or telephone link with the system's handler.
export function openUrl(url) {
  return through((t) => t.opener.openUrl(url));
}

// The application version, such as "0.14.4".
export function getVersion() {
  return through((t) => t.app.getVersion());
}

// Files dragged over the window: `handler` receives { event, id, payload }
// with payload { type: "enter" | "over" | "leave" | "drop", paths (full
// paths; empty for "leave"), position: { x, y } }. Resolves to the function
// that stops listening.
export function onDragDrop(handler) {
  return listen('tornivex://drag-drop', handler);
}

// Before the window closes, `handler` runs and answers (a promise of) false
// to keep the window open.
export function onCloseRequested(handler) {
  return through((t) => t.app.onCloseRequested(handler));
}
