// The page's working state: one object, changed only through named updates,
// with subscribers told which of its keys changed.

// The state every page module reads. Change it only through `update`.
export const appState = {
  theme: 'dark',            // "dark" or "light"
  tabs: [],                 // the open tabs, in tab-bar order
  activeTabId: 'welcome',   // "welcome" while the welcome screen is shown
  showWelcome: true,        // the welcome screen fills the editor area
  editorView: null,         // the editor of the active tab, null on the welcome screen
  lastUsedDir: null,        // folder of the last open or save dialog
  explorerRootDir: null,    // the explorer's root folder
  renamingTabId: null,      // the tab whose title is being edited in place
  pendingRename: null,      // { tabId, oldTitle, newTitle, oldPath } waiting for the rename dialog
  _reloadingTab: false,     // a tab's text is being replaced by its file's: no modified mark
  _restoring: false,        // the session restore is rebuilding the tabs
};

const subscribers = new Set();

// Sets the fields of `changes` (an object, or a function of the state that
// returns one) and tells the subscribers of the keys whose value changed.
// `name` says what the update is, for the console while debugging.
export function update(name, changes) {
  const fields = typeof changes === 'function' ? changes(appState) : changes;
  const changed = [];
  for (const [key, value] of Object.entries(fields ?? {})) {
    if (!(key in appState)) throw new Error(`${name}: unknown state key ${key}`);
    if (!Object.is(appState[key], value)) {
      appState[key] = value;
      changed.push(key);
    }
  }
  if (changed.length === 0) return;
  for (const subscriber of [...subscribers]) {
    if (changed.some((key) => subscriber.keys.has(key))) subscriber.listener(appState, changed);
  }
}

// Calls `listener(appState, changedKeys)` after each update that changes one
// of `keys`. Returns the function that stops it.
export function subscribe(keys, listener) {
  const subscriber = { keys: new Set(keys), listener };
  subscribers.add(subscriber);
  return () => subscribers.delete(subscriber);
}

// Adds the fields a feature keeps in the shared state, with their first values.
// A key defined twice is a programming error.
export function defineState(fields) {
  for (const [key, value] of Object.entries(fields)) {
    if (key in appState) throw new Error(`state key ${key} is defined twice`);
    appState[key] = value;
  }
}
