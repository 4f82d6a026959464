// The side-by-side comparison in the real window: choosing two tabs, the
// coloured lines with and without the options, the arrows (whole runs,
// single lines, at the first line), saving a side into its file and tab,
// a failed save, a side without a file, exact paths, closing with unsaved
// edits (also by going to the fleets workspace), two 100,000-line tabs
// differing in three places, and the note past the alignment's bound.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { createRequire } from 'node:module';

import { makeSandbox, root } from './harness.mjs';
import { openTab } from './editor-support.mjs';
import { refocus, startIn, tabs, visibleToasts } from './files-support.mjs';

const { By, Key } = createRequire(`${root}/ui/package.json`)('selenium-webdriver');

// Records the native dialogs the page asks for, and fails core commands on request.
const watchShell = (app) => app.script(`
  if (window.__shell) return;
  window.__shell = { dialogs: [], fail: {}, failed: 0 };
  const original = window.fetch;
  window.fetch = (url, init) => {
    const name = decodeURIComponent(String(url).split('/ipc/')[1] ?? '');
    if (name.startsWith('plugin:dialog|')) window.__shell.dialogs.push([name.slice(14), JSON.parse(init.body).message]);
    if (window.__shell.fail[name] && ++window.__shell.failed) return Promise.resolve(new Response(window.__shell.fail[name], { status: 500 }));
    return original(url, init);
  };`);
const dialogs = (app) => app.script('return window.__shell.dialogs.splice(0)');
const failCommand = (app, name, text) => app.script('window.__shell.fail[arguments[0]] = arguments[1]', name, text);

const openFile = (app, path) => app.driver.executeAsyncScript(`const [path, done] = arguments;
  window.__TORNIVEX_TEST_EDITOR__.openFile(path).then(() => done(window.__TORNIVEX_TEST_EDITOR__.appState.activeTabId), (e) => done(String(e)));`, path);

const compareHook = 'window.__TORNIVEX_TEST_COMPARE__';
const isOpen = (app) => app.script(`return !!${compareHook}.views()`);

// Chooses tabs `a` and `b` in the dialog and compares them.
async function compareTabs(app, a, b) {
  await app.driver.findElement(By.id('btn-diff')).click();
  await app.waitFor(() => app.script('return !document.getElementById("modal-diff-overlay").hidden'), 'the choice dialog');
  await app.script(`document.getElementById('diff-select-a').value = arguments[0];
    document.getElementById('diff-select-b').value = arguments[1];`, a, b);
  await app.driver.findElement(By.id('modal-diff-compare')).click();
  await app.waitFor(() => isOpen(app), 'the comparison');
}

// The text of side "a" or "b".
const sideText = (app, side) => app.script(`return ${compareHook}.views()[arguments[0]].state.doc.toString()`, side);

// Edits side "a" or "b" as typing would.
const editSide = (app, side, from, to, insert) => app.script(`
  const view = ${compareHook}.views()[arguments[0]];
  view.dispatch({ changes: { from: arguments[1], to: arguments[2], insert: arguments[3] }, userEvent: 'input' });`, side, from, to, insert);

// The coloured lines of each side, once the comparison of the current texts is drawn.
async function coloured(app) {
  await app.waitFor(() => app.script(`const v = ${compareHook}.views(); return !!v && v.a.state.doc && true`), 'the views');
  return app.script(`
    const sides = document.querySelectorAll('#diff-container .diff-side');
    return {
      removed: [...sides[0].querySelectorAll('.diff-line-removed')].map((e) => e.textContent),
      added: [...sides[1].querySelectorAll('.diff-line-added')].map((e) => e.textContent),
    };`);
}

// Waits until the coloured lines are `expected` (the comparison runs 300 ms after an edit).
async function waitColoured(app, expected) {
  let last;
  await app.waitFor(async () => {
    last = await coloured(app);
    return JSON.stringify(last) === JSON.stringify(expected);
  }, `coloured ${JSON.stringify(expected)}`).catch(() => {});
  return last;
}

