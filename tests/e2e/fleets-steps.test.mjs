// The line tools of a fleet in the real window, on the shipped example: the
// step view of one machine (carry lines over, save, play the edits on other
// machines), the side-by-side comparison of a machine's program with the
// reference's, and the local AI helps of the step view with and without a
// language-model server.

import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { makeSandbox, root, startApp } from './harness.mjs';
import { WORKSPACE_EDITOR_VIEW } from './editor-support.mjs';
import { splitLines } from '../../ui/src/diff/lines.js';
import { closedPort, startFakeOllama, windowWithFakeOllama } from './fake-ollama.mjs';

const { By, Key } = createRequire(join(root, 'ui', 'package.json'))('selenium-webdriver');

const text = (app, selector) => app.script(
  'return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent).join("\\n")', selector);

async function waitText(app, selector, expected) {
  await app.waitFor(async () => (await text(app, selector)).includes(expected), expected);
}

// Clicks the first element of `selector` whose text (or title) holds `label`.
async function click(app, selector, label) {
  const found = await app.script(`
    const el = [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.includes(arguments[1]) || e.title === arguments[1]);
    if (!el) return false;
    el.click();
    return true;`, selector, label);
  assert.ok(found, `no ${selector} reading ${label}`);
}

// The step view's marked rows as [model line, machine line].
const markedRows = (app) => app.script(`return [...document.querySelectorAll('.sv-row.sv-diff')]
  .map((r) => [...r.querySelectorAll('.sv-text')].map((t) => t.textContent.trim()))`);

// Opens AXE_D12.MPF of `machine` from the machine list (its programs shown first).
const openProgram = (app, machine) => app.script(`
  const row = document.querySelector('#family-file-list .fam-mach[data-machine=' + arguments[0] + ']');
  if (row.nextElementSibling.hidden) row.click();
  [...row.parentElement.querySelectorAll('.family-file-item')].find((e) => e.textContent === 'AXE_D12.MPF').click();`, machine);

// Opens the workspace on the installed example fleet, its table drawn.
async function openExample(app) {
  await app.script('window.__tornivexSkipConfirm = true; document.getElementById("btn-family").click()');
  await app.waitFor(() => app.script('return !!document.querySelector("[data-accueil=exemple]")'), 'the welcome');
  await app.script('document.querySelector("[data-accueil=exemple]").click()');
  await waitText(app, '.mc-summary', '3 écarts avec le modèle');
}

