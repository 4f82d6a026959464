// Helpers of the end-to-end tests of the find-and-replace panel.
import { createRequire } from 'node:module';
import { root } from './harness.mjs';

const { By, Key } = createRequire(`${root}/ui/package.json`)('selenium-webdriver');
export { By, Key };

export const ctrl = (key) => Key.chord(Key.CONTROL, key);

// Sends keys to the editor.
export const editorKeys = async (app, ...keys) => (await app.driver.findElement(By.css('.cm-content'))).sendKeys(...keys);

export const click = async (app, css) => (await app.driver.findElement(By.css(css))).click();

// Puts `text` in a field of the panel as typing would.
export const setField = (app, id, text) => app.script(`
  const field = document.getElementById(arguments[0]);
  field.value = arguments[1];
  field.dispatchEvent(new Event('input', { bubbles: true }));`, id, text);

export const setScope = (app, scope) => app.script('document.getElementById("sp-scope").value = arguments[0]', scope);

export const counter = (app) => app.script('return document.getElementById("sp-count").textContent');

export const waitCounter = (app, expected) => app.waitFor(async () => (await counter(app)) === expected, `counter ${expected}`);

// The marked matches as [text, active], neighbouring pieces of one mark joined.
export const marks = (app) => app.script(`
  const view = window.__tornivexPage.appState.editorView;
  const spans = [...document.querySelectorAll('.cm-custom-search-match')]
    .filter((e) => !e.parentElement.closest('.cm-custom-search-match'));
  const found = [];
  for (const e of spans) {
    const from = view.posAtDOM(e, 0);
    const active = e.classList.contains('cm-custom-search-match-active');
    const last = found[found.length - 1];
    if (last && last.to === from && last.active === active) last.to = from + e.textContent.length;
    else found.push({ from, to: from + e.textContent.length, active });
  }
  return found.map((m) => [view.state.sliceDoc(m.from, m.to), m.active]);`);

export const editorText = (app) => app.script('return window.__tornivexPage.appState.editorView.state.doc.toString()');

export const selection = (app) => app.script(`
  const { state } = window.__tornivexPage.appState.editorView;
  return state.sliceDoc(state.selection.main.from, state.selection.main.to);`);

export const select = (app, from, to) => app.script(`
  const view = window.__tornivexPage.appState.editorView;
  view.focus();
  view.dispatch({ selection: { anchor: arguments[0], head: arguments[1] } });`, from, to);

export const tabsState = (app) => app.script(`
  return window.__tornivexPage.appState.tabs.map((t) => ({ title: t.title, content: t.content, modified: t.modified }));`);

export const closeAllTabs = (app) => app.script(`
  const page = window.__tornivexPage;
  for (const tab of [...page.appState.tabs]) page.callService('closeTab', tab.id);`);

// Keeps the texts of the native dialogs the page asks for, in window.__dialogs.
export const captureDialogs = (app) => app.script(`
  const wrapped = Array.isArray(window.__dialogs);
  window.__dialogs = [];
  if (wrapped) return;
  const original = window.fetch;
  window.fetch = (url, init) => {
    const name = decodeURIComponent(String(url).split('/ipc/')[1] ?? '');
    if (name.startsWith('plugin:dialog|')) window.__dialogs.push([name.slice(14), JSON.parse(init.body).message]);
    return original(url, init);
  };`);

export const dialogs = (app) => app.script('return window.__dialogs');

export const notices = (app) => app.script(
  'return [...document.querySelectorAll(".tornivex-toast .toast-message")].map((e) => e.textContent)');
