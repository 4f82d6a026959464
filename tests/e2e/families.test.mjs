// Part families in the real window: a family made from a folder, variables
// marked with Ctrl+K in the workspace (named by the local AI when it is
// there) and in the main editor, the family file saved and loaded again, and
// the table of every part's values.

import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { makeSandbox, root, startApp } from './harness.mjs';
import { startFakeOllama } from './fake-ollama.mjs';

const { Key, By } = createRequire(join(root, 'ui', 'package.json'))('selenium-webdriver');

const MODEL = '%_N_REF_A12_MPF\nN10 G0 X100 Z2\nN20 G1 X12 Z-30\nN25 G1 Z-32 F0.2\nN30 G0 X100\nN40 S800 M3\nM30\n';
const PARTS = {
  'REF-A12.MPF': MODEL,
  'REF-A15.MPF': MODEL.replace('X12', 'X15'),
  'REF-A18.MPF': MODEL.replace('X12', 'X18').replace('N30 G0 X100', 'N30 G0 X90'),
  'REF-B20.MPF': MODEL.replace('X12 Z-30', 'X20 Z-45').replace(/\n/g, '\r\n'),
};
// The three values marked: [line, start, end] in the model.
const DIAMETER = [2, 8, 10];
const FEED = [3, 13, 16];
const SPEED = [5, 5, 8];

const text = (app, selector) => app.script(
  'return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent).join("\\n")', selector);
const waitText = (app, selector, expected) =>
  app.waitFor(async () => (await text(app, selector)).includes(expected), `${selector} reading ${expected}`);
const ctrlK = (app) => app.driver.actions().keyDown(Key.CONTROL).sendKeys('k').keyUp(Key.CONTROL).perform();

// The family editor's view, in a page script.
const FAMILY_VIEW = 'const familyView = () => document.querySelector("#family-editor-container .cm-content")?.cmTile.root.view;';

// Selects columns `from`…`to` of `line` (0-based) in the editor `which` ("family" or "main") and focuses it.
function select(app, which, [line, from, to]) {
  return app.script(`${FAMILY_VIEW}
    const view = arguments[0] === 'family' ? familyView() : window.__TORNIVEX_TEST_EDITOR__.appState.editorView;
    const start = view.state.doc.line(arguments[1] + 1).from;
    view.dispatch({ selection: { anchor: start + arguments[2], head: start + arguments[3] } });
    view.focus();`, which, line, from, to);
}

// Answers the name form (workspace) or the popover (main editor) with `name`, or keeps its proposal.
async function answerName(app, field, name) {
  await app.waitFor(() => app.script('return document.activeElement === document.querySelector(arguments[0])', field), 'the name field');
  const input = await app.driver.findElement(By.css(field));
  if (name) {
    await input.clear();
    await input.sendKeys(name);
  }
  await input.sendKeys(Key.ENTER);
}

const badges = (app) => app.script('return [...document.querySelectorAll("#editor-container .tornivex-var-badge")].map((b) => b.textContent)');

