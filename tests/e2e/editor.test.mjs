// The program editor in the real window: a tab's text in the editor with its
// grammar and theme, the checks, the dialect choice, the documentation panel
// and the editor commands.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { createRequire } from 'node:module';

import { makeSandbox, root, startApp } from './harness.mjs';
import { openTab } from './editor-support.mjs';

const { Key } = createRequire(`${root}/ui/package.json`)('selenium-webdriver');


// Starts the window in French.
async function startInFrench(sandbox) {
  const app = await startApp(sandbox);
  await app.script('window.__beforeReload = true; localStorage.setItem("tornivex_langue", "fr"); location.reload();');
  await app.waitFor(() => app.script(
    'return !window.__beforeReload && document.readyState === "complete" && document.documentElement.lang === "fr" && !!window.__TORNIVEX_TEST_EDITOR__'),
  'the page in French');
  return app;
}

async function showTab(app, id) {
  const answer = await app.driver.executeAsyncScript(`
    const [id, done] = arguments;
    Promise.resolve(window.__TORNIVEX_TEST_EDITOR__.showTab(id)).then(() => done(true), (e) => done(String(e)));`, id);
  assert.equal(answer, true);
}

const editorText = (app) => app.script('return window.__TORNIVEX_TEST_EDITOR__.appState.editorView.state.doc.toString()');
const statusText = (app, id) => app.script('return document.getElementById(arguments[0]).textContent', id);
const action = (app, name) => app.script('return window.__TORNIVEX_TEST_EDITOR__.runAction(arguments[0]) !== false', name);
const select = (app, anchor, head = anchor) => app.script(`
  const view = window.__TORNIVEX_TEST_EDITOR__.appState.editorView;
  view.dispatch({ selection: { anchor: arguments[0], head: arguments[1] } });`, anchor, head);

// Counts, delays or fails the page's core commands: every call goes through
// window.fetch to the app's own address.
const watchCommands = (app) => app.script(`
  if (window.__commands) return;
  window.__commands = { calls: [], fail: {}, delay: {} };
  const original = window.fetch;
  window.fetch = (url, init) => {
    const name = decodeURIComponent(String(url).split('/ipc/')[1] ?? '');
    const c = window.__commands;
    c.calls.push(name);
    if (c.fail[name]) return Promise.resolve(new Response(c.fail[name], { status: 500 }));
    if (c.delay[name]) return new Promise((r) => setTimeout(r, c.delay[name])).then(() => original(url, init));
    return original(url, init);
  };`);
const commandCalls = (app, name) => app.script('return window.__commands.calls.filter((n) => n === arguments[0]).length', name);
const setCommand = (app, kind, name, value) => app.script('window.__commands[arguments[0]][arguments[1]] = arguments[2]', kind, name, value);

// Replaces the whole text of the editor, as typing would.
const setText = (app, text) => app.script(`
  const view = window.__TORNIVEX_TEST_EDITOR__.appState.editorView;
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: arguments[0] }, userEvent: 'input' });`, text);
const diagnosticsText = (app) => statusText(app, 'status-diagnostics');
const underlined = (app, kind) => app.script(
  'return [...document.querySelectorAll(".cm-lintRange-" + arguments[0])].map((e) => e.textContent)', kind);

// The class and colour of the token spans of line `n`.
const lineTokens = (app, n) => app.script(`
  const line = document.querySelectorAll('#editor-container .cm-line')[arguments[0] - 1];
  return [...line.querySelectorAll('span[class*="tnx-"]')].map((s) => {
    const style = getComputedStyle(s);
    return [s.textContent, [...s.classList].find((c) => c.startsWith('tnx-')), style.color, style.fontWeight, style.fontStyle];
  });`, n);