describe('fleet line tools', () => {
  let sandbox;
  let app;
  let fleet;
  const file = (machine, name = 'AXE_D12.MPF') => join(fleet, machine, name);
  const line7 = (machine) => readFileSync(file(machine), 'utf8').split('\n')[6];

  before(async () => {
    sandbox = makeSandbox();
    app = await startApp(sandbox, { env: { TORNIVEX_TEST_DIALOGS: JSON.stringify({ ask: true }), TORNIVEX_OLLAMA_ADDR: await closedPort() } });
    fleet = join(sandbox.master, 'Exemples', 'Parc axe Ø12');
    await openExample(app);
  });
  after(async () => {
    await app?.quit();
    sandbox?.remove();
  });

  test('machine by machine: carry a line over, save, and play it on a ticked machine', async () => {
    await app.script('document.getElementById("family-btn-view-machine").click()');
    await waitText(app, '.sv-count', '1 différence');
    await waitText(app, '#activity-log-family', 'Comparaison : M02 (1/3)');
    assert.deepEqual(await markedRows(app), [['N40 G96 S180 LIMS=3000 M4 M8', ''], ['', 'N40 G96 S200 LIMS=3000 M4 M8']]);
    // Without a language-model server the AI helps say so.
    await (await app.driver.findElement(By.xpath('//button[contains(@class, "sv-ai") and text()="🧠 Analyse IA"]'))).click();
    await waitText(app, '.sv-panel', 'Ollama non disponible');
    await click(app, '.sv-diff.sv-removed button.sv-arrow', 'Insérer');
    await click(app, '.sv-diff.sv-added button.sv-arrow', 'Supprimer');
    await waitText(app, '.sv-pending', 'Modifications en attente sur M02 — rien n\'est encore écrit');
    assert.deepEqual(await markedRows(app), []);
    assert.equal(line7('M02'), 'N40 G96 S200 LIMS=3000 M4 M8', 'nothing written before the save');
    await click(app, '.sv-pending button', 'Enregistrer M02');
    await waitText(app, '.sv-panel', 'Appliquer aussi aux autres machines ?');
    assert.deepEqual(await app.script('return [...document.querySelectorAll(".sv-offer")].map((e) => e.textContent.trim())'), ['M03', 'M04']);
    await app.script('document.querySelector(".sv-offer input").click()');
    await click(app, '.sv-panel button', 'Enregistrer M02 + machines cochées');
    await waitText(app, '#activity-log-family', 'Enregistré : M02, M03 (2 fichiers, annulable)');
    assert.equal(line7('M02'), 'N40 G96 S180 LIMS=3000 M4 M8');
    assert.equal(line7('M03'), 'N40 G96 S180 LIMS=3000 M4 M8');
    assert.equal(line7('M04'), 'N40 G96 S200 LIMS=3000 M4 M8');
    await waitText(app, '.sv-count', '0 différence');
  });

  test('"▶" moves on, a difference cell opens its machine, "← Vue d\'ensemble" goes back', async () => {
    await click(app, '.sv-bar button', '▶');
    await waitText(app, '#activity-log-family', 'Comparaison : M03 (2/3)');
    await waitText(app, '.sv-count', '1 différence');
    await click(app, '.sv-bar button', '← Vue d\'ensemble');
    await app.waitFor(() => app.script('return !!document.querySelector(".mass-compare-table .mc-open")'), 'the table again');
    await app.script('document.querySelector(".mass-compare-table .mc-open").click()');
    await app.waitFor(() => app.script('return !!document.querySelector(".sv-view .sv-count")'), 'the step view from a cell');
    await click(app, '.sv-bar button', '← Vue d\'ensemble');
    await app.waitFor(() => app.script('return !!document.querySelector(".mass-compare-table")'), 'the table');
  });

  test('side by side: a machine\'s program against the reference\'s, one block applied and saved', async () => {
    await app.script('document.querySelector("#family-file-list .fam-mach[data-machine=M03]").click()');
    await app.script('[...document.querySelectorAll("#family-file-list .family-file-item")].find((e) => e.textContent === "AXE_D12.MPF").click()');
    // Line 31 differs: a removed and an added row, one block.
    await waitText(app, '.sv-summary', '2 différences sur 42 lignes alignées');
    await click(app, '.family-compare-block-arrow', '→ 2 lignes');
    await waitText(app, '.tornivex-toast', '2 lignes appliquées (non sauvegardées)');
    await waitText(app, '.sv-summary', 'modifications non sauvegardées');
    assert.match(await text(app, '.sv-summary'), /^0 différence sur 41 lignes alignées/);
    await app.script('document.getElementById("family-compare-save").click()');
    await app.waitFor(() => readFileSync(file('M03'), 'utf8') === readFileSync(file('M01'), 'utf8'), 'M03 equal to the reference');
    assert.deepEqual(readFileSync(file('M03')), readFileSync(file('M01')));
  });

  test('another program opened over unsaved changes: they are saved first', async () => {
    await app.waitFor(() => app.script('return !!document.querySelector(".mass-compare-table")'), 'the table after the save');
    await openProgram(app, 'M04');
    await waitText(app, '.sv-summary', 'différences sur');
    await app.script('document.querySelector(".family-compare-diff button.sv-arrow").click()');
    await waitText(app, '.sv-summary', 'modifications non sauvegardées');
    const before = readFileSync(file('M04'), 'utf8');
    await openProgram(app, 'M02');
    await app.waitFor(() => readFileSync(file('M04'), 'utf8') !== before, 'M04 saved before M02 is shown');
    // M02 already holds the reference's lines (first test).
    await waitText(app, '.sv-summary', '0 différence sur 41 lignes alignées');
    await app.driver.sleep(1000);
    assert.match(await text(app, '.family-compare .sv-summary'), /^0 différence sur 41 lignes alignées/, 'the comparison stays in place');
  });

  test('a program of the reference machine has no model to compare with', async () => {
    await openProgram(app, 'M01');
    await waitText(app, '.sv-missing', 'Impossible de trouver le fichier modèle correspondant.');
  });
});

