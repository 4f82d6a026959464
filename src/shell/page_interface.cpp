#include "shell/page_interface.h"

#include "core/identity.h"

namespace tornivex::shell {

std::string page_interface_script() {
  return R"js((() => {
  'use strict';
  if (window.__TORNIVEX__) return;
  const endpoint = ')js" + std::string(identity::kOrigin) + R"js(/ipc/';

  // One request per call: resolves to the JSON value (an ArrayBuffer for a
  // byte answer) or rejects with the error text.
  async function invoke(name, args = {}) {
    const raw = args instanceof ArrayBuffer || ArrayBuffer.isView(args);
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
    return type.startsWith('application/json') ? response.json() : response.arrayBuffer();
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

  const app = {
    getVersion: () => invoke('plugin:app|version'),
    getName: () => invoke('plugin:app|name'),
    getIdentifier: () => invoke('plugin:app|identifier'),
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
})();
)js";
}

}  // namespace tornivex::shell
