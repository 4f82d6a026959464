// Change markers in the real window: the margin marks inserted and deleted
// lines against the saved text, and forgets them on undo back, on
// "Effacer les marques", on a save and on coming back to the tab.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { createRequire } from 'node:module';

import { makeSandbox, root, startApp } from './harness.mjs';
import { openTab } from './editor-support.mjs';

const { Key } = createRequire(`${root}/ui/package.json`)('selenium-webdriver');

const TEXT = 'L1\nL2\nL3\nL4\nL5\nL6\nL7\nL8';

// The marks in the margin as [line number, kind, title].
const marks = (app) => app.script(`
  const view = window.__TORNIVEX_TEST_EDITOR__.appState.editorView;
  return [...document.querySelectorAll('.cm-change-markers .cm-gutterElement')]
    .filter((e) => e.querySelector('.cm-change-marker:not(.cm-change-spacer)'))
    .map((e) => {
      const mark = e.querySelector('.cm-change-marker');
      const block = view.lineBlockAtHeight(e.offsetTop + 1);
      return [view.state.doc.lineAt(block.from).number, mark.className.replace('cm-change-marker cm-change-', ''), mark.title];
    });`);

const edit = (app, from, to, insert) => app.script(`
  const view = window.__TORNIVEX_TEST_EDITOR__.appState.editorView;
  view.dispatch({ changes: { from: arguments[0], to: arguments[1], insert: arguments[2] }, userEvent: 'input' });`, from, to, insert);
const action = (app, name) => app.script('return window.__TORNIVEX_TEST_EDITOR__.runAction(arguments[0]) !== false', name);
const lineStart = (app, n) => app.script('return window.__TORNIVEX_TEST_EDITOR__.appState.editorView.state.doc.line(arguments[0]).from', n);

describe('change markers', () => {
  let sandbox;
  let app;
  before(async () => {
    sandbox = makeSandbox();
    app = await startApp(sandbox, { language: 'fr' });
    await app.waitFor(() => app.script('return document.readyState === "complete" && !!window.__TORNIVEX_TEST_EDITOR__'), 'the page');
  });
  after(async () => {
    await app?.quit();
    sandbox?.remove();
  });

  test('inserted and deleted lines are marked, undo back clears them', async () => {
    await openTab(app, TEXT);
    assert.deepEqual(await marks(app), []);
    await edit(app, await lineStart(app, 4), await lineStart(app, 4), 'A\nB\n');
    assert.deepEqual(await marks(app), [[4, 'inserted', ''], [5, 'inserted', '']]);
    await action(app, 'edit.undo');
    assert.deepEqual(await marks(app), []);
    await edit(app, await lineStart(app, 4), await lineStart(app, 7), '');
    assert.deepEqual(await marks(app), [[3, 'deleted', 'Lignes supprimées ici']]);
    await app.script('document.getElementById("btn-reset-markers").click()');
    assert.deepEqual(await marks(app), []);
    await edit(app, await lineStart(app, 1), await lineStart(app, 1), 'X');
    assert.deepEqual(await marks(app), [[1, 'modified', '']]);
  });

  test('a save and coming back to the tab clear the marks', async () => {
    const path = join(sandbox.work, 'p.mpf');
    writeFileSync(path, `${TEXT}\n`);
    await app.driver.executeAsyncScript(`const [path, done] = arguments;
      window.__TORNIVEX_TEST_EDITOR__.openFile(path).then(() => done(true), (e) => done(String(e)));`, path);
    await edit(app, 0, 0, 'N1\n');
    assert.deepEqual(await marks(app), [[1, 'inserted', '']]);
    await app.script('window.__TORNIVEX_TEST_EDITOR__.appState.editorView.focus()');
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys('s').keyUp(Key.CONTROL).perform();
    await app.waitFor(async () => (await marks(app)).length === 0, 'no marks after the save');
    const id = await app.script('return window.__TORNIVEX_TEST_EDITOR__.appState.activeTabId');
    await edit(app, 0, 0, 'N0\n');
    assert.deepEqual(await marks(app), [[1, 'inserted', '']]);
    await openTab(app, 'autre');
    await app.driver.executeAsyncScript(`const [id, done] = arguments;
      Promise.resolve(window.__TORNIVEX_TEST_EDITOR__.showTab(id)).then(() => done(true));`, id);
    await app.waitFor(async () => (await app.script('return window.__TORNIVEX_TEST_EDITOR__.appState.editorView.state.doc.line(1).text')) === 'N0', 'back on the tab');
    assert.deepEqual(await marks(app), []);
  });
});