describe('"Vérifier une ligne" across the example fleet', () => {
  let sandbox;
  let app;
  let fleet;
  const line7 = (machine) => readFileSync(join(fleet, machine, 'AXE_D12.MPF'), 'utf8').split('\n')[6];
  const toasts = () => text(app, '.tornivex-toast');
  // Selects `value` on line `n` of the open program, or nothing when `value` is null.
  const selectOn = (n, value) => app.script(`
    const view = ${WORKSPACE_EDITOR_VIEW};
    const line = view.state.doc.line(arguments[0]);
    const at = arguments[1] === null ? 0 : line.text.indexOf(arguments[1]);
    view.dispatch({ selection: { anchor: line.from + at, head: line.from + at + (arguments[1] ?? '').length } });`, n, value);
  const check = async () => {
    await app.script('window.__panel = document.querySelector("#family-search-section .fs-summary"); document.getElementById("family-btn-search-family").click()');
    await app.waitFor(() => app.script('const s = document.querySelector("#family-search-section .fs-summary"); return !!s && s !== window.__panel'), 'a check drawn');
  };

  before(async () => {
    sandbox = makeSandbox();
    app = await startApp(sandbox, { env: { TORNIVEX_TEST_DIALOGS: JSON.stringify({ ask: true }), TORNIVEX_OLLAMA_ADDR: await closedPort() } });
    fleet = join(sandbox.master, 'Exemples', 'Parc axe Ø12');
    await openExample(app);
    await app.script('document.getElementById("family-btn-view-editor").click()');
    await app.script('document.querySelector("#family-file-list .fam-mach[data-machine=M01]").click()');
    await app.script('[...document.querySelectorAll("#family-file-list .family-file-item")].find((e) => e.textContent === "AXE_D12.MPF").click()');
    await app.waitFor(() => app.script('return !!document.querySelector("#family-editor-container .cm-content")'), 'M01\'s program');
    await app.script('document.querySelector(".parc-tab[data-t=verifier]").click()');
  });
  after(async () => {
    await app?.quit();
    sandbox?.remove();
  });

  test('the workspace editor colours the program as the main editor does', async () => {
    await app.waitFor(() => app.script('return !!document.querySelector("#family-editor-container .tnx-gcode")'), 'the G words marked');
    const colours = await app.script(`return ['.tnx-gcode', '.tnx-comment', '.tnx-blockNumber']
      .map((s) => getComputedStyle(document.querySelector('#family-editor-container ' + s)).color)`);
    assert.equal(new Set(colours).size, 3, colours.join(' / '));
  });

  test('an empty selection is refused; a value is found on every machine', async () => {
    assert.equal(await app.script('return getComputedStyle(document.getElementById("family-search-section")).display'), 'block');
    await selectOn(7, null);
    await app.script('document.getElementById("family-btn-search-family").click()');
    await app.waitFor(async () => (await toasts()).includes('Sélectionnez une valeur dans le programme modèle'), 'the refusal');
    await selectOn(7, '180');
    await check();
    const panel = await text(app, '#family-search-section');
    for (const part of ['« 180 »', 'ligne 7 · AXE_D12.MPF', '3 autres valeurs']) assert.ok(panel.includes(part), `${part} in ${panel}`);
    assert.deepEqual(await app.script('return [...document.querySelectorAll(".fs-hit")].map((e) => e.textContent)'),
      ['M02 autre valeur : 200', 'M03 autre valeur : 200', 'M04 autre valeur : 200']);
    await waitText(app, '#activity-log-family', 'Vérifier « 180 » (ligne 7) : 0 identique(s), 3 autre(s) valeur(s), 0 ligne(s) différente(s), 0 absent(s)');
  });

  test('the core gives each line of a program as the page cuts it from the whole text', async () => {
    // Each line of every program as read_file_line answers it, next to the
    // whole text read_file answers: the check reads only the one line.
    const contents = ['a\r\nb\rc\nd', 'a\r\nb\r\n', 'a\n\r\nb\r\rc\r', '', '\n',
      Buffer.from('(\xE9)\rG0 X\xB0\r', 'latin1'), '\uFEFFG0 X1\r\nM30', 'N1\nG0 \0X\t"é🔧 \u2028\n'];
    const paths = contents.map((content, k) => {
      const path = join(sandbox.work, `L${k}.MPF`);
      writeFileSync(path, content);
      return path;
    });
    const read = await app.driver.executeAsyncScript(`
      const [paths, done] = arguments;
      const { invoke } = window.__TORNIVEX__.core;
      const answer = (call) => call.then((value) => ({ value }), (error) => ({ error }));
      Promise.all(paths.map(async (path) => {
        const whole = await answer(invoke('read_file', { path }));
        // A text has at most one line more than it has characters.
        const lines = [];
        for (let line = 0; line <= (whole.value?.length ?? 0) + 1; line++) lines.push(await answer(invoke('read_file_line', { path, line })));
        return { whole, lines };
      })).then(done);`, [...paths, join(sandbox.work, 'absent.MPF'), sandbox.work]);
    for (const [k, { whole, lines }] of read.entries()) {
      if (whole.error !== undefined) {
        assert.deepEqual(lines, [{ error: whole.error }, { error: whole.error }], `file ${k}`);
        continue;
      }
      const expected = splitLines(whole.value);
      while (expected.length < lines.length) expected.push(null);
      assert.deepEqual(lines.map((l) => l.value), expected, `file ${k}: ${JSON.stringify(whole.value)}`);
    }
  });

  test('the machines are set to the reference\'s value, then the whole fleet, reference included, changes', async () => {
    await click(app, '#family-search-section button', 'Mettre les 3 machines à 180 (comme le modèle)');
    await app.waitFor(async () => (await toasts()).includes('Mettre 3 machines à 180 : 3 fichiers réécrits (Annuler dans « À traiter »)'), 'the report');
    for (const m of ['M01', 'M02', 'M03', 'M04']) assert.equal(line7(m), 'N40 G96 S180 LIMS=3000 M4 M8', m);
    await check();
    assert.match(await text(app, '#family-search-section'), /3 identiques/);
    const change = async (value) => app.script(`
      const area = document.querySelector('#family-search-section .fs-value');
      area.value = arguments[0];
      document.querySelector('#family-search-section .fs-change').click();`, value);
    await change('');
    await app.waitFor(async () => (await toasts()).includes('Tapez la nouvelle valeur'), 'the empty value refused');
    await change('180');
    await app.waitFor(async () => (await toasts()).includes('C\'est déjà la valeur du modèle'), 'the same value refused');
    assert.equal(await text(app, '#family-search-section .fs-change'), 'Changer sur 4 fichiers');
    await change('190');
    await app.waitFor(async () => (await toasts()).includes('180 → 190 sur le parc : 4 fichiers réécrits'), 'the fleet changed');
    for (const m of ['M01', 'M02', 'M03', 'M04']) assert.equal(line7(m), 'N40 G96 S190 LIMS=3000 M4 M8', m);
    await app.script('document.querySelector(".parc-tab[data-t=traiter]").click()');
    await waitText(app, '.pc-undo', 'Dernière action : 180 → 190 sur le parc (4 fichiers)');
  });

  test('the editor shows the reference\'s program as the change wrote it, and a later save keeps the change', async () => {
    const path = join(fleet, 'M01', 'AXE_D12.MPF');
    const written = readFileSync(path, 'utf8');
    await app.waitFor(() => app.script(`return ${WORKSPACE_EDITOR_VIEW}.state.doc.toString() === arguments[0]`, splitLines(written).join('\n')), 'the text written');
    assert.equal(await app.script('return document.getElementById("family-editor-title").textContent'), 'AXE_D12.MPF');
    await (await app.driver.findElement(By.css('#family-editor-container .cm-content'))).click();
    const ctrl = (key) => app.driver.actions().keyDown(Key.CONTROL).sendKeys(key).keyUp(Key.CONTROL).perform();
    await ctrl('e');
    await ctrl(Key.END);
    await app.driver.actions().sendKeys('; vu').perform();
    await ctrl('s');
    await app.waitFor(() => readFileSync(path, 'utf8').endsWith('; vu'), 'the save');
    assert.equal(line7('M01'), 'N40 G96 S190 LIMS=3000 M4 M8');
  });

  test('a value typed with Enter is applied, and a pasted line break is refused', async () => {
    const lines = readFileSync(join(fleet, 'M02', 'AXE_D12.MPF'), 'utf8').split('\n').length;
    const LINE = '//div[@id="family-editor-container"]//div[contains(@class, "cm-line") and starts-with(., "N40 G96 S190")]';
    const line = () => app.driver.findElement(By.xpath(LINE));
    // From the line's start, `right` steps, then `shifted` keys with Shift held.
    const keys = (right, ...shifted) => app.driver.actions().sendKeys(Key.HOME, ...Array(right).fill(Key.ARROW_RIGHT))
      .keyDown(Key.SHIFT).sendKeys(...shifted).keyUp(Key.SHIFT).perform();
    // The reference's program opened again, "190" selected with the keyboard, then checked.
    await (await app.driver.findElement(By.xpath('//div[@data-machine="M01"]/following-sibling::div/div[contains(@class, "family-file-item") and .="AXE_D12.MPF"]'))).click();
    await app.waitFor(async () => (await app.driver.findElements(By.xpath(LINE))).length === 1, 'the program at 190');
    await (await line()).click();
    await keys(9, Key.ARROW_RIGHT, Key.ARROW_RIGHT, Key.ARROW_RIGHT);
    await app.script('document.querySelector(".parc-tab[data-t=verifier]").click()');
    await check();
    assert.match(await text(app, '#family-search-section'), /« 190 »/);
    // Two lines copied from the program, pasted into the value: refused.
    await (await line()).click();
    await keys(0, Key.ARROW_DOWN);
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys('c').keyUp(Key.CONTROL).perform();
    const field = await app.driver.findElement(By.css('#family-search-section .fs-value'));
    await field.click();
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys('v').keyUp(Key.CONTROL).perform();
    await app.waitFor(async () => (await toasts()).includes('le texte collé contient un saut de ligne'), 'the paste refused');
    assert.equal(await field.getAttribute('value'), '');
    await field.sendKeys('200', Key.ENTER);
    await app.waitFor(async () => (await toasts()).includes('190 → 200 sur le parc : 4 fichiers réécrits'), 'the value applied');
    for (const m of ['M01', 'M02', 'M03', 'M04']) assert.equal(line7(m), 'N40 G96 S200 LIMS=3000 M4 M8', m);
    assert.equal(readFileSync(join(fleet, 'M02', 'AXE_D12.MPF'), 'utf8').split('\n').length, lines);
  });
});