describe('part families', () => {
  let sandbox;
  let app;
  let server;
  let folder;
  before(async () => {
    sandbox = makeSandbox();
    folder = join(sandbox.master, 'Bagues');
    mkdirSync(folder);
    for (const [name, content] of Object.entries(PARTS)) writeFileSync(join(folder, name), content);
    server = await startFakeOllama({ models: ['qwen3.5:9b'], generate: () => ({ response: 'diametre' }) });
    const dialogs = { ask: true, open: folder, save: join(sandbox.work, 'bague') };
    app = await startApp(sandbox, {
      env: { TORNIVEX_OLLAMA_ADDR: server.address, TORNIVEX_TEST_DIALOGS: JSON.stringify(dialogs) },
    });
    await app.waitFor(() => app.script('return document.getElementById("ai-badge").classList.contains("ai-ready")'), 'the AI badge');
  });
  after(async () => {
    await app?.quit();
    sandbox?.remove();
    await server?.close();
  });

  test('a family made from a folder shows its model and lists its parts', async () => {
    await app.script('document.getElementById("btn-family").click()');
    await waitText(app, '#family-list', 'Aucune famille pour l\'instant');
    await app.script('document.querySelector("[title=\'Ajouter une famille de pièces\']").click()');
    await app.waitFor(() => app.script('return !!document.querySelector("[data-act=parcourir]")'), 'the add wizard');
    await app.script('document.querySelector("[data-act=parcourir]").click()');
    await app.waitFor(() => app.script('return !!document.querySelector("#ajout-modele option[value=\'REF-A12.MPF\']")'), 'the programs found');
    await app.script('document.getElementById("ajout-modele").value = "REF-A12.MPF"; document.querySelector("[data-act=valider]").click()');
    await waitText(app, '#family-file-list-header', 'Pièces de la famille · 4');
    await waitText(app, '#family-editor-title', 'REF-A12.MPF');
    assert.match(await text(app, '#family-editor-title .mc-chip'), /modèle/);
    assert.match(await text(app, '#family-file-list'), /REF-A18\.MPF.*1 ligne hors variables/s);
  });

  test('three variables marked with Ctrl+K in the workspace, the first named by the local AI', async () => {
    await app.waitFor(() => app.script(`${FAMILY_VIEW} return !!familyView()`), 'the family editor');
    await select(app, 'family', DIAMETER);
    await ctrlK(app);
    await app.waitFor(() => app.script('return document.getElementById("var-form-nom")?.value === "diametre"'), 'the suggested name');
    assert.match(await text(app, '.var-form-titre'), /Nouvelle variable : 12 · ligne 3/);
    await answerName(app, '#var-form-nom');
    await waitText(app, '#family-var-header', 'Variables (1)');

    // A name typed by the user is never replaced by a late suggestion.
    server.generate = () => ({ response: 'ignore_moi' });
    await select(app, 'family', FEED);
    await ctrlK(app);
    await answerName(app, '#var-form-nom', 'avance');
    await waitText(app, '#family-var-header', 'Variables (2)');
    await select(app, 'family', SPEED);
    await ctrlK(app);
    await answerName(app, '#var-form-nom', 'vitesse');
    await waitText(app, '#family-var-header', 'Variables (3)');
    assert.equal(await app.script('return document.querySelectorAll("#family-editor-container .tornivex-var-badge").length'), 3);

    const [stored] = JSON.parse(await app.script('return localStorage.getItem("tornivex_families")'));
    assert.deepEqual(stored.variables.map((v) => [v.name, v.default_value, v.line, v.col_start, v.col_end, v.var_type]), [
      ['diametre', '12', ...DIAMETER, 'Numeric'], ['avance', '0.2', ...FEED, 'Numeric'], ['vitesse', '800', ...SPEED, 'Numeric'],
    ]);
    assert.equal(stored.modelFilePath, join(folder, 'REF-A12.MPF'));
  });

  test('the table shows every part\'s values, a part lacking a variable flagged', async () => {
    await app.script('document.getElementById("family-btn-view-table").click()');
    await app.waitFor(() => app.script('return document.querySelectorAll(".pieces-table tr[data-path]").length === 4'), 'the table');
    const headers = await app.script('return [...document.querySelectorAll(".pieces-table th")].map((th) => th.textContent)');
    assert.deepEqual(headers, ['Pièce', 'diametre', 'avance', 'vitesse', 'État']);
    const rows = await app.script(`return [...document.querySelectorAll(".pieces-table tr[data-path]")].map((tr) =>
      [...tr.cells].map((td) => td.textContent + (td.classList.contains('family-val-diff') ? '*' : '')))`);
    assert.deepEqual(rows, [
      ['REF-A12.MPFmodèle', '12', '0.2', '800', 'modèle'],
      ['REF-A15.MPF', '15*', '0.2', '800', 'valeurs propres'],
      ['REF-A18.MPF', '18*', '0.2', '800', '1 ligne hors variables (ligne 5 (N30))'],
      ['REF-B20.MPF', '—', '0.2', '800', '1 ligne hors variables (ligne 3 (N20))'],
    ]);
    assert.equal(await app.script('return document.querySelector(".pieces-table tr[data-path$=\'REF-B20.MPF\'] td:nth-child(2)").className'), 'family-val-incompat');
    assert.match(await text(app, '.pieces-resume'), /2 pièces avec des lignes hors variables/);
  });

  test('Ctrl+K in the main editor, then the family file saved holds the text its variables point into', async () => {
    await app.script('document.getElementById("family-btn-back").click()');
    const path = join(folder, 'REF-A12.MPF');
    await app.driver.executeAsyncScript('window.__TORNIVEX_TEST_EDITOR__.openFile(arguments[0]).then(() => arguments[1]())', path);
    for (const [place, name] of [[DIAMETER, null], [FEED, 'avance'], [SPEED, 'vitesse']]) {
      await select(app, 'main', place);
      await ctrlK(app);
      await answerName(app, '.var-pop-nom', name);
    }
    assert.deepEqual(await badges(app), ['var_L3', 'avance', 'vitesse']);
    // Edits move the marks; the saved file stores this text with them.
    await app.script(`const view = window.__TORNIVEX_TEST_EDITOR__.appState.editorView;
      view.dispatch({ changes: [{ from: 0, insert: '; bague\\n' }, { from: view.state.doc.line(3).from + 4, insert: 'G90 ' }] });`);
    await app.script('document.querySelector("[data-doctab=model]").click()');
    await waitText(app, '#model-panel-inner', '3 variables');
    assert.match(await text(app, '#model-panel-inner'), /L4:12-14 · Numeric/);
    await app.script('document.querySelector(".model-save").click()');
    await waitText(app, '.tornivex-toast', 'Modèle sauvegardé : bague.tnxfamily');
    const saved = await app.invoke('load_family_cmd', { path: join(sandbox.work, 'bague.tnxfamily') });
    const editorText = await app.script('return window.__TORNIVEX_TEST_EDITOR__.appState.editorView.state.doc.toString()');
    assert.equal(saved.ok.model.source, editorText);
    const lines = editorText.split('\n');
    assert.deepEqual(saved.ok.model.variables.map((v) => lines[v.line].slice(v.col_start, v.col_end)), ['12', '0.2', '800']);
  });

  test('the family file opened from the explorer marks its own text and no other program', async () => {
    await app.script(`localStorage.setItem("tornivex_explorerDir", arguments[0]); window.__beforeReload = true; location.reload();`, sandbox.work);
    await app.waitFor(() => app.script('return !window.__beforeReload && !!window.__TORNIVEX_TEST_EDITOR__'), 'the reloaded page');
    await app.waitFor(() => app.script('return !!document.querySelector(".file-item[data-ext=tnxfamily]")'), 'the family file in the explorer');
    await app.script('document.querySelector(".file-item[data-ext=tnxfamily]").click()');
    await app.waitFor(() => app.script('return window.__TORNIVEX_TEST_EDITOR__.appState.currentModel?.variables.length === 3'), 'the loaded model');
    const source = await app.script('return window.__TORNIVEX_TEST_EDITOR__.appState.currentModel.source');
    await app.driver.executeAsyncScript('window.__TORNIVEX_TEST_EDITOR__.openTab(arguments[0]).then(() => arguments[1]())', source);
    await app.waitFor(async () => (await badges(app)).length === 3, 'the marks on the model');
    await app.driver.executeAsyncScript('window.__TORNIVEX_TEST_EDITOR__.openTab(arguments[0]).then(() => arguments[1]())', MODEL);
    assert.deepEqual(await badges(app), []);
  });

  test('without the local AI server the proposed name stays', async () => {
    await server.close();
    server = null;
    await app.driver.executeAsyncScript('window.__TORNIVEX_TEST_AI__.checkOllamaAvailable().then(() => arguments[0]())');
    await app.script('document.getElementById("btn-family").click()');
    await app.waitFor(() => app.script('return !!document.querySelector("#family-list .family-item[data-id]")'), 'the family list');
    // A press and a release without a move select the entry.
    await app.script(`const item = document.querySelector("#family-list .family-item[data-id]");
      item.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }));
      document.dispatchEvent(new MouseEvent('mouseup', { bubbles: true, button: 0 }));`);
    await app.waitFor(() => app.script(`${FAMILY_VIEW} return !!familyView()`), 'the model');
    await select(app, 'family', [1, 12, 14]);
    await ctrlK(app);
    await app.waitFor(() => app.script('return document.getElementById("var-form-nom")?.value === "z2"'), 'the proposed name');
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal(await app.script('return document.getElementById("var-form-nom").value'), 'z2');
    await app.script('document.getElementById("var-form-annuler").click()');
    assert.equal(await app.script('return document.querySelector(".var-form")'), null);
  });

  test('another model program chosen, once agreed, takes the variables away', async () => {
    await app.script(`const select = document.getElementById("family-model-select");
      select.value = arguments[0];
      select.dispatchEvent(new Event("change"));`, join(folder, 'REF-A15.MPF'));
    await waitText(app, '#family-var-header', 'Variables (0)');
    await waitText(app, '#family-editor-title', 'REF-A15.MPF');
    const [stored] = JSON.parse(await app.script('return localStorage.getItem("tornivex_families")'));
    assert.deepEqual([stored.modelFilePath, stored.variables], [join(folder, 'REF-A15.MPF'), []]);
  });

  test('Ctrl+K in a fleet only says where variables are marked: nothing is scanned', async () => {
    await app.script('document.querySelector(".family-example[data-example=siemens840d]").click()');
    await waitText(app, '.mc-summary', 'écarts avec le modèle');
    // In the program view a program opens in the editor (the differences view compares it).
    await app.script('document.getElementById("family-btn-view-editor").click()');
    await app.script('document.querySelector("#family-file-list .fam-mach[data-machine=M02]").click()');
    await app.script('[...document.querySelectorAll("#family-file-list .family-file-item")].find((e) => e.textContent === "AXE_D12.MPF").click()');
    await waitText(app, '#family-editor-title', 'AXE_D12.MPF');
    const status = await text(app, '#family-status-info');
    assert.equal(await app.script('return document.getElementById("family-var-mark").hidden'), true);
    await select(app, 'family', [6, 12, 15]);
    await ctrlK(app);
    await waitText(app, '.tornivex-toast', 'Les variables se marquent sur le programme modèle d\'une famille de pièces.');
    assert.equal(await app.script('return document.querySelector(".var-form")'), null);
    assert.equal(await text(app, '#family-status-info'), status);
  });
});