// Clicks the first arrow titled `title` once the arrows of the texts as they stand are drawn.
async function arrow(app, title) {
  await app.waitFor(() => app.script(`return ${compareHook}.settled()`), 'the arrows drawn');
  await app.driver.findElement(By.css(`#diff-container .diff-arrow[title="${title}"]`)).click();
}
const saveButtons = (app) => app.script(`return [...document.querySelectorAll('#diff-container .diff-save')].map((b) => !b.hidden)`);
const editorShown = (app) => app.script('return !document.getElementById("editor-container").hidden && document.getElementById("diff-container").hidden');

describe('comparison, every question answered no', () => {
  let sandbox;
  let app;
  before(async () => {
    sandbox = makeSandbox();
    app = await startIn(sandbox, 'fr', { dialogs: { ask: false } });
    await app.waitFor(() => app.script('return !!window.__TORNIVEX_TEST_EDITOR__'), 'the page');
    await watchShell(app);
  });
  after(async () => {
    await app?.quit();
    sandbox?.remove();
  });

  test('one tab is not enough; the same tab twice keeps the dialog', async () => {
    const first = await openTab(app, 'G0 X0');
    await app.driver.findElement(By.id('btn-diff')).click();
    await app.waitFor(async () => (await app.script('return window.__shell.dialogs.length')) > 0, 'the alert');
    assert.deepEqual(await dialogs(app), [['message', 'Il faut au moins 2 onglets ouverts pour comparer.']]);
    assert.equal(await app.script('return document.getElementById("modal-diff-overlay").hidden'), true);
    const second = await openTab(app, 'G0 X1');
    await app.driver.findElement(By.id('btn-diff')).click();
    assert.deepEqual(await app.script('return [document.getElementById("diff-select-a").value, document.getElementById("diff-select-b").value]'), [second, first]);
    await app.script('document.getElementById("diff-select-b").value = arguments[0]', second);
    await app.driver.findElement(By.id('modal-diff-compare')).click();
    await app.waitFor(async () => (await app.script('return window.__shell.dialogs.length')) > 0, 'the alert');
    assert.deepEqual(await dialogs(app), [['message', 'Sélectionnez deux onglets différents.']]);
    assert.equal(await app.script('return document.getElementById("modal-diff-overlay").hidden'), false);
    await app.driver.findElement(By.id('modal-diff-cancel')).click();
    assert.equal(await isOpen(app), false);
  });

  test('block numbers ignored: only the second line is coloured; copying all and saving writes the file', async () => {
    const pathA = join(sandbox.work, 'a.mpf');
    const pathB = join(sandbox.work, 'b.mpf');
    writeFileSync(pathA, 'N10 G0 X0\r\nN20 G1 X5\r\n');
    writeFileSync(pathB, 'N30 G0 X0\r\nN40 G1 X6\r\n');
    const a = await openFile(app, pathA);
    const b = await openFile(app, pathB);
    await compareTabs(app, a, b);
    assert.equal(await app.script('return document.getElementById("editor-container").hidden'), true);
    assert.deepEqual(await coloured(app), { removed: ['N10 G0 X0', 'N20 G1 X5'], added: ['N30 G0 X0', 'N40 G1 X6'] });
    assert.deepEqual(await app.script(`return [...document.querySelectorAll('#diff-container .diff-option')].map((e) => e.textContent)`),
      [' Ignorer N-numbers', ' Ignorer les espaces']);
    await app.driver.findElement(By.css('#diff-container .diff-option input')).click();
    assert.deepEqual(await coloured(app), { removed: ['N20 G1 X5'], added: ['N40 G1 X6'] });
    assert.deepEqual(await saveButtons(app), [false, false]);

    await app.driver.findElement(By.css('#diff-container .diff-header button[data-direction="right"]')).click();
    assert.deepEqual(await coloured(app), { removed: [], added: [] });
    assert.equal(await sideText(app, 'b'), 'N30 G0 X0\nN20 G1 X5\n');
    assert.deepEqual(await saveButtons(app), [false, true]);
    await app.driver.findElement(By.css('#diff-container .diff-save[data-side="b"]')).click();
    await app.waitFor(async () => (await visibleToasts(app)).includes('Fichier sauvegardé : b.mpf'), 'the saved toast');
    // The file keeps its CR LF; its tab takes the text without a modified mark.
    assert.equal(readFileSync(pathB, 'utf8'), 'N30 G0 X0\r\nN20 G1 X5\r\n');
    assert.deepEqual(await saveButtons(app), [false, false]);
    const tabB = (await tabs(app)).find((t) => t.filePath === pathB);
    assert.deepEqual([tabB.content, tabB.modified], ['N30 G0 X0\nN20 G1 X5\n', false]);
    // The program editor shows tab b: its text and no change marks.
    assert.equal(await app.script('return window.__TORNIVEX_TEST_EDITOR__.appState.editorView.state.doc.toString()'), 'N30 G0 X0\nN20 G1 X5\n');
    await refocus(app);
    await app.waitFor(async () => !(await tabs(app)).find((t) => t.filePath === pathB).changed, 'no change on disk');

    // Unsaved edits, closing answered no: the edits go, the tabs stay as they were.
    await editSide(app, 'a', 0, 0, 'M3\n');
    assert.deepEqual(await saveButtons(app), [true, false]);
    const before_ = await tabs(app);
    await app.driver.findElement(By.css('#diff-container .diff-close')).click();
    await app.waitFor(() => editorShown(app), 'the program editor back');
    assert.deepEqual(await dialogs(app), [['ask', 'Des modifications dans la comparaison ne sont pas sauvegardées.\nSauvegarder avant de fermer ?']]);
    assert.deepEqual(await tabs(app), before_);
    assert.equal(readFileSync(pathA, 'utf8'), 'N10 G0 X0\r\nN20 G1 X5\r\n');
  });

  test('the arrows insert at the first line, delete whole lines and copy single lines', async () => {
    const a = await openTab(app, 'N1 G90\nN2 G0 X0\nN3 G1 X5\nN4 M30');
    const b = await openTab(app, 'N2 G0 X0\nN9 G1 X9\nN4 M30\nN5 M0');
    await compareTabs(app, a, b);
    assert.deepEqual(await coloured(app), { removed: ['N1 G90', 'N3 G1 X5'], added: ['N9 G1 X9', 'N5 M0'] });
    // The run before any equal line goes in at the very start, without an empty line.
    await arrow(app, 'Copier 1 ligne → droite');
    assert.equal(await sideText(app, 'b'), 'N1 G90\nN2 G0 X0\nN9 G1 X9\nN4 M30\nN5 M0');
    // A single line deleted with its line break.
    await arrow(app, 'Supprimer L5 de droite');
    assert.equal(await sideText(app, 'b'), 'N1 G90\nN2 G0 X0\nN9 G1 X9\nN4 M30');
    await arrow(app, 'Copier L3 ← gauche');
    assert.equal(await sideText(app, 'a'), 'N1 G90\nN2 G0 X0\nN9 G1 X9\nN4 M30');
    assert.deepEqual(await coloured(app), { removed: [], added: [] });
    await app.waitFor(() => app.script(`return ${compareHook}.settled()`), 'the arrows drawn');
    assert.equal(await app.script('return document.querySelectorAll("#diff-container .diff-arrow").length'), 0);

    // An arrow drawn before an edit does not act: the texts are compared again first.
    await editSide(app, 'b', 0, 0, 'X\n');
    assert.deepEqual(await waitColoured(app, { removed: [], added: ['X'] }), { removed: [], added: ['X'] });
    await app.waitFor(() => app.script(`return ${compareHook}.settled()`), 'the arrows drawn');
    await app.script(`
      const view = ${compareHook}.views().a;
      view.dispatch({ changes: { from: 0, insert: 'Y\\n' }, userEvent: 'input' });
      document.querySelector('#diff-container .diff-arrow[title="Copier 1 ligne ← gauche"]').click();`);
    assert.equal(await sideText(app, 'a'), 'Y\nN1 G90\nN2 G0 X0\nN9 G1 X9\nN4 M30');
    assert.equal(await sideText(app, 'b'), 'X\nN1 G90\nN2 G0 X0\nN9 G1 X9\nN4 M30');
    assert.deepEqual(await coloured(app), { removed: ['Y'], added: ['X'] });
    await app.driver.findElement(By.css('#diff-container .diff-close')).click();
    await app.waitFor(() => editorShown(app), 'closed');
    await dialogs(app);
  });

  test('two 100,000-line tabs differing in three places show three runs', async () => {
    const lines = Array.from({ length: 100_000 }, (_, i) => `N${(i + 1) * 10} G1 X${i % 97} Z-${i % 13}.5`);
    const other = lines.slice();
    other[10] = 'N110 G1 X99';
    other.splice(50_000, 0, 'M1');
    other.splice(90_000, 2);
    const a = await openTab(app, lines.join('\n'));
    const b = await openTab(app, other.join('\n'));
    await compareTabs(app, a, b);
    assert.deepEqual(await app.script(`return ${compareHook}.hunks().map((h) => [h.a, h.na, h.b, h.nb])`),
      [[11, 1, 11, 1], [50_001, 0, 50_001, 1], [90_000, 2, 90_001, 0]]);
    assert.deepEqual(await coloured(app), { removed: ['N110 G1 X10 Z-10.5'], added: ['N110 G1 X99'] });
    assert.equal(await app.script('return document.querySelector("#diff-container .diff-approximate").hidden'), true);
    await app.driver.findElement(By.css('#diff-container .diff-close')).click();
    await app.waitFor(() => editorShown(app), 'closed');
  });

  test('past the bound the comparison says it is approximate and shows one block', async () => {
    // Lines drawn from 20 values: nothing anchors the alignment, and it needs too many steps.
    let seed = 7;
    const line = () => {
      seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
      return `G1 X${(seed >>> 16) % 20}`;
    };
    const a = await openTab(app, Array.from({ length: 30_000 }, line).join('\n'));
    const b = await openTab(app, Array.from({ length: 30_000 }, line).join('\n'));
    await compareTabs(app, a, b);
    assert.equal(await app.script('return document.querySelector("#diff-container .diff-approximate").hidden'), false);
    assert.equal(await app.script('return document.querySelector("#diff-container .diff-approximate").textContent'),
      'Comparaison approchée : la partie trop différente pour être alignée ligne à ligne est montrée en un seul bloc.');
    assert.equal(await app.script(`return ${compareHook}.hunks().length`), 1);
    await app.driver.findElement(By.css('#diff-container .diff-close')).click();
    await app.waitFor(() => editorShown(app), 'closed');
  });

  test('going to the fleets workspace closes the comparison first', async () => {
    const a = await openTab(app, 'G0 X1');
    const b = await openTab(app, 'G0 X2');
    await compareTabs(app, a, b);
    await editSide(app, 'a', 0, 0, 'M3\n');
    await dialogs(app);
    await app.driver.findElement(By.id('btn-family')).click();
    await app.waitFor(() => app.script('return !document.getElementById("workspace-family").classList.contains("hidden")'), 'the workspace');
    assert.equal(await isOpen(app), false);
    assert.equal(await app.script('return document.getElementById("diff-container").hidden'), true);
    assert.equal((await dialogs(app))[0][1], 'Des modifications dans la comparaison ne sont pas sauvegardées.\nSauvegarder avant de fermer ?');
  });
});