describe('a language-model server started after the window', () => {
  let sandbox;
  let app;
  let server;
  let address;

  before(async () => {
    sandbox = makeSandbox();
    address = await closedPort();
    app = await startApp(sandbox, { env: { TORNIVEX_TEST_DIALOGS: JSON.stringify({ ask: true }), TORNIVEX_OLLAMA_ADDR: address } });
    await app.waitFor(() => app.script('return document.getElementById("ai-badge").classList.contains("ai-offline")'), 'no server at the start');
  });
  after(async () => {
    await app?.quit();
    sandbox?.remove();
    await server?.close();
  });

  const status = () => text(app, '#family-status-info');

  test('is found when the workspace opens: badge, status and the step view\'s helps follow it', async () => {
    await app.click('#btn-family');
    await app.waitFor(async () => (await status()) === '⚡ Mode algorithmique — Sélectionnez ou ajoutez une famille', 'the algorithmic mode');
    await app.click('#family-btn-back');
    const comparison = { compatible: true, similarity: 0.9, summary: 'Une vitesse diffère', movedBlocks: [], semanticMatches: [] };
    server = await startFakeOllama({ models: ['qwen2.5-coder:7b'], port: Number(address.split(':')[1]), generate: () => ({ response: JSON.stringify(comparison) }) });
    await app.click('#btn-family');
    await app.waitFor(async () => (await status()) === '🧠 IA locale active — Sélectionnez ou ajoutez une famille', 'the local AI mode');
    await app.waitFor(() => app.script('return document.getElementById("ai-badge-family").classList.contains("ai-ready")'), 'the badge on');
    await app.script('window.__tornivexSkipConfirm = true');
    await app.click('[data-accueil=exemple]');
    await waitText(app, '.mc-summary', '3 écarts avec le modèle');
    await app.click('#family-btn-view-machine');
    await waitText(app, '.sv-count', '1 différence');
    await (await app.driver.findElement(By.xpath('//button[contains(@class, "sv-ai") and text()="🧠 Analyse IA"]'))).click();
    await waitText(app, '.sv-panel', 'Similarité : 90%');
  });
});

