// Helpers of the tests of tabs, files, explorer and session: a window in a
// given language with its dialogs answered, and readers of the page's tabs.

import { startApp } from './harness.mjs';

// Starts the window in `language` with `dialogs` answering native dialogs;
// resolves once the start-up has run.
export async function startIn(sandbox, language, { dialogs = {}, args = [] } = {}) {
  const app = await startApp(sandbox, { args, language, env: { TORNIVEX_TEST_DIALOGS: JSON.stringify(dialogs) } });
  await app.waitFor(() => app.script('return !!window.__tornivexPage'), 'the page started');
  return app;
}

// The tabs: [{ title, modified, filePath, content, active }].
export function tabs(app) {
  return app.script(`
    const { appState } = window.__tornivexPage;
    return appState.tabs.map((t) => ({ title: t.title, modified: t.modified, filePath: t.filePath,
      content: t.content, active: t.id === appState.activeTabId, missing: t.fileMissing, changed: t.fileChangedOnDisk }));`);
}

// The titles shown in the tab bar.
export function shownTitles(app) {
  return app.script('return [...document.querySelectorAll("#tab-bar .tab-title")].map((e) => e.textContent)');
}

export function waitForTitles(app, titles, what = titles.join(', ')) {
  return app.waitFor(async () => JSON.stringify(await shownTitles(app)) === JSON.stringify(titles), what);
}

// Runs a named action of the page as a click on a button that names it would.
export function click(app, selector) {
  return app.script('document.querySelector(arguments[0]).click()', selector);
}

// The window regains the focus: the open files are checked against the disk.
export function refocus(app) {
  return app.script('window.dispatchEvent(new Event("focus"))');
}

// From now on, the text of every question the page asks is noted; `questions` reads them.
export function noteQuestions(app) {
  return app.script(`window.__questions = [];
    const original = window.fetch;
    window.fetch = (url, init) => {
      if (String(url).includes('plugin%3Adialog%7Cask')) window.__questions.push(JSON.parse(init.body).message);
      return original(url, init);
    };`);
}

export const questions = (app) => app.script('return window.__questions');

export const visibleToasts = (app) => app.script(
  'return [...document.querySelectorAll(".tornivex-toast:not(.removing) .toast-message")].map((e) => e.textContent)');

// Runs a session backup now (after the one running, if any) and waits for it.
export function backupNow(app) {
  return app.driver.executeAsyncScript(`
    const done = arguments[0];
    const { appState, collectSessionSnapshot } = window.__tornivexPage;
    Promise.resolve(appState.backupManager.running)
      .then(() => appState.backupManager.tick(collectSessionSnapshot))
      .then(done, (e) => done(String(e)));`);
}
