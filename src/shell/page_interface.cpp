/*
 * Produces the JavaScript through which the page talks to the native side. Two values are spliced
 * into a fixed script: the origin that request addresses start with, and the list of commands that
 * touch files. In the page, the dialog, link, version and window-state helpers all go through
 * invoke, which decides whether a call leaves at once or queues; send then makes one POST and
 * reads the reply by its content type. Events come the other way, through emitted to the handlers
 * that listen registered.
 */
#include "shell/page_interface.h"

#include "core/identity.h"
#include "ipc/dispatcher.h"
#include "json/writer.h"

namespace tornivex::shell {

namespace {

// The commands that read or write files: the core runs them in the order
// they arrive, so the page sends them in the order they were made.
std::string ordered_commands() {
  std::vector<std::string> names;
  // Held in a variable so that it lives through the loop; a temporary would be gone before the
  // first pass if commands() returned a reference into it.
  const auto table = ipc::command_table();
  // Commands of another mode stay out of the set, so in the page their light calls may overtake
  // queued ones.
  for (const auto& command : table.commands())
    if (command.mode == ipc::Mode::Read || command.mode == ipc::Mode::Write) names.emplace_back(command.name);
  // A JSON array of strings is also a JavaScript array literal, so the text can stand directly as
  // the argument of `new Set(...)` in the script.
  return json::to_json(names);
}

}  // namespace

// A call is large above 262144 bytes, or that many characters summed over its top-level string
// arguments; strings nested deeper are not counted. A large call queues, and so does a light file
// command while another file command is queued. The entry leaves the queue only when its turn
// comes, so a length of 1 after a push means no timer is running and one must be started. Before
// each turn the script polls every 2 ms until no light call is in flight, for at most 250 ms.
// Queued calls do not count as light ones.
std::string page_interface_script() {
  // The `js` delimiter lets the script contain a parenthesis followed by a quote. Running it twice
  // in one page does nothing, which preserves the registered handlers and the queue. A failed call
  // rejects with a plain string, not an Error. Without a Content-Length, JSON is read in one go
  // and a byte answer starts from an empty buffer that at least doubles when full and is trimmed
  // at the end. emitted walks a copy of the handlers, so one may unregister itself while running.
  // When the window closes, only an answer of exactly false keeps it open; undefined lets it
  // close.
  return R"js((() => {
  'use strict';
  if (window.__TORNIVEX__) return;
  const endpoint = ')js" + std::string(identity::kOrigin) + R"js(/ipc/';
  const ordered = new Set()js" + ordered_commands() + R"js();

  // A call carrying a large text is sent in a task of its own, one after the
  // other: writing and sending its body takes tens of milliseconds, meanwhile
  // the answers of the other calls are taken and frames are drawn. Light
  // calls go at once, past them, except that calls reading or writing files
  // never pass each other; a large one waits (a little at most) for the light
  // ones already sent to be answered.
  const kLarge = 256 * 1024;
  const kLargeAnswer = 8 * 1024 * 1024;
  const kPatienceMs = 250;
  const waiting = [];
  let orderedWaiting = 0;
  let lightInFlight = 0;
  function large(args, raw) {
    if (raw) return args.byteLength > kLarge;
    let size = 0;
    for (const value of Object.values(args ?? {})) if (typeof value === 'string') size += value.length;
    return size > kLarge;
  }
  function sendNext() {
    const since = performance.now();
    const go = () => {
      if (lightInFlight > 0 && performance.now() - since < kPatienceMs) return setTimeout(go, 2);
      waiting.shift()();
      if (waiting.length) sendNext();
    };
    setTimeout(go, 0);
  }
  function turn(name) {
    const keepsOrder = ordered.has(name);
    if (keepsOrder) orderedWaiting++;
    return new Promise((resolve) => {
      waiting.push(() => {
        if (keepsOrder) orderedWaiting--;
        resolve();
      });
      if (waiting.length === 1) sendNext();
    });
  }

  // One request per call: resolves to the JSON value (an ArrayBuffer for a
  // byte answer) or rejects with the error text.
  async function invoke(name, args = {}) {
    const raw = args instanceof ArrayBuffer || ArrayBuffer.isView(args);
    if (large(args, raw) || (orderedWaiting > 0 && ordered.has(name))) {
      await turn(name);
      return send(name, args, raw);
    }
    lightInFlight++;
    try {
      return await send(name, args, raw);
    } finally {
      lightInFlight--;
    }
  }

  async function send(name, args, raw) {
    let response;
    try {
      response = await fetch(endpoint + encodeURIComponent(name), {
        method: 'POST',
        headers: { 'Content-Type': raw ? 'application/octet-stream' : 'application/json' },
        body: raw ? args : JSON.stringify(args ?? {}),
      });
    } catch (e) {
      throw String(e && e.message ? e.message : e);
    }
    if (!response.ok) throw await response.text();
    const type = response.headers.get('Content-Type') || '';
    if (!type.startsWith('application/json')) return bytesOf(response);
    if (!(Number(response.headers.get('Content-Length')) > kLargeAnswer)) return response.json();
    return JSON.parse(await textOf(response));
  }

  // A large answer is decoded piece by piece as it arrives, in the tasks
  // that receive it, instead of all at once at its end; the text is the one
  // response.json() would read.
  async function textOf(response) {
    const reader = response.body.getReader();
    const decoder = new TextDecoder();
    const parts = [];
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(decoder.decode(value, { stream: true }));
    }
    parts.push(decoder.decode());
    return parts.join('');
  }