describe('fleet step view with a language-model server', () => {
  const comparison = { compatible: false, similarity: 0.9, summary: 'Une vitesse diffère', movedBlocks: [], semanticMatches: [] };
  const session = windowWithFakeOllama({
    models: ['qwen2.5-coder:7b'],
    generate: ({ prompt }) => ({ response: prompt.includes('Compare ces deux programmes') ? JSON.stringify(comparison) : 'Vitesse de coupe constante.' }),
  });

  test('the AI helps answer through the server', async () => {
    const { app } = session;
    await app.waitFor(() => app.script('return document.title.endsWith("🧠")'), 'the server seen');
    await openExample(app);
    await app.script('document.getElementById("family-btn-view-machine").click()');
    await waitText(app, '.sv-count', '1 différence');
    await click(app, '.sv-bar button', '🧠 Analyse IA');
    await waitText(app, '.sv-panel', 'Similarité : 90%');
    assert.match(await text(app, '.sv-panel'), /Une vitesse diffère/);
    await app.script(`document.querySelector('.sv-row[data-model-line="7"]').dispatchEvent(new MouseEvent('dblclick', { bubbles: true }))`);
    await waitText(app, '.sv-panel', 'Vitesse de coupe constante.');
    assert.ok(session.server.bodies('/api/generate').length >= 2);
  });
});