describe('program editor', () => {
  let sandbox;
  let app;
  before(async () => {
    sandbox = makeSandbox();
    app = await startInFrench(sandbox);
  });
  after(async () => {
    await app?.quit();
    sandbox?.remove();
  });

  test('without an editor the editor actions do not act', async () => {
    for (const name of ['edit.comment', 'edit.undo', 'edit.gotoLine', 'edit.renumber']) {
      assert.equal(await action(app, name), false, name);
    }
  });

  test('a tab in the editor: Siemens 840D highlighting, checks, position', async () => {
    await openTab(app, 'N10 G1 X10.5 F0.2 ; approche\nCYCLE95 $AA_IM');
    assert.equal(await app.script('return document.querySelectorAll("#editor-container .cm-editor").length'), 1);
    assert.equal(await app.script('return window.__TORNIVEX_TEST_EDITOR__.appState.showWelcome'), false);
    assert.deepEqual(await lineTokens(app, 1), [
      ['N10', 'tnx-blockNumber', 'rgb(154, 154, 154)', '400', 'normal'],
      ['G1', 'tnx-gcode', 'rgb(106, 176, 243)', '400', 'normal'],
      ['X10.5', 'tnx-axis', 'rgb(156, 220, 254)', '400', 'normal'],
      ['F0.2', 'tnx-feed', 'rgb(187, 80, 241)', '400', 'normal'],
      ['; approche', 'tnx-comment', 'rgb(16, 185, 129)', '400', 'italic'],
    ]);
    assert.deepEqual((await lineTokens(app, 2)).map(([text, , color, weight]) => [text, color, weight]), [
      ['CYCLE95', 'rgb(214, 155, 219)', '700'],
      ['$AA_IM', 'rgb(179, 160, 255)', '700'],
    ]);
    await select(app, 4);
    await app.waitFor(async () => (await statusText(app, 'status-position')) === 'Ln 1, Col 5', 'the cursor position');
    // Keys typed at a line's end: the line is coloured as if read whole.
    await select(app, 'N10 G1 X10.5 F0.2 ; approche\nCYCLE95 $AA_IM'.length);
    await app.script('window.__TORNIVEX_TEST_EDITOR__.appState.editorView.focus()');
    await app.driver.findElement({ css: '#editor-container .cm-content' }).sendKeys(' G0 X1.5');
    const typed = [['CYCLE95', 'tnx-cycle'], ['$AA_IM', 'tnx-sysVariable'], ['G0', 'tnx-gcode'], ['X1.5', 'tnx-axis']];
    await app.waitFor(async () => JSON.stringify((await lineTokens(app, 2)).map(([text, cls]) => [text, cls])) === JSON.stringify(typed),
      'typed tokens coloured');
    await setText(app, 'N10 G1 X10.5 F0.2 ; approche\nCYCLE95 $AA_IM');
    await app.waitFor(async () => (await statusText(app, 'status-dialect')) === 'Siemens 840D · détecté', 'the dialect status');
  });

  test('Fanuc highlighting, then the light theme on the same editor', async () => {
    await openTab(app, 'O1000\nG71 U2. R1.\nG71.1 X#1');
    await app.waitFor(async () => (await statusText(app, 'status-dialect')) === 'Fanuc (A) · détecté', 'Fanuc detected');
    assert.equal(await app.script('return document.querySelector("#select-dialect option[value=auto]").textContent'), 'Auto (Fanuc)');
    assert.equal(await app.script('return document.getElementById("select-systeme-g").hidden'), false);
    await app.waitFor(async () => (await lineTokens(app, 2)).length === 5, 'Fanuc tokens');
    assert.deepEqual((await lineTokens(app, 2)).map(([text, cls, color, weight]) => [text, cls, color, weight]), [
      ['G71', 'tnx-cycle', 'rgb(214, 155, 219)', '700'],
      ['U', 'tnx-axis', 'rgb(156, 220, 254)', '400'],
      ['2.', 'tnx-number', 'rgb(181, 206, 168)', '400'],
      ['R', 'tnx-arcCenter', 'rgb(86, 207, 225)', '400'],
      ['1.', 'tnx-number', 'rgb(181, 206, 168)', '400'],
    ]);
    assert.deepEqual((await lineTokens(app, 3)).map(([text, cls]) => [text, cls]),
      [['G71', 'tnx-cycle'], ['.1', 'tnx-number'], ['X', 'tnx-axis'], ['#1', 'tnx-variable']]);
    await app.script('window.__view = window.__TORNIVEX_TEST_EDITOR__.appState.editorView');
    await setText(app, 'O1000\nG1 X1');
    await app.script('document.getElementById("btn-theme").click()');
    await app.waitFor(async () => (await lineTokens(app, 2))[0]?.[2] === 'rgb(11, 92, 173)', 'light colours');
    assert.equal(await app.script('return getComputedStyle(document.querySelector("#editor-container .cm-editor")).backgroundColor'),
      'rgb(255, 255, 255)');
    assert.equal(await app.script('return window.__view === window.__TORNIVEX_TEST_EDITOR__.appState.editorView'), true);
    assert.equal(await action(app, 'edit.undo'), true);
    assert.equal(await editorText(app), 'O1000\nG71 U2. R1.\nG71.1 X#1');
    await app.script('document.getElementById("btn-theme").click()');
  });

  test('checks: counts, underlines at the right columns, one validate per burst', async () => {
    await watchCommands(app);
    await openTab(app, 'G18 G90 G95\nT1 D1\nM3 S1000\nM8\nG1 X10 F0.2\nM30');
    await app.waitFor(async () => (await diagnosticsText(app)) === '✓ 0 erreur · 0 avertissement', 'no findings');
    assert.equal(await app.script('return document.querySelector("#status-diagnostics .diag-ok") !== null'), true);
    await setText(app, 'G18 G90 G95\nT1 D1\nM3 S1000\nM8\nR1=1\nIF R1>0\nG1 X10 F0.2\nM30');
    await app.waitFor(async () => (await diagnosticsText(app)) === '✕ 1 erreur · 0 avertissement', 'one error');
    assert.deepEqual(await underlined(app, 'error'), ['IF R1>0']);
    // The core counts columns in characters: after an astral character the
    // underline still sits on the G1 it names.
    await setText(app, 'G18 G90 G95\nT1 D1\nM3 S1000\nMSG("🔧") G1 X10\nM30');
    await app.waitFor(async () => (await diagnosticsText(app)) === '⚠ 0 erreur · 1 avertissement', 'one warning');
    assert.deepEqual(await underlined(app, 'warning'), ['G1']);
    // A burst of keys: one validate, after the last one.
    await app.script(`
      const view = window.__TORNIVEX_TEST_EDITOR__.appState.editorView;
      view.dispatch({ selection: { anchor: view.state.doc.length } });
      view.focus();`);
    await app.driver.sleep(800);
    const before = await commandCalls(app, 'validate_compact_kept');
    const content = await app.driver.findElement({ css: '#editor-container .cm-content' });
    await content.sendKeys(' X10 Z');
    await app.driver.sleep(1200);
    assert.equal(await commandCalls(app, 'validate_compact_kept') - before, 1);
    // An empty text shows zero counts, not the last ones.
    await setText(app, '   ');
    await app.waitFor(async () => (await diagnosticsText(app)) === '✓ 0 erreur · 0 avertissement', 'zero counts');
  });

  test('thousands of findings: all counted, underlined and marked wherever the view goes', async () => {
    // Siemens 840D finds neither spindle nor tool before each of these moves: two errors a line.
    const moves = Array.from({ length: 6000 }, (_, i) => `N${i + 1} G1 X${i % 50} F0.2`);
    await openTab(app, `G18 G90 G95\n${moves.join('\n')}\nM30`);
    await app.waitFor(async () => (await diagnosticsText(app)) === '✕ 12000 erreurs · 0 avertissement', 'the counts');
    // The lines of the underlines and of the gutter marks shown.
    const marked = () => app.script(`
      const view = window.__TORNIVEX_TEST_EDITOR__.appState.editorView;
      const lineOf = (e) => view.state.doc.lineAt(view.posAtDOM(e, 0)).number;
      const lines = (css) => [...new Set([...document.querySelectorAll(css)].map(lineOf))];
      const gutter = [...document.querySelectorAll('.cm-gutter-lint .cm-gutterElement')]
        .filter((e) => e.querySelector('.cm-lint-marker-error'))
        .map((e) => view.lineBlockAtHeight(e.getBoundingClientRect().top + 1 - view.documentTop).from)
        .map((from) => view.state.doc.lineAt(from).number);
      return { underlined: lines('.cm-lintRange-error'), gutter };`);
    const first = await marked();
    assert.ok(first.underlined.includes(2) && first.gutter.includes(2), JSON.stringify(first));
    const content = await app.driver.findElement({ css: '#editor-container .cm-content' });
    await content.sendKeys(Key.chord(Key.CONTROL, Key.END));
    await app.waitFor(async () => {
      const last = await marked();
      return last.underlined.includes(6001) && last.gutter.includes(6001);
    }, 'the last move underlined and marked');
    assert.equal(await diagnosticsText(app), '✕ 12000 erreurs · 0 avertissement');
  });

  test('when the core check fails, the status says a simplified check ran', async () => {
    await watchCommands(app);
    await setCommand(app, 'fail', 'validate_compact_kept', 'contrôle indisponible');
    await openTab(app, 'O1000\nT0101\nG99 M3 S500\n#1=0\nWHILE[#1LT3]DO1\nIF[#1GT2]GOTO10\n#1=#1+1\nEND1\nG1 X10 (F0.2)\nM30');
    await app.waitFor(async () => (await diagnosticsText(app)).startsWith('Contrôle simplifié'), 'simplified check');
    assert.equal(await diagnosticsText(app), 'Contrôle simplifié · ⚠ 0 erreur · 1 avertissement');
    assert.equal(await app.script('return document.getElementById("status-diagnostics").title'),
      'Contrôle simplifié de la page : le contrôle complet n\'a pas pu tourner (contrôle indisponible).');
    await setText(app, 'G1 X10 F1');
    await app.waitFor(async () => (await diagnosticsText(app)) === 'Contrôle simplifié · ✓ 0 erreur · 0 avertissement', 'simplified, clean');
    await setCommand(app, 'fail', 'validate_compact_kept', '');
  });

  test('a late check answer for an older text changes nothing', async () => {
    await watchCommands(app);
    const clean = 'G18 G90 G95\nT1 D1\nM3 S1000\nM8\nG1 X10 F0.2\nM30';
    await openTab(app, clean);
    await app.waitFor(async () => (await diagnosticsText(app)) === '✓ 0 erreur · 0 avertissement', 'clean');
    await setCommand(app, 'delay', 'validate_compact_kept', 1500);
    await setText(app, clean.replace('M8', 'M8\nR1=1\nIF R1>0'));
    await app.driver.sleep(700);     // its check is on the way
    await setText(app, clean.replace('X10', 'X20'));
    const seen = new Set();
    const end = Date.now() + 4000;
    while (Date.now() < end) {
      seen.add(await diagnosticsText(app));
      await app.driver.sleep(50);
    }
    await setCommand(app, 'delay', 'validate_compact_kept', 0);
    assert.deepEqual([...seen], ['✓ 0 erreur · 0 avertissement']);
    assert.deepEqual(await underlined(app, 'error'), []);
  });

  test('dialect imposed per file, stored, carried to a new path; code system', async () => {
    await app.script('localStorage.removeItem("tornivex_dialecte_par_fichier"); localStorage.removeItem("tornivex_systeme_g")');
    await openTab(app, 'G1 X10 F0.2\nM30', '/atelier/a.mpf', 'a.mpf');
    await app.waitFor(async () => (await statusText(app, 'status-dialect')) === 'Siemens 840D · détecté', 'detected');
    const choose = (id, value) => app.script(`
      const list = document.getElementById(arguments[0]);
      list.value = arguments[1];
      list.dispatchEvent(new Event('change'));`, id, value);
    await choose('select-dialect', 'fanuc');
    await app.waitFor(async () => (await statusText(app, 'status-dialect')) === 'Fanuc (A)', 'Fanuc imposed');
    assert.equal(await app.script('return localStorage.getItem("tornivex_dialecte_par_fichier")'), '{"/atelier/a.mpf":"fanuc"}');
    assert.equal(await app.script('return document.getElementById("status-dialect").title'),
      'Langage imposé pour ce fichier (liste Auto / Siemens 840D / Fanuc, en haut).');
    await choose('select-systeme-g', 'B');
    assert.equal(await statusText(app, 'status-dialect'), 'Fanuc (B)');
    await app.script('localStorage.setItem("tornivex_systeme_g", "b")');
    await choose('select-dialect', 'fanuc');
    await app.waitFor(async () => (await statusText(app, 'status-dialect')) === 'Fanuc (A)', 'a small b reads as A');
    // Saved under another name: the imposed dialect goes with the file.
    await app.script(`
      const { appState } = window.__TORNIVEX_TEST_EDITOR__;
      appState.tabs.find((t) => t.id === appState.activeTabId).filePath = '/atelier/b.mpf';`);
    await setText(app, 'G1 X10 F0.2\nM30\n');
    await app.waitFor(async () => JSON.parse(await app.script('return localStorage.getItem("tornivex_dialecte_par_fichier")'))['/atelier/b.mpf'] === 'fanuc',
      'the choice stored for the new path');
    assert.equal(await statusText(app, 'status-dialect'), 'Fanuc (A)');
    await choose('select-dialect', 'auto');
    await app.waitFor(async () => (await statusText(app, 'status-dialect')) === 'Siemens 840D · détecté', 'auto again');
    assert.equal(JSON.parse(await app.script('return localStorage.getItem("tornivex_dialecte_par_fichier")'))['/atelier/b.mpf'], undefined);
  });

  test('documentation of the code under the cursor, with a note per code', async () => {
    await app.script('localStorage.removeItem("tornivex_notes_G01")');
    await openTab(app, 'O1000\ng01 X10 F0.2\nG1 Z5\nG500');
    const folded = () => app.script('return document.getElementById("panel-right").classList.contains("collapsed")');
    assert.equal(await folded(), true);
    await select(app, 7);
    await app.waitFor(async () => (await app.script('return document.querySelector("#doc-content h3")?.textContent')) === 'G01 — Interpolation linéaire',
      'the G01 entry');
    assert.equal(await folded(), true);     // a folded panel stays folded
    await app.script(`
      const box = document.querySelector('.doc-notes-textarea');
      box.value = '  serrage ';
      box.dispatchEvent(new Event('input'));`);
    await app.waitFor(() => app.script('return localStorage.getItem("tornivex_notes_G01") === "serrage"'), 'the note stored');
    await select(app, 20);                    // the G1 of line 3
    await app.waitFor(() => app.script('return document.querySelector(".doc-notes-textarea")?.value === "serrage" && document.querySelector("#doc-content h3").textContent.startsWith("G01")'),
      'the same note for G1');
    await app.script(`
      const box = document.querySelector('.doc-notes-textarea');
      box.value = '';
      box.dispatchEvent(new Event('input'));`);
    await app.waitFor(() => app.script('return localStorage.getItem("tornivex_notes_G01") === null'), 'the note removed');
    await select(app, 27);                    // G500: no entry in Fanuc
    await app.waitFor(async () => (await app.script('return document.querySelector("#doc-content p.doc-vide")?.textContent')) ===
      "Pas d'aide pour ce code en Fanuc : il est peut-être propre au constructeur de la machine (voir son manuel).", 'no entry');
  });

  test('renumbering and removal of N numbers, one undo step, refused on a changed text', async () => {
    await watchCommands(app);
    await openTab(app, 'N5 G0 X0\nG1 X10');
    assert.equal(await action(app, 'edit.renumber'), true);
    await app.waitFor(async () => (await editorText(app)) === 'N10 G0 X0\nN20 G1 X10', 'renumbered');
    await action(app, 'edit.undo');
    assert.equal(await editorText(app), 'N5 G0 X0\nG1 X10');
    await setText(app, 'N10 G0\nN20 GOTOB N10');
    await action(app, 'edit.removeLineNumbers');
    await app.waitFor(async () => (await editorText(app)) === 'N10 G0\nGOTOB N10', 'numbers removed');
    // Fanuc cycle and jump references follow their lines.
    await setText(app, 'N5 G71 P7 Q9 U1 W0.5\nN7 G0 X10\nN9 G1 Z-5\nN11 G70 P7 Q9\nGOTO 7\nM99 P9');
    await action(app, 'edit.renumber');
    await app.waitFor(async () => (await editorText(app)) ===
      'N10 G71 P20 Q30 U1 W0.5\nN20 G0 X10\nN30 G1 Z-5\nN40 G70 P20 Q30\nN50 GOTO 20\nN60 M99 P30', 'cycle references renumbered');
    await setText(app, 'N10 G0\nGOTOB N10');
    // Typing while the core computes: the answer is for the old text and is dropped.
    await setCommand(app, 'delay', 'renumber_lines', 600);
    await action(app, 'edit.renumber');
    await setText(app, 'N10 G0\nGOTOB N10\nM30');
    await app.driver.sleep(1200);
    await setCommand(app, 'delay', 'renumber_lines', 0);
    assert.equal(await editorText(app), 'N10 G0\nGOTOB N10\nM30');
    // A blank program: nothing is asked of the core.
    const calls = await commandCalls(app, 'renumber_lines');
    await setText(app, '  \n ');
    await action(app, 'edit.renumber');
    await app.driver.sleep(200);
    assert.equal(await commandCalls(app, 'renumber_lines'), calls);
  });

  test('editor commands: comment, case, duplicate, go to line, select all, undo and redo', async () => {
    await openTab(app, 'G0 X0\n; G1 X1\nG2 X2');
    await select(app, 0, 14);
    await action(app, 'edit.comment');
    assert.equal(await editorText(app), '; G0 X0\n; ; G1 X1\n; G2 X2');
    await setText(app, '  ;  X10');
    await action(app, 'edit.comment');
    assert.equal(await editorText(app), '   X10');
    await setText(app, 'g1 x10\nm30');
    await select(app, 0, 6);
    await action(app, 'edit.upperCase');
    assert.equal(await editorText(app), 'G1 X10\nm30');
    await action(app, 'edit.lowerCase');
    assert.equal(await editorText(app), 'g1 x10\nm30');
    await select(app, 2);
    await action(app, 'edit.duplicate');
    assert.equal(await editorText(app), 'g1 x10\ng1 x10\nm30');
    await action(app, 'edit.undo');
    assert.equal(await editorText(app), 'g1 x10\nm30');
    await action(app, 'edit.redo');
    assert.equal(await editorText(app), 'g1 x10\ng1 x10\nm30');
    const cursor = () => app.script('const v = window.__TORNIVEX_TEST_EDITOR__.appState.editorView; return v.state.doc.lineAt(v.state.selection.main.head).number');
    for (const [answer, line] of [['3abc', 3], ['9', 3], ['1', 1]]) {
      await app.script('setTimeout(() => window.__TORNIVEX_TEST_EDITOR__.runAction("edit.gotoLine"), 0)');
      const prompt = await app.driver.wait(() => app.driver.switchTo().alert().catch(() => null), 5000);
      assert.equal(await prompt.getText(), 'Aller à la ligne (1-3) :');
      await prompt.sendKeys(answer);
      await prompt.accept();
      assert.equal(await cursor(), line, answer);
    }
    await action(app, 'edit.selectAll');
    assert.deepEqual(await app.script('const s = window.__TORNIVEX_TEST_EDITOR__.appState.editorView.state.selection.main; return [s.from, s.to]'), [0, 17]);
  });

  test('a tab shown again keeps its text, selection and undo history, and its checks', async () => {
    await watchCommands(app);
    const checkedOnce = async (before) => {
      await app.waitFor(async () => (await commandCalls(app, 'validate_compact_kept')) > before, 'checked');
      await app.driver.sleep(300);
      return diagnosticsText(app);
    };
    const first = await openTab(app, 'G0 X0\nG1 X1');
    let checks = await commandCalls(app, 'validate_compact_kept');
    await setText(app, 'G0 X0\nG1 X1\nM30');
    await select(app, 3);
    const firstFindings = await checkedOnce(checks);
    const view = await app.script('return window.__firstView = window.__TORNIVEX_TEST_EDITOR__.appState.editorView, true');
    assert.equal(view, true);
    checks = await commandCalls(app, 'validate_compact_kept');
    await openTab(app, 'N10 G0 X0 Y0 Z0 A0');
    assert.equal(await editorText(app), 'N10 G0 X0 Y0 Z0 A0');
    assert.notEqual(await checkedOnce(checks), firstFindings);
    // The text shown again was checked already: its findings come back without the core.
    checks = await commandCalls(app, 'validate_compact_kept');
    await showTab(app, first);
    await app.waitFor(async () => (await diagnosticsText(app)) === firstFindings, 'the findings back');
    await app.driver.sleep(800);
    assert.equal(await commandCalls(app, 'validate_compact_kept'), checks);
    assert.equal(await app.script('return document.querySelectorAll("#editor-container .cm-editor").length'), 1);
    assert.equal(await editorText(app), 'G0 X0\nG1 X1\nM30');
    assert.equal(await app.script('return window.__TORNIVEX_TEST_EDITOR__.appState.editorView.state.selection.main.head'), 3);
    await action(app, 'edit.undo');
    assert.equal(await editorText(app), 'G0 X0\nG1 X1');
  });

  test('documentation on hover; a late answer after a tab switch changes nothing', async () => {
    await watchCommands(app);
    await openTab(app, 'G18 G90 G95\nCYCLE95\nM30');
    await app.waitFor(async () => (await statusText(app, 'status-dialect')) === 'Siemens 840D · détecté', 'Siemens');
    const cycle = await app.driver.findElement({ css: '#editor-container .tnx-cycle' });
    await app.driver.actions().move({ origin: cycle }).perform();
    await app.waitFor(async () => (await app.script('return document.querySelector("#doc-content h3")?.textContent')) === 'CYCLE95 — Gorge et chariotage (tournage)',
      'the CYCLE95 entry on hover');
    // Its parameters under their heading, in table order, the required ones marked.
    assert.equal(await app.script('return document.querySelector("#doc-content .doc-params")?.previousElementSibling.textContent'), 'Paramètres');
    assert.deepEqual(await app.script(`return [...document.querySelectorAll('#doc-content .doc-params li')].map((li) => li.textContent)`), [
      'NPPrequis — Nom du sous-programme contour', 'MIDrequis — Profondeur de passe', 'FALZ — Surépaisseur en Z',
      'FALX — Surépaisseur en X', "FF1requis — Avance d'ebauche", 'FF3 — Avance de finition']);
    // A slow answer for a code of the tab left behind is dropped: the placeholder stays.
    await setCommand(app, 'delay', 'get_doc', 800);
    await select(app, 2);
    await app.driver.sleep(400);          // the request is on the way
    await openTab(app, 'X10');
    await app.driver.sleep(900);
    await setCommand(app, 'delay', 'get_doc', 0);
    assert.equal(await app.script('return document.querySelector("#doc-content .placeholder")?.textContent'),
      'Survolez un code G/M pour voir la documentation');
  });

  test('the modified mark follows the text, undo back to the saved text clears it', async () => {
    await openTab(app, 'G0 X0\nM30', '/atelier/m.mpf', 'm.mpf');
    const modified = () => app.script('const { appState } = window.__TORNIVEX_TEST_EDITOR__; return appState.tabs.find((t) => t.id === appState.activeTabId).modified');
    assert.equal(await modified(), false);
    await app.script('window.__TORNIVEX_TEST_EDITOR__.appState.editorView.focus()');
    const content = await app.driver.findElement({ css: '#editor-container .cm-content' });
    await content.sendKeys('1');
    assert.equal(await modified(), true);
    assert.equal(await app.script('return document.querySelector("#tab-bar .tab.active").classList.contains("modified")'), true);
    await content.sendKeys(Key.BACK_SPACE);
    assert.equal(await modified(), false);
    await content.sendKeys('2');
    assert.equal(await modified(), true);
    await action(app, 'edit.undo');
    assert.equal(await modified(), false);
  });

  test('Ctrl+/ on a Fanuc tab comments in parentheses, undoes them exactly, refuses a line holding one', async () => {
    const program = '%\nO1000 (ARBRE)\nN70 G01 Z0. F0.2\nN80 X20. ;\nM30\n%';
    await openTab(app, program, null, 'arbre.nc');
    await app.waitFor(async () => (await statusText(app, 'status-dialect')) === 'Fanuc (A) · détecté', 'Fanuc detected');
    assert.equal(await app.script('return document.getElementById("btn-comment").title'),
      'Mettre / retirer des parenthèses autour de la ligne (Ctrl+/)');
    await app.driver.findElement({ css: '#editor-container .cm-content' }).click();
    const press = (...k) => app.driver.actions().sendKeys(...k).perform();
    const ctrl = (k) => app.driver.actions().keyDown(Key.CONTROL).sendKeys(k).keyUp(Key.CONTROL).perform();
    // Lines 3 and 4 selected.
    await ctrl(Key.HOME);
    await press(Key.DOWN, Key.DOWN);
    await app.driver.actions().keyDown(Key.SHIFT).sendKeys(Key.DOWN, Key.END).keyUp(Key.SHIFT).perform();
    await ctrl('/');
    assert.equal(await editorText(app), '%\nO1000 (ARBRE)\n(N70 G01 Z0. F0.2)\n(N80 X20. );\nM30\n%');
    await ctrl('/');
    assert.equal(await editorText(app), program);
    // Lines 2 and 3: line 2 already holds a comment, nothing changes.
    await ctrl(Key.HOME);
    await press(Key.DOWN);
    await app.driver.actions().keyDown(Key.SHIFT).sendKeys(Key.DOWN).keyUp(Key.SHIFT).perform();
    await ctrl('/');
    await app.waitFor(() => app.script(
      'return [...document.querySelectorAll(".tornivex-toast .toast-message")].some((m) => m.textContent === arguments[0])',
      'Commentaire impossible : la ligne 2 contient déjà une parenthèse ou un « ; » et ne peut pas être mise entre parenthèses sans risque. Rien n\'a été changé.'),
    'the refusal notice');
    assert.equal(await editorText(app), program);
  });

  test('ribbon buttons and shortcuts reach the editor commands', async () => {
    await openTab(app, 'N5 G0 X0\nG1 X10');
    await app.script('document.getElementById("btn-renumber").click()');
    await app.waitFor(async () => (await editorText(app)) === 'N10 G0 X0\nN20 G1 X10', 'renumbered from the ribbon');
    await app.script('window.__TORNIVEX_TEST_EDITOR__.appState.editorView.focus()');
    await select(app, 0);
    const keys = (...k) => app.driver.actions().keyDown(Key.CONTROL).sendKeys(...k).keyUp(Key.CONTROL).perform();
    await keys('/');
    assert.equal(await editorText(app), '; N10 G0 X0\nN20 G1 X10');
    assert.equal(await app.script('return document.getElementById("btn-comment").title'), 'Mettre / retirer « ; » en début de ligne (Ctrl+/)');
    await keys('d');                      // duplicates the line, and only that
    assert.equal(await editorText(app), '; N10 G0 X0\n; N10 G0 X0\nN20 G1 X10');
    await keys('z');
    await keys('z');
    assert.equal(await editorText(app), 'N10 G0 X0\nN20 G1 X10');
    await setText(app, 'N5 G0\nG1 X1');
    await app.driver.actions().keyDown(Key.CONTROL).keyDown(Key.SHIFT).sendKeys('N').keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform();
    await app.waitFor(async () => (await editorText(app)) === 'N10 G0\nN20 G1 X1', 'renumbered by Ctrl+Shift+N');
    await keys('f');                      // never CodeMirror's own search panel
    assert.equal(await app.script('return document.querySelector("#editor-container .cm-search") === null'), true);
  });
});
