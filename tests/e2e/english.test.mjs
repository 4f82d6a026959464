// The page in English in the real window: every view is visited and every
// text it shows (text, title, placeholder, label, the window title, native
// dialogs and alerts) is English, as the dictionary gives it; nothing is
// reported untranslated or translated word by word only; program text stays
// as written. Switching the language reloads the page in the other language
// and keeps the work in progress.

import assert from 'node:assert/strict';
import { mkdirSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { after, before, describe, test } from 'node:test';

import { startFakeOllama } from './fake-ollama.mjs';
import { setField, setScope } from './find-support.mjs';
import { makeSandbox, root, startApp } from './harness.mjs';
import { DICTIONARY } from '../../ui/src/dictionary.js';
import { FRENCH, frenchWordsOf, words } from '../../ui/test/support/french.mjs';

const { Key } = createRequire(join(root, 'ui', 'package.json'))('selenium-webdriver');

const COMMENT = '; Programme principal';
const PROGRAM = [
  'O0001', 'N10 G18 G21 G40 G99', `N20 T0101 ${COMMENT}`, 'N30 G96 S180 M3', 'N40 G0 X50 Z2',
  'N50 G1 X40 Z-20 F0.25', 'N60 G2 X40 Z-40 R1', 'N70 G28 U0 W0', 'N75 GOTO 99', '', 'N80 T0202 ; FINITION',
  'N90 G0 X30 Z2', 'N100 G1 Z-10 F0.1', 'N110 G3 X40 Z-15 R5', 'N120 M30',
].join('\n');

// French keys whose English differs: shown as they are, they are French left.
const FRENCH_KEYS = new Set(DICTIONARY.filter(([key, english]) => key !== english).map(([key]) => key));
// Words of the French keys that no English text uses and that are not English words as well.
const ENGLISH_TOO = new Set(('absent analyse anti aide axe bas centre charger coins coloration correction corrections correspond '
  + 'correspondant correspondent courant court debut demi distance dossier dressage encore ensemble entre filet finale fond '
  + 'forge gorge grand indispensable instant interpolations journal lecture limitation lit locale locales maxi met millions '
  + 'modification modifications modifier moment mon par passant passe pendant plan plus premier principal programmable '
  + 'propose quitter ranger rapport rayon reconstruction reprise rescan retard sans son sort suit suite suppression tableau '
  + 'tension tour tours').split(' '));
const FRENCH_WORDS = new Set([...frenchWordsOf(DICTIONARY)].filter((w) => !ENGLISH_TOO.has(w)));
// French left in `text`: a French key shown as it is, a French mark, a French word
// (paths, shown in tooltips, are file names).
const frenchIn = (text) => FRENCH_KEYS.has(text.replace(/\s+/g, ' ')) || FRENCH.test(text)
  || (!text.startsWith('/') && words(text).some((w) => FRENCH_WORDS.has(w)));

const hook = 'window.__TORNIVEX_TEST_EDITOR__';
const click = (app, selector) => app.script('document.querySelector(arguments[0]).click()', selector);
const action = (app, name) => app.script(`return Promise.resolve(${hook}.runAction(arguments[0])).then(() => true)`, name);
const shown = (app, selector) => app.script(
  'const e = document.querySelector(arguments[0]); return !!e && e.getClientRects().length > 0', selector);
const editor = (app, body, ...args) => app.script(`const view = ${hook}.appState.editorView; ${body}`, ...args);
const select = (app, line, toLine = line) => editor(app, `
  const doc = view.state.doc;
  view.dispatch({ selection: { anchor: doc.line(arguments[0]).from, head: arguments[1] > arguments[0] ? doc.line(arguments[1]).to : doc.line(arguments[0]).from } });`,
line, toLine);
const dialogShown = (app) => app.waitFor(() => app.script('return window.__dialogTexts.length > 0'), 'a dialog');
const key = (app, ...keys) => app.driver.actions().keyDown(Key.CONTROL).sendKeys(...keys).keyUp(Key.CONTROL).perform();

// Records the texts of native dialogs, alerts and prompts from now on (the dialogs keep their
// test answers); makes the commands named in window.__failing fail with their text.
const RECORD_DIALOGS = `
  window.__dialogTexts = [];
  window.__failing = {};
  const original = window.fetch;
  window.fetch = (url, init) => {
    const command = decodeURIComponent(String(url).split('/ipc/')[1] ?? '');
    if (window.__failing[command]) return Promise.resolve(new Response(window.__failing[command], { status: 400 }));
    if (command.startsWith('plugin:dialog|')) {
      const { message, title, okLabel, cancelLabel } = JSON.parse(init.body);
      for (const text of [message, title, okLabel, cancelLabel]) if (typeof text === 'string') window.__dialogTexts.push(text);
    }
    return original(url, init);
  };
  window.alert = (text) => window.__dialogTexts.push(String(text));
  window.prompt = (text) => { window.__dialogTexts.push(String(text)); return null; };`;

// The texts the page shows now: text nodes of shown elements outside the zones
// never translated, the translated attributes of shown elements, the
// diagnostics and panels the editor draws, and the window title.
const COLLECT = `
  const { never } = window.__tornivexI18n;
  const letter = /[A-Za-zÀ-ÿ]/;
  const texts = [];
  const isShown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
  const fromEditor = (e) => e.closest('.cm-tooltip, .cm-panels');
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  while (walker.nextNode()) {
    const node = walker.currentNode;
    const text = node.nodeValue.trim();
    const parent = node.parentElement;
    if (!text || !letter.test(text) || !isShown(parent)) continue;
    if (parent.closest(never) && !fromEditor(parent)) continue;
    texts.push({ text, where: parent.id || parent.className || parent.tagName });
  }
  for (const element of document.body.querySelectorAll('[title], [placeholder], [aria-label]')) {
    if (!isShown(element)) continue;
    for (const name of ['title', 'placeholder', 'aria-label']) {
      const value = element.getAttribute(name);
      if (value && letter.test(value)) texts.push({ text: value, where: (element.id || element.className || element.tagName) + ' [' + name + ']' });
    }
  }
  for (const text of window.__dialogTexts.splice(0)) texts.push({ text, where: 'dialog' });
  texts.push({ text: document.title, where: 'title' });
  return texts;`;

describe('the page in English', () => {
  let sandbox;
  let app;
  let path;
  let server;
  let folder;
  const swept = new Set();
  const visited = [];

  // Collects the texts of the view `name` and fails on French left.
  async function sweep(name) {
    visited.push(name);
    const texts = await app.script(COLLECT);
    const failures = [];
    for (const { text, where } of texts) {
      swept.add(text);
      if (frenchIn(text)) failures.push(`${where}: ${JSON.stringify(text)}`);
    }
    const { missing, words } = await app.script('return window.__tornivexI18n');
    failures.push(...missing.map((t) => `reported untranslated: ${JSON.stringify(t)}`));
    failures.push(...words.map((t) => `translated word by word only: ${JSON.stringify(t)}`));
    assert.deepEqual(failures, [], `${name}:\n${failures.join('\n')}`);
    return texts.map((t) => t.text);
  }

  before(async () => {
    sandbox = makeSandbox();
    // Twin programs in the Tornivex folder: the explorer shows them and they make a part family.
    folder = join(sandbox.master, 'Rings');
    mkdirSync(folder, { recursive: true });
    path = join(folder, 'principal.nc');
    writeFileSync(path, `${PROGRAM}\n`);
    // The local AI answers a comparison and an explanation (model answers stay as written).
    const comparison = { compatible: false, similarity: 0.9, summary: 'One speed differs', movedBlocks: [], semanticMatches: [] };
    server = await startFakeOllama({
      models: ['qwen3.5:9b'],
      generate: ({ prompt }) => ({ response: prompt.includes('Compare ces deux programmes') ? JSON.stringify(comparison) : 'Constant surface speed.' }),
    });
    app = await startApp(sandbox, {
      language: 'en',
      env: {
        TORNIVEX_TEST_DIALOGS: JSON.stringify({ ask: false, confirm: false, open: folder }),
        TORNIVEX_OLLAMA_ADDR: server.address,
      },
    });
    await app.waitFor(() => app.script(`return !!${hook} && !!window.__tornivexI18n`), 'the page');
    await app.script(RECORD_DIALOGS);
  });
  after(async () => {
    await app?.quit();
    await server?.close();
    sandbox?.remove();
  });

  test('welcome, ribbon tabs, help and the dialogs of the frame', async () => {
    assert.equal(await app.script('return document.documentElement.lang'), 'en');
    await sweep('welcome');
    for (const pane of ['fichier', 'edition', 'programme', 'affichage']) {
      await click(app, `.rtab[data-pane="${pane}"]`);
      await sweep(`ribbon ${pane}`);
    }
    await action(app, 'help.open');
    await app.waitFor(() => shown(app, '#modal-info-overlay'), 'the help');
    const help = await sweep('help');
    // Ctrl+Z undoes: "Annuler" reads "Undo" there, and "Cancel" on a dialog's button.
    assert.ok(help.includes('Undo') && !help.includes('Cancel'), help.join('|'));
    await action(app, 'help.close');
    await action(app, 'file.new');
    await app.waitFor(() => shown(app, '#modal-new-file'), 'the new program dialog');
    await sweep('new program');
    await click(app, '#modal-btn-cancel');
  });

  test('editor with its checks, documentation, tool path, card and plan', async () => {
    await app.driver.executeAsyncScript(`const [path, done] = arguments; ${hook}.openFile(path).then(() => done(true), (e) => done(String(e)));`, path);
    await app.waitFor(() => app.script('return /1 error/.test(document.getElementById("status-diagnostics").textContent)'), 'the checks');
    await app.script('document.querySelector("#btn-toggle-left").click(); document.querySelector("#btn-toggle-right").click()');
    await sweep('editor');
    assert.equal(await app.script('return document.getElementById("btn-comment").title'), 'Add / remove parentheses around the line (Ctrl+/)');
    // The diagnostics' tooltips, each on hover.
    for (const kind of ['error', 'warning']) {
      const range = await app.driver.findElement({ css: `.cm-lintRange-${kind}` });
      await app.driver.actions().move({ origin: range }).perform();
      await app.waitFor(() => shown(app, '.cm-tooltip-lint'), `the ${kind} tooltip`);
      await sweep(`${kind} tooltip`);
      await app.driver.actions().move({ x: 5, y: 5 }).perform();
    }
    // Documentation of G96, then of a code without an entry.
    await select(app, 4);
    await app.waitFor(() => app.script('return /^G96/.test(document.querySelector("#doc-content h3")?.textContent ?? "")'), 'the G96 entry');
    await sweep('documentation');
    await key(app, 't');
    await app.waitFor(() => app.script('return !!document.querySelector("#tp-legend .tp-honnete")'), 'the tool path');
    await select(app, 7);
    await app.waitFor(() => app.script('return /N60/.test(document.querySelector("#modal-state")?.textContent ?? "")'), 'the card');
    await sweep('tool path, card and plan');
    assert.match(await app.script('return document.querySelector("#tp-legend .tp-honnete").title'), /^Line 7: Arc R1 impossible between/);
    assert.equal(await app.script('return document.querySelector("#program-plan .plan-label").textContent'), 'Programme principal');
    assert.equal(await editor(app, 'return view.contentDOM.querySelectorAll(".cm-line")[2].textContent'), `N20 T0101 ${COMMENT}`);
  });

  test('simulation and its alerts', async () => {
    // A cursor without a selection, then lines without motion: an alert each.
    await select(app, 3);
    await click(app, '#tp-simulate');
    await dialogShown(app);
    await select(app, 9, 10);
    await click(app, '#tp-simulate');
    await app.waitFor(() => app.script('return window.__dialogTexts.length === 2'), 'the second alert');
    const alerts = await sweep('simulation alerts');
    assert.ok(alerts.includes('Select lines in the editor, then click Simulate.'), alerts.join('|'));
    assert.ok(alerts.includes('No motion found in the selection.'), alerts.join('|'));
    await select(app, 3, 7);
    await click(app, '#tp-simulate');
    await app.waitFor(() => app.script('return !document.getElementById("sim-window")?.classList.contains("hidden")'), 'the simulation');
    await sweep('simulation');
    assert.equal(await app.script('return document.querySelector(\'.sim-code-line[data-line="3"] .sim-line-text\').textContent'),
      `N20 T0101 ${COMMENT}`);
    await app.script('document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))');
  });

  test("the page's own checks when the core's cannot run", async () => {
    await app.script('window.__failing.validate_compact_kept = "E42"');
    await app.driver.executeAsyncScript(`const done = arguments[0]; ${hook}.openTab('R1=1\\nIF R1>0\\nG1 X10\\nM30', null, 'simple.mpf').then(() => done(true));`);
    await app.waitFor(() => app.script('return /^Simplified check/.test(document.getElementById("status-diagnostics").textContent)'), 'the simplified check');
    const range = await app.driver.findElement({ css: '.cm-lintRange-error' });
    await app.driver.actions().move({ origin: range }).perform();
    await app.waitFor(() => shown(app, '.cm-tooltip-lint'), 'the error tooltip');
    const texts = await sweep('simplified checks');
    assert.ok(texts.includes('IF without ENDIF'), texts.join('|'));
    await app.driver.actions().move({ x: 5, y: 5 }).perform();
    await app.script('delete window.__failing.validate_compact_kept');
    await app.script(`[...document.querySelectorAll('#tab-bar .tab')].find((t) => t.textContent.includes('principal.nc')).click()`);
    await app.waitFor(() => editor(app, 'return view.state.doc.toString().startsWith("O0001")'), 'the program again');
  });

  test('right panel tabs, versions, notices and the log', async () => {
    for (const tab of ['model', 'manuels', 'doc']) {
      await click(app, `.panel-tab[data-doctab="${tab}"]`);
      await sweep(`right panel ${tab}`);
    }
    await editor(app, 'view.dispatch({ changes: { from: 0, insert: "%\\n" }, userEvent: "input" })');
    await action(app, 'file.save');
    await action(app, 'versions.open');
    await app.waitFor(() => shown(app, '#versions-overlay'), 'the versions dialog');
    await sweep('versions');
    // The date and size of a version, written by the page, read in English too.
    assert.match(await app.script('return document.querySelector("#versions-overlay .versions-liste li").textContent'),
      /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\d+ BRestore$/);
    await app.script('document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))');
    // A tab without a file has no versions: a notice says so.
    const principal = await app.script(`return ${hook}.appState.activeTabId`);
    await app.driver.executeAsyncScript(`const done = arguments[0]; ${hook}.openTab('G0 X1', null, 'neuf.nc').then(() => done(true));`);
    await action(app, 'versions.open');
    await app.waitFor(() => app.script('return !!document.querySelector(".tornivex-toast")'), 'a notice');
    await sweep('notice');
    await app.driver.executeAsyncScript(`const [id, done] = arguments; Promise.resolve(${hook}.showTab(id)).then(() => done(true));`, principal);
    await action(app, 'log.toggle');
    await app.waitFor(() => app.script('return document.body.classList.contains("journal-open")'), 'the log');
    await sweep('log');
    await action(app, 'log.toggle');
  });

  test('explorer, a file changed on disk, renaming, go to line, closing a changed tab', async () => {
    const other = join(folder, 'second.nc');
    writeFileSync(other, 'G0 X1\nM30\n');
    await app.script('document.getElementById("explorer-open-initial").click()');
    await app.waitFor(() => app.script('return !!document.querySelector("#file-browser .file-tree")'), 'the folder');
    await sweep('explorer');
    await app.driver.executeAsyncScript(`const [path, done] = arguments; ${hook}.openFile(path).then(() => done(true), (e) => done(String(e)));`, other);
    writeFileSync(other, 'G0 X2\nM30\n');
    const later = Date.now() / 1000 + 30;
    utimesSync(other, later, later);
    await app.script('window.dispatchEvent(new Event("focus"))');
    await app.waitFor(() => shown(app, '#file-alert-bar'), 'the alert bar');
    await sweep('file changed on disk');
    await click(app, '#file-alert-dismiss');
    await app.script(`[...document.querySelectorAll('#tab-bar .tab-title')].find((e) => e.textContent.includes('second.nc'))
      .dispatchEvent(new MouseEvent('dblclick', { bubbles: true }))`);
    await app.waitFor(() => app.script('return !!document.querySelector(".tab-rename-input")'), 'the rename field');
    await app.script(`const field = document.querySelector('.tab-rename-input');
      field.value = 'third';
      field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));`);
    await app.waitFor(() => shown(app, '#modal-rename-overlay .modal'), 'the rename dialog');
    await sweep('rename dialog');
    await click(app, '#modal-rename-cancel');
    await action(app, 'edit.gotoLine');
    await dialogShown(app);
    const prompt = await sweep('go to line');
    assert.ok(prompt.some((t) => /^Go to line \(1-\d+\):$/.test(t)), prompt.join('|'));
    await editor(app, 'view.dispatch({ changes: { from: 0, insert: "%" }, userEvent: "input" })');
    await app.script(`[...document.querySelectorAll('#tab-bar .tab')].find((t) => t.textContent.includes('second.nc')).querySelector('.tab-close').click()`);
    await dialogShown(app);
    const question = await sweep('closing a changed tab');
    assert.ok(question.includes('This program has unsaved changes.\nClose anyway?'), question.join('|'));
    // The window's own buttons speak English too.
    assert.ok(question.includes('Yes') && question.includes('No'), question.join('|'));
  });

  test('find and replace, and the comparison of two tabs', async () => {
    await click(app, '#btn-replace');
    await app.waitFor(() => shown(app, '#search-panel'), 'the find panel');
    await sweep('find');
    for (const list of ['history', 'patterns']) {
      await click(app, `[data-action="find.${list}"]`);
      await app.waitFor(() => shown(app, '.sp-dropdown'), `the ${list}`);
      await sweep(`find ${list}`);
      await click(app, `[data-action="find.${list}"]`);
    }
    // Replacing across every tab asks first (answered no).
    await setField(app, 'sp-find', 'T0101');
    await setField(app, 'sp-replace', 'T0303');
    await setScope(app, 'all-tabs');
    await click(app, '[data-action="find.replaceAll"]');
    await dialogShown(app);
    await sweep('replacing across tabs');
    await click(app, '[data-action="find.hide"]');

    await click(app, '#btn-diff');
    await app.waitFor(() => shown(app, '#modal-diff-overlay .modal'), 'the choice of tabs');
    await sweep('comparison dialog');
    await app.script(`const tabs = ${hook}.appState.tabs;
      document.getElementById('diff-select-a').value = tabs.find((t) => t.title === 'principal.nc').id;
      document.getElementById('diff-select-b').value = tabs.find((t) => t.title === 'second.nc').id;`);
    await click(app, '#modal-diff-compare');
    await app.waitFor(() => app.script('return !!window.__TORNIVEX_TEST_COMPARE__.views()'), 'the comparison');
    await sweep('comparison');
    assert.ok(await app.script('return [...document.querySelectorAll("#diff-container .cm-line")].some((l) => l.textContent === arguments[0])',
      `N20 T0101 ${COMMENT}`));
    await click(app, '#diff-container .diff-close');
    await app.waitFor(() => app.script('return !window.__TORNIVEX_TEST_COMPARE__.views()'), 'the comparison closed');
  });

  test('fleets and families workspace', async () => {
    await click(app, '#btn-family');
    await app.waitFor(() => shown(app, '#workspace-family'), 'the workspace');
    await sweep('fleets welcome');
    // The words the texts give in bold are bold elements; the master path is text in code type.
    assert.deepEqual(await app.script(`const welcome = document.getElementById('family-accueil');
      return [[...welcome.querySelectorAll('b')].map((b) => b.textContent), welcome.querySelector('p .mono').textContent]`),
    [['folders of programs', 'same program', 'keep', 'fix', 'spread to the whole fleet', 'Twin programs', 'variables'], sandbox.master]);
    await app.script(`[...document.querySelectorAll('#family-accueil button')].find((b) => /example/i.test(b.textContent))?.click()`);
    await app.waitFor(() => app.script('return !!document.querySelector(".mc-summary")'), 'the example fleet');
    await sweep('fleet table');
    // An action and its undo, the columns of a group, every row, a missing program.
    const redrawn = async (work) => {
      await app.script('window.__drawn = document.querySelector(".mc-summary")');
      await work();
      await app.waitFor(() => app.script('const s = document.querySelector(".mc-summary"); return s && s !== window.__drawn'), 'a new drawing');
    };
    const clickText = (selector, label) => app.script(`
      [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.includes(arguments[1])).click()`, selector, label);
    await app.script('window.__tornivexSkipConfirm = true');
    await action(app, 'log.toggle');
    await redrawn(() => clickText('#parc-cartes .pc-card button', 'Fix like the reference'));
    await sweep('fleet after a fix');
    await redrawn(() => clickText('.pc-undo button', 'Undo'));
    await sweep('fleet after its undo');
    await action(app, 'log.toggle');
    await redrawn(() => click(app, '.mass-compare-table th.mc-group'));
    await sweep('fleet group opened');
    await redrawn(() => click(app, '#mass-compare-diff-only'));
    await sweep('fleet every row');
    await redrawn(() => app.script(`const select = document.getElementById('mass-compare-file-select');
      select.value = 'TRONCONNAGE.MPF';
      select.dispatchEvent(new Event('change'));`));
    await sweep('fleet missing program');
    for (const tab of ['gardes', 'verifier', 'traiter']) {
      await click(app, `.parc-tab[data-t="${tab}"]`);
      await sweep(`fleet panel ${tab}`);
    }
    for (const view of ['machine', 'editor', 'table']) {
      await click(app, `#family-btn-view-${view}`);
      await sweep(`fleet view ${view}`);
    }
    // The local AI's helps in the view of one machine.
    await click(app, '#family-btn-view-machine');
    await app.waitFor(() => app.script('return !!document.querySelector(".sv-view .sv-count")'), 'the view of one machine');
    await clickText('.sv-bar button', '🧠 AI analysis');
    await app.waitFor(() => app.script('return /Similarity/.test(document.querySelector(".sv-panel")?.textContent ?? "")'), 'the analysis');
    await sweep('AI analysis');
    await app.script(`document.querySelector('.sv-row[data-model-line="7"]').dispatchEvent(new MouseEvent('dblclick', { bubbles: true }))`);
    await app.waitFor(() => app.script('return /Constant surface speed\\./.test(document.querySelector(".sv-panel")?.textContent ?? "")'), 'the explanation');
    await sweep('AI explanation');
    await click(app, '#family-btn-view-table');
    await click(app, '#family-btn-info');
    await sweep('fleets help');
    await app.script('document.querySelector("#family-list .family-list-add").click()');
    await app.waitFor(() => app.script('return !!document.getElementById("ajout-overlay")'), 'the add wizard');
    await sweep('add wizard');
    assert.deepEqual(await app.script('return [...document.querySelectorAll("#ajout-overlay p b")].map((b) => b.textContent)'),
      ['one folder per machine']);
    const before = await app.script('return document.getElementById("ajout-overlay").textContent');
    await app.script('document.querySelector("#ajout-overlay [data-act=parcourir]").click()');
    await app.waitFor(() => app.script('return document.getElementById("ajout-overlay").textContent !== arguments[0]', before), 'the verdict');
    await sweep('add wizard verdict');
    await app.script('document.querySelector("#ajout-overlay [data-act=annuler]").click()');
    // A part family: its wizard, then its views.
    await app.script('document.querySelectorAll("#family-list .family-list-add")[1].click()');
    await app.waitFor(() => app.script('return !!document.getElementById("ajout-overlay")'), 'the family wizard');
    await sweep('family wizard');
    await app.script('document.querySelector("#ajout-overlay [data-act=parcourir]").click()');
    await app.waitFor(() => app.script('return !document.querySelector("#ajout-overlay [data-act=valider]")?.disabled'), 'the family verdict');
    await sweep('family wizard verdict');
    await app.script('document.querySelector("#ajout-overlay [data-act=valider]").click()');
    await app.waitFor(() => app.script('return [...document.querySelectorAll("#family-list .family-item-name")].some((e) => e.textContent === "Rings")'), 'the family added');
    await sweep('family');
    for (const view of ['table', 'compare', 'editor']) {
      await click(app, `#family-btn-view-${view}`);
      await sweep(`family view ${view}`);
    }
    await click(app, '#family-btn-back');
  });

  test("a refused save or opening gives the core's reason in English, the path as it is", async () => {
    const path1252 = join(folder, 'atelier.nc');
    writeFileSync(path1252, Buffer.from('G0 X1 ; r\xe9glage\n', 'latin1'));
    await app.driver.executeAsyncScript(`const [path, done] = arguments; ${hook}.openFile(path).then(() => done(true), (e) => done(String(e)));`, path1252);
    await app.script('for (const t of document.querySelectorAll(".tornivex-toast")) t.remove()');
    await editor(app, 'view.dispatch({ changes: { from: 0, insert: "\u2603" }, userEvent: "input" }); view.focus()');
    await key(app, 's');
    await app.waitFor(() => app.script('return !!document.querySelector(".tornivex-toast .toast-message")'), 'the notice');
    const texts = await sweep('refused save');
    assert.ok(texts.includes('Could not save: The character “☃” (line 1) cannot be written in Windows-1252, the encoding of this file. '
      + 'Nothing was changed.'), texts.join('|'));
    const path16 = join(folder, 'utf16.nc');
    writeFileSync(path16, Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from('G0 X1\n', 'utf16le')]));
    await app.driver.executeAsyncScript(`const [path, done] = arguments; ${hook}.openFile(path).then(() => done(true), (e) => done(String(e)));`, path16);
    await action(app, 'log.toggle');
    await app.waitFor(() => app.script('return document.body.classList.contains("journal-open")'), 'the log');
    const logged = await sweep('refused opening');
    assert.ok(logged.some((t) => t.endsWith(`Cannot read ${path16}: UTF-16 file, an encoding not supported (save it in UTF-8 or Windows-1252)`)),
      logged.join('|'));
    await action(app, 'log.toggle');
  });

  test('switching the language reloads the page in French and keeps the work in progress', async () => {
    await editor(app, 'view.dispatch({ changes: { from: 0, insert: "N1\\n" }, userEvent: "input" })');
    await app.script('window.__beforeSwitch = true; document.getElementById("btn-langue").click()');
    await app.waitFor(() => app.script('return !window.__beforeSwitch && document.documentElement.lang === "fr" && !!window.__TORNIVEX_TEST_EDITOR__?.appState.editorView'), 'the page in French');
    await app.waitFor(() => editor(app, 'return view.state.doc.toString().startsWith("N1\\n")'), 'the unsaved text back');
    assert.equal(await app.script('return document.querySelector(\'.rtab[data-pane="fichier"]\').textContent'), 'Fichier');
    await app.script('document.getElementById("btn-langue").click()');
    await app.waitFor(() => app.script('return document.documentElement.lang === "en" && document.readyState === "complete"'), 'English again');
    assert.equal(await app.script('return document.querySelector(\'.rtab[data-pane="fichier"]\').textContent'), 'File');
  });

  test('texts swept', (t) => {
    t.diagnostic(`${swept.size} distinct texts in ${visited.length} views: ${visited.join(', ')}`);
    assert.ok(swept.size > 0);
  });
});