describe('comparison, every question answered yes', () => {
  let sandbox;
  let app;
  before(async () => {
    sandbox = makeSandbox();
    app = await startIn(sandbox, 'fr', { dialogs: { ask: true } });
    await app.waitFor(() => app.script('return !!window.__TORNIVEX_TEST_EDITOR__'), 'the page');
    await watchShell(app);
  });
  after(async () => {
    await app?.quit();
    sandbox?.remove();
  });

  test('paths are exact: saving prog.nc leaves the tab of Prog.nc as it is', async () => {
    const upper = join(sandbox.work, 'Prog.nc');
    const lower = join(sandbox.work, 'prog.nc');
    writeFileSync(upper, 'G0 X1\n');
    writeFileSync(lower, 'G0 X2\n');
    const a = await openFile(app, upper);
    const b = await openFile(app, lower);
    await app.script(`const view = window.__TORNIVEX_TEST_EDITOR__.appState.editorView;
      view.dispatch({ changes: { from: 0, insert: 'M5\\n' }, userEvent: 'input' });`);
    await compareTabs(app, a, b);
    await arrow(app, 'Copier 2 lignes ← gauche');
    await app.driver.findElement(By.css('#diff-container .diff-save[data-side="a"]')).click();
    await app.waitFor(async () => (await visibleToasts(app)).includes('Fichier sauvegardé : Prog.nc'), 'saved');
    assert.equal(readFileSync(upper, 'utf8'), 'M5\nG0 X2\n');
    assert.equal(readFileSync(lower, 'utf8'), 'G0 X2\n');
    // The tab of prog.nc keeps its unsaved edit and its mark.
    const byPath = Object.fromEntries((await tabs(app)).map((t) => [t.filePath, [t.content, t.modified]]));
    assert.deepEqual(byPath[upper], ['M5\nG0 X2\n', false]);
    assert.deepEqual(byPath[lower], ['M5\nG0 X2\n', true]);
    await app.driver.findElement(By.css('#diff-container .diff-close')).click();
    await app.waitFor(() => editorShown(app), 'closed');
  });

  test('a failed save names the reason and keeps the comparison open with its edits', async () => {
    const path = join(sandbox.work, 'f.mpf');
    writeFileSync(path, 'G0 X0\n');
    const a = await openFile(app, path);
    const b = await openTab(app, 'G0 X9\n');
    await compareTabs(app, a, b);
    await arrow(app, 'Copier 1 ligne ← gauche');
    await failCommand(app, 'write_file', 'f.mpf : disque plein');
    await app.driver.findElement(By.css('#diff-container .diff-save[data-side="a"]')).click();
    await app.waitFor(async () => (await visibleToasts(app)).includes('Erreur de sauvegarde : f.mpf : disque plein'), 'the error');
    assert.deepEqual(await saveButtons(app), [true, false]);
    await dialogs(app);
    // Closing, answered yes: the save fails again, the view stays with the edit.
    await app.driver.findElement(By.css('#diff-container .diff-close')).click();
    await app.waitFor(async () => (await app.script('return window.__shell.failed')) === 2, 'the second failed write');
    assert.equal(await isOpen(app), true);
    assert.equal(await sideText(app, 'a'), 'G0 X9\n');
    assert.equal(readFileSync(path, 'utf8'), 'G0 X0\n');
    await failCommand(app, 'write_file', null);
    await app.driver.findElement(By.css('#diff-container .diff-close')).click();
    await app.waitFor(() => editorShown(app), 'closed after a good save');
    assert.equal(readFileSync(path, 'utf8'), 'G0 X9\n');
  });

  test('a theme change restyles an open comparison like the program editor', async () => {
    const a = await openTab(app, 'G0 X1');
    const b = await openTab(app, 'G0 X2');
    await compareTabs(app, a, b);
    // The background of each side's gutter, and of the program editor's.
    const backgrounds = () => app.script(`return ['#diff-container .diff-side', '#editor-container']
      .map((s) => getComputedStyle(document.querySelector(s + ' .cm-gutters')).backgroundColor)`);
    const [dark] = await backgrounds();
    await app.driver.actions().keyDown(Key.CONTROL).keyDown(Key.SHIFT).sendKeys('t').keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform();
    await app.waitFor(() => app.script('return document.body.classList.contains("theme-light")'), 'the light theme');
    await app.waitFor(async () => new Set(await backgrounds()).size === 1, 'both sides in the editor\'s colours');
    const [light] = await backgrounds();
    assert.notEqual(light, dark);
    await app.driver.actions().keyDown(Key.CONTROL).keyDown(Key.SHIFT).sendKeys('t').keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform();
    await app.waitFor(async () => (await backgrounds()).every((c) => c === dark), 'the dark theme back');
    await app.driver.findElement(By.css('#diff-container .diff-close')).click();
    await app.waitFor(() => editorShown(app), 'closed');
  });

  test('a side without a file has no save button; closing gives its text back to its tab', async () => {
    const a = await openTab(app, 'G0 X1', null, 'neuf.mpf');
    const b = await openTab(app, 'G0 X2', null, 'autre.mpf');
    await compareTabs(app, a, b);
    await arrow(app, 'Copier 1 ligne → droite');
    assert.equal(await sideText(app, 'b'), 'G0 X1');
    assert.deepEqual(await saveButtons(app), [false, false]);
    await app.driver.findElement(By.css('#diff-container .diff-close')).click();
    await app.waitFor(() => editorShown(app), 'closed');
    await app.script('window.__tornivexPage.callService("saveCurrentTabContent")');
    const byTitle = Object.fromEntries((await tabs(app)).map((t) => [t.title, [t.content, t.modified]]));
    assert.deepEqual(byTitle['autre.mpf'], ['G0 X1', true]);
    assert.deepEqual(byTitle['neuf.mpf'], ['G0 X1', false]);
  });
});
