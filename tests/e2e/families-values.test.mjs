// A value changed across a part family in the real window: the preview, the
// apply written byte for byte (CR LF kept), the undo with the variable put
// back, a part changed on disk since the preview refused, the alignment of a
// part's other lines on the model, and a part compared side by side with it.

import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { makeSandbox, root, startApp } from './harness.mjs';
import { WORKSPACE_EDITOR_VIEW } from './editor-support.mjs';

const { By, Key } = createRequire(join(root, 'ui', 'package.json'))('selenium-webdriver');

const MODEL = '%_N_REF_A12_MPF\nN10 G0 X100 Z2\nN20 G1 X12 Z-30 F0.2\nN30 G0 X100\nM30\n';
const PARTS = {
  'REF-A12.MPF': MODEL,
  'REF-A12B.MPF': MODEL.replace(/\n/g, '\r\n'),
  'REF-A15.MPF': MODEL.replace('X12', 'X15'),
  'REF-A18.MPF': MODEL.replace('X12', 'X18').replace('N30 G0 X100', 'N30 G0 X90'),
};
const VARIABLE = {
  id: 'v-diameter', name: 'var_L3', var_type: 'Numeric', default_value: '12', description: null,
  line: 2, col_start: 8, col_end: 10, end_line: null, min: null, max: null,
};

const text = (app, selector) => app.script(
  'return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent).join("\\n")', selector);
const waitText = (app, selector, expected) =>
  app.waitFor(async () => (await text(app, selector)).includes(expected), `${selector} reading ${expected}`);

