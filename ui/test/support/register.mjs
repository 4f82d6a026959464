// Loaded with --import before every test file: swaps the shell module for the fake
// and gives the page a local storage in memory, in French unless a test says otherwise.
import { register } from 'node:module';

register('./shell-hook.mjs', import.meta.url);

const items = new Map([['tornivex_langue', 'fr']]);
globalThis.localStorage = {
  getItem: (key) => (items.has(key) ? items.get(key) : null),
  setItem: (key, value) => items.set(key, String(value)),
  removeItem: (key) => items.delete(key),
};