  // A byte answer (a manual of tens of megabytes) is copied piece by piece as
  // it arrives into one buffer of its announced length, in the tasks that
  // receive it, instead of gathered whole in one task at its end.
  async function bytesOf(response) {
    const reader = response.body.getReader();
    let bytes = new Uint8Array(Number(response.headers.get('Content-Length')) || 0);
    let filled = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (filled + value.byteLength > bytes.byteLength) {
        const larger = new Uint8Array(Math.max(filled + value.byteLength, 2 * bytes.byteLength));
        larger.set(bytes.subarray(0, filled));
        bytes = larger;
      }
      bytes.set(value, filled);
      filled += value.byteLength;
    }
    return filled === bytes.byteLength ? bytes.buffer : bytes.buffer.slice(0, filled);
  }

  const handlers = new Map();  // event name -> Map(id -> handler)

  async function listen(event, handler) {
    const id = await invoke('plugin:event|listen', { event });
    if (!handlers.has(event)) handlers.set(event, new Map());
    handlers.get(event).set(id, handler);
    return () => {
      const forEvent = handlers.get(event);
      if (forEvent && forEvent.delete(id)) invoke('plugin:event|unlisten', { event, eventId: id }).catch(() => {});
    };
  }

  // Called by the shell for each event it sends to the page.
  function emitted(event, payload) {
    const forEvent = handlers.get(event);
    if (!forEvent) return;
    for (const [id, handler] of [...forEvent]) {
      try { handler({ event, id, payload }); } catch (e) { console.error(e); }
    }
  }

  const options = (o) => (typeof o === 'string' ? { title: o } : (o ?? {}));
  const dialog = {
    ask: (message, o) => invoke('plugin:dialog|ask', { message: String(message), ...options(o) }),
    confirm: (message, o) => invoke('plugin:dialog|confirm', { message: String(message), ...options(o) }),
    message: (message, o) => invoke('plugin:dialog|message', { message: String(message), ...options(o) }),
    open: (o) => invoke('plugin:dialog|open', options(o)),
    save: (o) => invoke('plugin:dialog|save', options(o)),
  };

  const opener = { openUrl: (url) => invoke('plugin:opener|open_url', { url: String(url) }) };

  // A click with the main button, without Alt or Meta, on a web, mail or
  // telephone link that would open a new window goes to the system's handler.
  document.addEventListener('click', (e) => {
    if (e.defaultPrevented || e.button !== 0 || e.altKey || e.metaKey) return;
    const link = e.composedPath().find((n) => n instanceof HTMLAnchorElement && n.href);
    if (!link) return;
    if (!(link.target === '_blank' || e.ctrlKey || e.shiftKey)) return;
    let url;
    try { url = new URL(link.href); } catch { return; }
    if (!['http:', 'https:', 'mailto:', 'tel:'].includes(url.protocol)) return;
    e.preventDefault();
    opener.openUrl(url.href).catch((err) => console.error(err));
  }, true);

  // Before the window closes the shell asks the page: `handler` answers (a
  // promise of) false to keep the window open.
  let closeHandler = null;
  const app = {
    getVersion: () => invoke('plugin:app|version'),
    getName: () => invoke('plugin:app|name'),
    getIdentifier: () => invoke('plugin:app|identifier'),
    onCloseRequested: (handler) => { closeHandler = handler; },
  };

  const windowState = {
    filename: () => invoke('plugin:window-state|filename'),
    saveWindowState: () => invoke('plugin:window-state|save_window_state'),
    restoreState: () => invoke('plugin:window-state|restore_state'),
  };

  Object.defineProperty(window, '__TORNIVEX__', {
    value: Object.freeze({
      core: Object.freeze({ invoke }),
      event: Object.freeze({ listen }),
      dialog: Object.freeze(dialog),
      opener: Object.freeze(opener),
      app: Object.freeze(app),
      windowState: Object.freeze(windowState),
    }),
    enumerable: false,
  });
  Object.defineProperty(window, '__TORNIVEX_EMIT__', { value: emitted, enumerable: false });
  Object.defineProperty(window, '__TORNIVEX_CLOSING__', {
    value: async () => !closeHandler || (await closeHandler()) !== false,
    enumerable: false,
  });
})();
)js";
}

}  // namespace tornivex::shell