describe('a part family whose model has CR LF line ends', () => {
  const model = MODEL.replace(/\n/g, '\r\n');
  let sandbox;
  let app;
  let folder;
  before(async () => {
    sandbox = makeSandbox();
    folder = join(sandbox.master, 'Joints');
    mkdirSync(folder);
    writeFileSync(join(folder, 'A-MODELE.MPF'), model);
    writeFileSync(join(folder, 'B.MPF'), MODEL.replace('N30 G0 X100', 'N30 G0 X90'));
    // Every question is answered no: a question asked on leaving would keep the user in.
    app = await startApp(sandbox, { env: { TORNIVEX_TEST_DIALOGS: JSON.stringify({ ask: false, open: folder }) } });
  });
  after(async () => {
    await app?.quit();
    sandbox?.remove();
  });


  test('"Comparer" shows a part beside the model', async () => {
    await app.click('#btn-family');
    await app.click('[data-accueil=pieces]');
    await app.click('#ajout-overlay [data-act=parcourir]');
    await waitText(app, '#ajout-overlay', '2 programmes trouvés');
    await app.click('#ajout-overlay [data-act=valider]');
    await waitText(app, '#family-editor-title', 'A-MODELE.MPF');
    await waitText(app, '#family-file-list-header', 'Pièces de la famille · 2');
    assert.deepEqual(await app.script('return [...document.querySelectorAll("#family-toolbar [data-view]")].filter((b) => !b.hidden).map((b) => b.textContent)'),
      ['Programme modèle', 'Toutes les pièces · 2', 'Comparer']);
    await app.click('#family-btn-view-compare');
    await (await app.driver.findElement(By.xpath('//div[@id="family-file-list"]//b[text()="B.MPF"]'))).click();
    await waitText(app, '.family-compare .sv-head', 'B.MPF');
    assert.match(await text(app, '.family-compare .sv-head'), /📐 A-MODELE\.MPF \(modèle\)/);
    // Only the line that differs, whatever the line ends.
    assert.match(await text(app, '.family-compare .sv-summary'), /^2 différences sur 9 lignes alignées/);
  });

  test('the untouched model is not modified: Ctrl+K marks a value, leaving asks nothing and writes nothing', async () => {
    await app.click('#family-btn-view-editor');
    const line = await app.driver.findElement(By.xpath('//div[@id="family-editor-container"]//div[contains(@class, "cm-line") and starts-with(., "N20 G1 X12")]'));
    await line.click();
    await app.driver.actions().sendKeys(Key.HOME, ...Array(8).fill(Key.ARROW_RIGHT))
      .keyDown(Key.SHIFT).sendKeys(Key.ARROW_RIGHT, Key.ARROW_RIGHT).keyUp(Key.SHIFT).perform();
    await ctrlK(app);
    await app.waitFor(() => app.script('return !!document.getElementById("var-form-nom")'), 'the variable form');
    assert.match(await text(app, '.var-form-titre'), /Nouvelle variable : 12 · ligne 3/);
    await app.click('#var-form-annuler');
    await app.click('#family-btn-back');
    await app.waitFor(() => app.script('return document.getElementById("workspace-family").classList.contains("hidden")'), 'the workspace left');
    assert.equal(readFileSync(join(folder, 'A-MODELE.MPF'), 'utf8'), model);
  });
});
