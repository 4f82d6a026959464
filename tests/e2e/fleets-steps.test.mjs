// The line tools of a fleet in the real window, on the shipped example: the
// step view of one machine (carry lines over, save, play the edits on other
// machines), the side-by-side comparison of a machine's program with the
// reference's, and the local AI helps of the step view with and without a
// language-model server.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { makeSandbox, startApp } from './harness.mjs';
import { closedPort, windowWithFakeOllama } from './fake-ollama.mjs';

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
    // Without a language-model server the AI helps are not offered.
    assert.equal(await app.script('return document.querySelectorAll(".sv-ai").length'), 0);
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

  test('a program of the reference machine has no model to compare with', async () => {
    await app.waitFor(() => app.script('return !!document.querySelector(".mass-compare-table")'), 'the table after the save');
    await app.script('document.querySelector("#family-file-list .fam-mach[data-machine=M01]").click()');
    await app.script('[...document.querySelectorAll("#family-file-list .family-file-item")].find((e) => e.textContent === "AXE_D12.MPF").click()');
    await waitText(app, '.sv-missing', 'Impossible de trouver le fichier modèle correspondant.');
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