describe('value change across a part family', () => {
  let sandbox;
  let app;
  let folder;
  const file = (name) => join(folder, name);
  const bytes = () => Object.fromEntries(Object.keys(PARTS).map((name) => [name, readFileSync(file(name))]));

  // Types `value` into the new value field, as the keyboard does.
  async function type(value) {
    const field = await app.driver.findElement(By.id('family-retro-value'));
    await field.sendKeys(Key.chord(Key.CONTROL, 'a'), Key.BACK_SPACE);
    if (value) await field.sendKeys(value);
  }

  before(async () => {
    sandbox = makeSandbox();
    folder = join(sandbox.master, 'Bagues');
    mkdirSync(folder);
    for (const [name, content] of Object.entries(PARTS)) writeFileSync(file(name), content);
    app = await startApp(sandbox, { env: { TORNIVEX_TEST_DIALOGS: JSON.stringify({ ask: true }) } });
    const entry = {
      id: 'bagues', name: 'Bagues', path: folder, mode: 'flat', modelSource: MODEL, modelFilePath: file('REF-A12.MPF'),
      variables: [VARIABLE], modelSubfolder: null, variablesByFile: {},
    };
    await app.script('localStorage.setItem("tornivex_families", arguments[0]); window.__beforeReload = true; location.reload();', JSON.stringify([entry]));
    await app.waitFor(() => app.script('return !window.__beforeReload && document.readyState === "complete" && !!window.__TORNIVEX__'), 'the page');
    await app.script('window.__tornivexSkipConfirm = true; document.getElementById("btn-family").click()');
    await app.waitFor(() => app.script('return !!document.querySelector("#family-list .family-item[data-id=bagues]")'), 'the family');
    await app.script(`
      const item = document.querySelector('#family-list .family-item[data-id=bagues]');
      item.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, clientY: 0 }));
      item.dispatchEvent(new MouseEvent('mouseup', { bubbles: true, clientY: 0 }));`);
    await waitText(app, '#family-var-list', 'var_L3');
    await app.waitFor(() => app.script('return !!document.querySelector("#family-file-list .family-file-item")'), 'the parts');
    await app.script('document.querySelector("#family-var-list .family-var-item").click()');
    await waitText(app, '#family-retrofit-header', 'Changer var_L3 sur toute la famille');
  });
  after(async () => {
    await app?.quit();
    sandbox?.remove();
  });

  test('the model\'s own value, or blanks, keep the button disabled', async () => {
    for (const value of ['12', '  ']) {
      await type(value);
      await waitText(app, '#family-retro-apercu', 'Tapez la nouvelle valeur : les pièces concernées s\'affichent ici.');
      assert.equal(await app.script('return document.getElementById("family-retro-apply").disabled'), true, value);
    }
  });

  test('the preview lists the parts, the apply writes them and the undo puts everything back', async () => {
    const before = bytes();
    await type('13');
    await waitText(app, '#family-retro-apercu', 'REF-A15.MPF — a sa propre valeur (15), non modifiée');
    const items = await app.script('return [...document.querySelectorAll("#family-retro-apercu li")].map((e) => e.textContent)');
    assert.deepEqual(items, ['REF-A12.MPF 12 → 13', 'REF-A12B.MPF 12 → 13', 'REF-A15.MPF — a sa propre valeur (15), non modifiée',
      'REF-A18.MPF — a sa propre valeur (18), non modifiée']);
    assert.equal(await text(app, '#family-retro-apply'), 'Appliquer à 2 pièces');
    await app.script('document.getElementById("family-retro-apply").click()');
    await waitText(app, '.tornivex-toast', '2 pièces modifiées : var_L3 : 12 → 13');
    assert.equal(readFileSync(file('REF-A12.MPF'), 'utf8'), MODEL.replace('X12', 'X13'));
    assert.equal(readFileSync(file('REF-A12B.MPF'), 'utf8'), PARTS['REF-A12B.MPF'].replace('X12', 'X13'));
    assert.deepEqual(readFileSync(file('REF-A15.MPF')), before['REF-A15.MPF']);
    const stored = () => app.script('return JSON.parse(localStorage.getItem("tornivex_families"))[0].variables[0]');
    assert.deepEqual([(await stored()).default_value, (await stored()).col_end], ['13', 10]);
    await waitText(app, '#family-retrofit-section', 'Dernière action : var_L3 : 12 → 13 (2 fichiers)');
    await app.script('document.getElementById("retro-undo").click()');
    await app.waitFor(async () => (await stored()).default_value === '12', 'the variable put back');
    for (const [name, content] of Object.entries(before)) assert.deepEqual(readFileSync(file(name)), content, name);
  });

  test('a part changed on disk since the preview is refused and nothing is written', async () => {
    await type('14');
    await waitText(app, '#family-retro-apply', 'Appliquer à 2 pièces');
    const changed = MODEL.replace('M30', 'M30 ; changed');
    writeFileSync(file('REF-A12.MPF'), changed);
    const before = bytes();
    await app.script('document.getElementById("family-retro-apply").click()');
    await waitText(app, '.tornivex-toast', 'REF-A12.MPF : modifié depuis l\'aperçu — rien n\'a été écrit');
    for (const [name, content] of Object.entries(before)) assert.deepEqual(readFileSync(file(name)), content, name);
    writeFileSync(file('REF-A12.MPF'), MODEL);
  });

  test('the alignment puts the model\'s line back in a part, keeping its value; the part open in the editor shows it', async () => {
    await app.script('document.getElementById("family-btn-view-editor").click()');
    await app.script('document.querySelector("#family-file-list .family-file-item[data-path$=\'REF-A18.MPF\']").click()');
    const shown = () => app.script(`return ${WORKSPACE_EDITOR_VIEW}.state.doc.toString()`);
    await app.waitFor(async () => (await shown()) === PARTS['REF-A18.MPF'], 'REF-A18.MPF in the editor');
    await app.script('document.getElementById("family-btn-view-table").click()');
    await app.waitFor(() => app.script('return !!document.getElementById("pieces-aligner")'), 'the align button');
    await app.script('document.getElementById("pieces-aligner").click()');
    await waitText(app, '.tornivex-toast', '1 pièce alignée sur le modèle (Annuler dans le panneau de droite)');
    assert.equal(readFileSync(file('REF-A18.MPF'), 'utf8'), MODEL.replace('X12', 'X18'));
    assert.equal(readFileSync(file('REF-A12B.MPF'), 'utf8'), PARTS['REF-A12B.MPF']);
    await app.waitFor(async () => (await shown()) === MODEL.replace('X12', 'X18'), 'the aligned text in the editor');
  });

  test('side by side with the model: a block applied and saved', async () => {
    await app.script('document.getElementById("family-btn-view-compare").click()');
    await app.waitFor(() => app.script('return !!document.querySelector("#family-file-list .family-file-item[data-path$=\'REF-A18.MPF\']")'), 'the parts');
    await app.script('document.querySelector("#family-file-list .family-file-item[data-path$=\'REF-A18.MPF\']").click()');
    // The variable's line differs: a removed and an added row, one block.
    await waitText(app, '.sv-summary', '2 différences sur 7 lignes alignées');
    await app.script('document.querySelector(".family-compare-block-arrow").click()');
    await waitText(app, '.sv-summary', 'modifications non sauvegardées');
    await app.script('document.getElementById("family-compare-header-save").click()');
    await waitText(app, '.tornivex-toast', 'Fichier sauvegardé');
    assert.equal(readFileSync(file('REF-A18.MPF'), 'utf8'), MODEL);
  });
});
