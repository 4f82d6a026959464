// Imported first by a test file: a local storage in memory that holds the English choice,
// so the page modules load in English mode.
const items = new Map([['tornivex_langue', 'en']]);
globalThis.localStorage = {
  getItem: (key) => (items.has(key) ? items.get(key) : null),
  setItem: (key, value) => items.set(key, String(value)),
  removeItem: (key) => items.delete(key),
};
