// The fleets workspace in the real window: the shipped examples, the add
// wizard, the fleet actions with their undo on real files, a program changed
// on disk meanwhile, a corrupt stored list, and the program editor.

import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { createRequire } from 'node:module';

import { expandFleetTree } from '../../ui/src/fleets/entries.js';
import { makeSandbox, root, startApp } from './harness.mjs';
import { WORKSPACE_EDITOR_VIEW } from './editor-support.mjs';

const { By, Key } = createRequire(join(root, 'ui', 'package.json'))('selenium-webdriver');

async function startInFrench(sandbox, dialogs) {
  const app = await startApp(sandbox, { env: { TORNIVEX_TEST_DIALOGS: JSON.stringify(dialogs) } });
  await reload(app, 'localStorage.setItem("tornivex_langue", "fr")');
  return app;
}

const text = (app, selector) => app.script(
  'return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent).join("\\n")', selector);

// Clicks the first element of `selector` whose text holds `label`.
async function clickText(app, selector, label) {
  const found = await app.script(`
    const el = [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.includes(arguments[1]));
    if (!el) return false;
    el.click();
    return true;`, selector, label);
  assert.ok(found, `no ${selector} reading ${label}`);
}

async function waitText(app, selector, expected, what = expected) {
  await app.waitFor(async () => (await text(app, selector)).includes(expected), what);
}

// Waits until the table has been drawn again after an action (its summary node is replaced).
async function afterRedraw(app, work) {
  await app.script('window.__drawn = document.querySelector(".mc-summary")');
  await work();
  await app.waitFor(() => app.script('const s = document.querySelector(".mc-summary"); return s && s !== window.__drawn'), 'a new drawing');
}

// Reloads the page after `setup` (a script run first) and waits for the new page.
async function reload(app, setup = '', ...args) {
  await app.script(`${setup}; window.__beforeReload = true; location.reload();`, ...args);
  await app.waitFor(() => app.script('return !window.__beforeReload && document.readyState === "complete" && !!window.__TORNIVEX__'), 'the reloaded page');
}

async function openWorkspace(app) {
  await app.script('document.getElementById("btn-family").click()');
  await app.waitFor(() => app.script(`return !document.getElementById("workspace-family").classList.contains("hidden")
    && getComputedStyle(document.getElementById("workspace-editor")).display === "none"`), 'the workspace in place of the editor');
}

describe('fleets workspace', () => {
  let sandbox;
  let app;
  let fleet;
  const file = (machine, name = 'AXE_D12.MPF') => join(fleet, machine, name);

  before(async () => {
    sandbox = makeSandbox();
    mkdirSync(join(sandbox.master, 'P1', 'M01'), { recursive: true });
    mkdirSync(join(sandbox.master, 'P1', 'M02'), { recursive: true });
    writeFileSync(join(sandbox.master, 'P1', 'M01', 'A.MPF'), 'G0 X1\nM30\n');
    writeFileSync(join(sandbox.master, 'P1', 'M02', 'A.MPF'), 'G0 X2\nM30\n');
    app = await startInFrench(sandbox, { ask: true, open: join(sandbox.master, 'P1') });
    await app.script('window.__tornivexSkipConfirm = true');
    fleet = join(sandbox.master, 'Exemples', 'Parc axe Ø12');
  });
  after(async () => {
    await app?.quit();
    sandbox?.remove();
  });

  test('the welcome installs the example and the table shows its differences', async () => {
    await openWorkspace(app);
    await waitText(app, '#family-list', 'Aucun parc pour l\'instant');
    await waitText(app, '#family-list', 'Exemple fourni');
    // The words the texts give in bold are bold elements; the master path is text in code type.
    assert.deepEqual(await app.script(`const welcome = document.getElementById('family-accueil');
      return [[...welcome.querySelectorAll('b')].map((b) => b.textContent), welcome.querySelector('p .mono').textContent]`),
    [['dossiers de programmes', 'même programme', 'garder', 'corriger', 'étendre à tout le parc', 'programmes jumeaux', 'variables'],
      sandbox.master]);
    await app.script('document.querySelector("[data-accueil=exemple]").click()');
    await waitText(app, '.mc-summary', '3 écarts avec le modèle');
    const summary = await text(app, '.mc-summary');
    for (const part of ['3 lignes modifiées', '1 commentaire ignoré', '2 colonnes pour 3 machines (identiques regroupées)']) {
      assert.ok(summary.includes(part), `${part} in ${summary}`);
    }
    await waitText(app, '#family-status-info', 'Exemple — Parc axe Ø12 — 4 machines, 3 programmes par machine');
    assert.match(await text(app, '#parc-cartes'), /3 machines sur 4 ont S200 en N40, le modèle M01 a S180\./);
    assert.match(await text(app, '#parc-cartes'), /Seule M03 diffère du modèle ici/);
    // M04 misses a program: it is never hidden in a group with M02.
    await waitText(app, '#family-file-list', 'TRONCONNAGE.MPF introuvable');
  });

  test('a group column opens into one column per machine, and "Écarts seulement" shows every row', async () => {
    const headers = () => app.script('return document.querySelectorAll(".mass-compare-table thead th").length');
    assert.equal(await headers(), 4);
    await afterRedraw(app, () => app.script('document.querySelector(".mass-compare-table th.mc-group").click()'));
    assert.equal(await headers(), 5);
    await afterRedraw(app, () => app.script('document.querySelector(".mass-compare-table th.mc-col[title]").click()'));
    assert.equal(await headers(), 4);
    const rows = () => app.script('return document.querySelectorAll(".mass-compare-table tbody tr:not(.mc-gap)").length');
    const differing = await rows();
    await afterRedraw(app, () => app.script('document.getElementById("mass-compare-diff-only").click()'));
    assert.equal(await app.script('return localStorage.getItem("tornivex_compare_showAll")'), 'true');
    assert.ok(await rows() > differing + 30);
    await afterRedraw(app, () => app.script('document.getElementById("mass-compare-diff-only").click()'));
    assert.equal(await rows(), differing);
  });

  test('the table drawn again for the same program stays where it was scrolled', async () => {
    // The table is drawn in pieces: its publication says it is whole.
    const whole = async (work) => {
      await app.script('window.__whole = false; window.addEventListener("tornivex:resume-parc", () => { window.__whole = true; }, { once: true })');
      await work();
      await app.waitFor(() => app.script('return window.__whole'), 'the table drawn whole');
    };
    await whole(async () => (await app.driver.findElement(By.id('mass-compare-diff-only'))).click());
    const top = () => app.script('return document.querySelector(".mc-scroll").scrollTop');
    // A press in the numbers column, then End, as a user scrolls with the keyboard (to the bottom, where the scroll ends).
    await (await app.driver.findElement(By.css('.mass-compare-table tbody td.mc-n'))).click();
    await app.driver.actions().sendKeys(Key.END).perform();
    const bottom = () => app.script('const s = document.querySelector(".mc-scroll"); return s.scrollTop > 0 && s.scrollTop === s.scrollHeight - s.clientHeight');
    await app.waitFor(bottom, 'the table scrolled to its end');
    const scrolled = await top();
    await whole(async () => (await app.driver.findElement(By.id('family-btn-rescan'))).click());
    assert.equal(await top(), scrolled);
    await afterRedraw(app, async () => (await app.driver.findElement(By.id('mass-compare-diff-only'))).click());
  });

  test('put back, then undo: files byte-exact and CR LF kept', async () => {
    const crlf = readFileSync(file('M02'), 'utf8').replace(/\n/g, '\r\n');
    writeFileSync(file('M02'), crlf);
    await afterRedraw(app, () => app.script('document.getElementById("family-btn-rescan").click()'));
    const before = ['M02', 'M03', 'M04'].map((m) => readFileSync(file(m)));
    await afterRedraw(app, () => clickText(app, '#parc-cartes button', 'Remettre les 3 à S180'));
    for (const m of ['M02', 'M03', 'M04']) {
      assert.equal(readFileSync(file(m), 'utf8').split(/\r?\n/)[6], 'N40 G96 S180 LIMS=3000 M4 M8', m);
    }
    assert.ok(readFileSync(file('M02'), 'utf8').includes('\r\n'));
    assert.ok(!/[^\r]\n/.test(readFileSync(file('M02'), 'utf8')), 'M02 stays pure CR LF');
    assert.match(await text(app, '.pc-undo'), /Dernière action : Remettre 3 machines comme le modèle \(3 fichiers\)/);
    await afterRedraw(app, () => clickText(app, '.pc-undo button', 'Annuler'));
    ['M02', 'M03', 'M04'].forEach((m, i) => assert.deepEqual(readFileSync(file(m)), before[i], m));
  });

  test('fix, spread and keep act on the real files, each undone in one click', async () => {
    const names = ['M01', 'M02', 'M03', 'M04'];
    const before = names.map((m) => readFileSync(file(m)));
    await afterRedraw(app, () => clickText(app, '#parc-cartes .pc-card button', 'Corriger comme le modèle'));
    assert.ok(readFileSync(file('M03'), 'utf8').includes('N250 G1 G42 X7 Z0 F0.1\n'));
    await afterRedraw(app, () => clickText(app, '.pc-undo button', 'Annuler'));
    names.forEach((m, i) => assert.deepEqual(readFileSync(file(m)), before[i], m));

    await afterRedraw(app, () => clickText(app, '#parc-cartes .pc-card button', 'Étendre à tout le parc'));
    for (const m of ['M01', 'M02', 'M04']) assert.ok(readFileSync(file(m), 'utf8').includes('F0.08'), m);
    await afterRedraw(app, () => clickText(app, '.pc-undo button', 'Annuler'));
    names.forEach((m, i) => assert.deepEqual(readFileSync(file(m)), before[i], m));

    await afterRedraw(app, () => clickText(app, '#parc-cartes .pc-card button', 'Garder sur M03'));
    const kept = JSON.parse(await app.script('return localStorage.getItem("tornivex_kept_diffs")'));
    assert.deepEqual(Object.values(kept), [['AXE_D12.MPF|M03|N250 G1 G42 X7 Z0 F0.1|N250 G1 G42 X7 Z0 F0.08']]);
    assert.equal(await text(app, '#parc-n-gardes'), '1');
    names.forEach((m, i) => assert.deepEqual(readFileSync(file(m)), before[i], m));
  });

  test('a program changed on disk since the drawing is refused, not overwritten', async () => {
    const changed = readFileSync(file('M02'), 'utf8').replace('S200', 'S210');
    writeFileSync(file('M02'), changed);
    await clickText(app, '#parc-cartes button', 'Remettre les 3 à S180');
    await app.waitFor(async () => (await text(app, '#activity-log-family')).includes('modifié depuis la lecture'), 'the refusal');
    assert.equal(readFileSync(file('M02'), 'utf8'), changed);
    assert.ok(readFileSync(file('M03'), 'utf8').includes('S200'));
  });

  test('copy a missing program, then undo deletes it', async () => {
    await afterRedraw(app, () => app.script(`
      const select = document.getElementById('mass-compare-file-select');
      select.value = 'TRONCONNAGE.MPF';
      select.dispatchEvent(new Event('change'));`));
    assert.match(await text(app, '.mc-summary'), /1 machine sans ce programme/);
    await afterRedraw(app, () => clickText(app, '#parc-cartes button', 'Copier le programme du modèle dans M04'));
    assert.deepEqual(readFileSync(file('M04', 'TRONCONNAGE.MPF')), readFileSync(file('M01', 'TRONCONNAGE.MPF')));
    await afterRedraw(app, () => clickText(app, '.pc-undo button', 'Annuler'));
    assert.equal(existsSync(file('M04', 'TRONCONNAGE.MPF')), false);
    await afterRedraw(app, () => clickText(app, '#parc-cartes button', 'Ignorer M04'));
    assert.match(await text(app, '.pc-ignored'), /1 machine sans ce programme, ignorée : M04 · ne plus ignorer/);
    await afterRedraw(app, () => clickText(app, '.pc-ignored a', 'ne plus ignorer'));
    assert.match(await text(app, '#parc-cartes'), /M04 n'a pas le programme/);
  });

  test('the compact tree the workspace reads is the full scan without its comparisons', async () => {
    const folder = join(sandbox.master, 'Arbre');
    const files = {
      'M01/A.MPF': 'G0 X1\n', 'M01/sous dossier/B é.MPF': 'G0\n', 'M02/A.MPF': 'G0 X2\n', 'M02/C.nc': 'M30\n',
      'M03/sous dossier/B é.MPF': 'G0\n', 'Archive/A.MPF': 'x', 'O.MPF': 'x',
    };
    for (const [name, content] of Object.entries(files)) {
      mkdirSync(join(folder, name, '..'), { recursive: true });
      writeFileSync(join(folder, name), content);
    }
    const invoke = (name, args) => app.driver.executeAsyncScript(
      'const [name, args, done] = arguments; window.__TORNIVEX__.core.invoke(name, args).then(done, (e) => done({ error: String(e) }));',
      name, args);
    for (const modelSubfolder of ['M01', 'M02', 'M01/']) {
      const full = await invoke('scan_subfolder_family_cmd', { folder, modelSubfolder, variablesByFile: {} });
      for (const v of full.variants) for (const f of v.files) delete f.match_result;
      const tree = await invoke('scan_subfolder_tree_cmd', { folder, modelSubfolder });
      assert.deepEqual(expandFleetTree(tree), full, modelSubfolder);
    }
  });

  test('the wizard adds a fleet and refuses the same folder again', async () => {
    await app.script('document.querySelector("#family-list .family-list-add").click()');
    await app.waitFor(() => app.script('return !!document.getElementById("ajout-overlay")'), 'the wizard');
    await app.script('document.querySelector("#ajout-overlay [data-act=parcourir]").click()');
    await waitText(app, '#ajout-overlay', '2 machines trouvées');
    assert.deepEqual(await app.script('return [...document.querySelectorAll("#ajout-overlay b")].map((b) => b.textContent)'),
      ['un dossier par machine', '1 programme']);
    await app.script('document.querySelector("#ajout-overlay [data-act=valider]").click()');
    await waitText(app, '#family-status-info', 'P1 — 2 machines, 1 programme par machine');
    await app.script('document.querySelector("#family-list .family-list-add").click()');
    await app.waitFor(() => app.script('return !!document.getElementById("ajout-overlay")'), 'the wizard again');
    await app.script('document.querySelector("#ajout-overlay [data-act=parcourir]").click()');
    await waitText(app, '#ajout-overlay', 'Ce dossier est déjà dans la liste');
    assert.equal(await app.script('return document.querySelector("#ajout-overlay [data-act=valider]").disabled'), true);
    await app.script('document.querySelector("#ajout-overlay [data-act=annuler]").click()');
  });

  test('a program opens read-only, then is edited and saved', async () => {
    const path = join(sandbox.master, 'P1', 'M02', 'A.MPF');
    await app.script('document.getElementById("family-btn-view-editor").click()');
    await app.script('document.querySelector("#family-file-list .fam-mach[data-machine=M02]").click()');
    await app.script('[...document.querySelectorAll("#family-file-list .family-file-item")].find((e) => e.textContent === "A.MPF").click()');
    await waitText(app, '#family-editor-title', 'A.MPF');
    assert.equal(await text(app, '#family-edit-toggle'), '🔒 Lecture seule (Ctrl+E)');
    await app.script('document.getElementById("family-edit-toggle").click()');
    await app.script(`
      ${WORKSPACE_EDITOR_VIEW}.dispatch({ changes: { from: 0, insert: 'N5 ' } });`);
    await waitText(app, '#family-editor-title', '● A.MPF');
    await app.script('document.getElementById("family-save-btn").click()');
    await app.waitFor(() => readFileSync(path, 'utf8') === 'N5 G0 X2\nM30\n', 'the saved file');
  });

  test('"×" takes a fleet out of the list and leaves its folder', async () => {
    await app.script(`
      const item = [...document.querySelectorAll('#family-list .family-item')].find((e) => e.textContent.includes('P1'));
      item.querySelector('.family-item-remove').click();`);
    await app.waitFor(async () => !(await text(app, '#family-list .family-item-name')).includes('P1'), 'P1 removed');
    assert.ok(existsSync(join(sandbox.master, 'P1', 'M01', 'A.MPF')));
  });
});

describe('a folder of fleets in the add wizard', () => {
  let sandbox;
  let app;

  before(async () => {
    sandbox = makeSandbox();
    const machines = { P1: ['M01', 'M02', 'M03'], P2: ['A', 'B'] };
    for (const [fleet, names] of Object.entries(machines)) {
      names.forEach((name, k) => {
        mkdirSync(join(sandbox.master, fleet, name), { recursive: true });
        writeFileSync(join(sandbox.master, fleet, name, 'OP10.MPF'), `G0 X${k + 1}\nM30\n`);
      });
    }
    app = await startInFrench(sandbox, { ask: true, open: sandbox.master });
  });
  after(async () => {
    await app?.quit();
    sandbox?.remove();
  });

  const clickLabel = async (selector, label) => {
    for (const element of await app.driver.findElements(By.css(selector))) {
      if ((await element.getText()).includes(label)) return element.click();
    }
    throw new Error(`no ${selector} reading ${label}`);
  };

  test('"Ajouter les 2 parcs" adds both, each scanned against its first machine', async () => {
    await app.click('#btn-family');
    await app.click('[data-accueil=parc]');
    await app.click('#ajout-overlay [data-act=parcourir]');
    await waitText(app, '#ajout-overlay', 'Ce dossier contient des parcs, pas des machines');
    assert.match(await text(app, '#ajout-overlay'), /des dossiers de machines \(M01, M02…\)\./);
    assert.deepEqual(await app.script('return [...document.querySelectorAll("#ajout-overlay .ajout-trouve button")].map((b) => b.textContent)'),
      ['P1 — 3 machines (M01 à M03)', 'P2 — 2 machines (A à B)', 'Ajouter les 2 parcs']);
    await clickLabel('#ajout-overlay button', 'Ajouter les 2 parcs');
    await waitText(app, '#family-status-info', 'P2 — 2 machines, 1 programme par machine');
    const stored = JSON.parse(await app.script('return localStorage.getItem("tornivex_families")'));
    assert.deepEqual(stored.map((e) => [e.name, e.path, e.modelSubfolder]),
      [['P1', join(sandbox.master, 'P1'), 'M01'], ['P2', join(sandbox.master, 'P2'), 'A']]);
    assert.deepEqual(await app.script('return [...document.querySelectorAll("#family-list .family-item[data-id]")].map((e) => e.textContent)'),
      ['🏭P13 machines×', '🏭P22 machines×']);
    await waitText(app, '.mc-summary', '1 écart avec le modèle');
    await (await app.driver.findElement(By.xpath('//div[@id="family-list"]//span[@class="family-item-name" and text()="P1"]'))).click();
    await waitText(app, '.mc-summary', '2 écarts avec le modèle');
  });
});

describe('fleets workspace after a restart', () => {
  let sandbox;
  let app;

  before(async () => {
    sandbox = makeSandbox();
    app = await startInFrench(sandbox, { ask: false });
  });
  after(async () => {
    await app?.quit();
    sandbox?.remove();
  });

  test('a corrupt stored list opens the workspace without a script error', async () => {
    for (const stored of ['null', '{}', '[{"name":"x","path":"/p"}, 3]']) {
      await reload(app, 'localStorage.setItem("tornivex_families", arguments[0])', stored);
      await app.script('window.__errors = []; window.addEventListener("error", (e) => window.__errors.push(e.message))');
      await openWorkspace(app);
      await waitText(app, '#family-list', 'Aucun parc pour l\'instant', stored);
      assert.deepEqual(await app.script('return window.__errors'), [], stored);
    }
  });

  test('the Fanuc example shows its differences and is added once', async () => {
    await app.script('document.querySelector("[data-accueil=exemple-fanuc]").click()');
    await waitText(app, '#parc-cartes', '3 machines sur 4 ont S200 en N50, le modèle M01 a S180.');
    await waitText(app, '.mc-summary', '3 écarts avec le modèle');
    await app.script('document.querySelector("[data-accueil=exemple-fanuc]").click()');
    await app.driver.sleep(500);
    const names = await app.script('return [...document.querySelectorAll("#family-list .family-item[data-id] .family-item-name")].map((e) => e.textContent)');
    assert.deepEqual(names, ['Exemple — Parc axe Ø12 (Fanuc)']);
  });

  test('dragging the third entry onto the first puts it first, across a reload', async () => {
    const entries = ['A', 'B', 'C'].map((name) => ({ id: `id-${name}`, name, path: `/nowhere/${name}`, mode: 'subfolder', modelSubfolder: null }));
    await reload(app, 'localStorage.setItem("tornivex_families", arguments[0])', JSON.stringify(entries));
    await openWorkspace(app);
    await waitText(app, '#family-list', 'C');
    await app.script(`
      const [first, , third] = document.querySelectorAll('#family-list .family-item[data-id]');
      const at = (element) => { const r = element.getBoundingClientRect(); return { clientX: r.left + 10, clientY: r.top + r.height / 2, bubbles: true }; };
      third.dispatchEvent(new MouseEvent('mousedown', at(third)));
      document.dispatchEvent(new MouseEvent('mousemove', at(first)));
      document.dispatchEvent(new MouseEvent('mouseup', at(first)));`);
    await reload(app);
    await openWorkspace(app);
    await waitText(app, '#family-list', 'C');
    assert.deepEqual(await app.script('return [...document.querySelectorAll("#family-list .family-item[data-id] .family-item-name")].map((e) => e.textContent)'),
      ['C', 'A', 'B']);
  });

  test('a save over a file changed on disk asks, and a refusal writes nothing', async () => {
    await app.script('document.querySelector("[data-accueil=exemple]").click()');
    await waitText(app, '.mc-summary', 'écarts avec le modèle');
    const path = join(sandbox.master, 'Exemples', 'Parc axe Ø12', 'M02', 'AXE_D12.MPF');
    await app.script('document.getElementById("family-btn-view-editor").click()');
    await app.script('document.querySelector("#family-file-list .fam-mach[data-machine=M02]").click()');
    await app.script('[...document.querySelectorAll("#family-file-list .family-file-item")].find((e) => e.textContent === "AXE_D12.MPF").click()');
    await waitText(app, '#family-editor-title', 'AXE_D12.MPF');
    await app.script('document.getElementById("family-edit-toggle").click()');
    await app.script(`${WORKSPACE_EDITOR_VIEW}.dispatch({ changes: { from: 0, insert: '; X\\n' } });`);
    writeFileSync(path, 'changed elsewhere\n');
    await app.script('document.getElementById("family-save-btn").click()');
    await app.driver.sleep(500);
    assert.equal(readFileSync(path, 'utf8'), 'changed elsewhere\n');
  });

  test('selecting an entry scanned before shows its own status again', async () => {
    for (const machine of ['M01', 'M02']) {
      mkdirSync(join(sandbox.master, 'P', machine), { recursive: true });
      writeFileSync(join(sandbox.master, 'P', machine, 'A.MPF'), 'G0 X1\nM30\n');
    }
    mkdirSync(join(sandbox.master, 'Bagues'));
    for (const part of ['REF-A12.MPF', 'REF-A15.MPF']) writeFileSync(join(sandbox.master, 'Bagues', part), 'G0 X1\nM30\n');
    const entries = [
      { id: 'parc', name: 'P', path: join(sandbox.master, 'P'), mode: 'subfolder', modelSubfolder: 'M01' },
      { id: 'bagues', name: 'Bagues', path: join(sandbox.master, 'Bagues'), mode: 'flat', variables: [] },
    ];
    await reload(app, 'localStorage.setItem("tornivex_families", arguments[0])', JSON.stringify(entries));
    await openWorkspace(app);
    const statuses = { parc: 'P — 2 machines, 1 programme par machine', bagues: 'Bagues — 2 fichiers' };
    // Each entry is scanned on its first selection, and only shown on the second.
    for (const id of ['parc', 'bagues', 'parc', 'bagues']) {
      await (await app.driver.findElement(By.css(`#family-list .family-item[data-id="${id}"] .family-item-name`))).click();
      await app.waitFor(async () => (await text(app, '#family-status-info')) === statuses[id], statuses[id]);
    }
  });
});

describe('a fleet wider than its view', () => {
  let sandbox;
  let app;
  const MACHINES = 60;
  const name = (m) => `M${String(m).padStart(2, '0')}`;
  const line = (m) => `N${m} G1 X${m}.5`;

  before(async () => {
    sandbox = makeSandbox();
    // Each machine differs from the reference M00 on a line of its own: one column each.
    for (let m = 0; m <= MACHINES; m++) {
      mkdirSync(join(sandbox.master, 'Large', name(m)), { recursive: true });
      const lines = Array.from({ length: 80 }, (_, i) => (m > 0 && i === m ? line(m) : `N${i} G1 X${i}.1 Z-2`));
      writeFileSync(join(sandbox.master, 'Large', name(m), 'OP10.MPF'), `${lines.join('\n')}\n`);
    }
    app = await startInFrench(sandbox, { ask: true, open: join(sandbox.master, 'Large') });
    // The summary node of each table at its publication: the table on screen is
    // drawn whole once it is the one published.
    await app.script('window.addEventListener("tornivex:resume-parc", () => { window.__published = document.querySelector(".mc-summary"); })');
  });
  after(async () => {
    await app?.quit();
    sandbox?.remove();
  });

  // The machine names in the head, whether every row spans as many columns
  // as the head, and the texts of the cells under the head of `machine`.
  const drawn = (machine) => app.script(`
    const span = (cells) => cells.reduce((n, cell) => n + cell.colSpan, 0);
    const head = document.querySelector('.mass-compare-table thead tr');
    const rows = [...document.querySelectorAll('.mass-compare-table tbody tr')];
    const th = [...head.cells].find((cell) => cell.matches('.mc-col') && cell.firstChild.textContent === arguments[0]);
    const at = th ? span([...head.cells].slice(0, th.cellIndex)) : -1;
    const under = (row) => [...row.cells].find((cell, k) => span([...row.cells].slice(0, k)) === at);
    return {
      names: [...head.querySelectorAll('th.mc-col')].map((cell) => cell.firstChild.textContent),
      even: rows.length > 0 && rows.every((row) => span([...row.cells]) === span([...head.cells])),
      texts: th ? rows.map(under).filter((cell) => cell?.matches('.mc-cell')).map((cell) => cell.title).filter(Boolean) : [],
    };`, machine);
  const whole = () => app.waitFor(() => app.script('return !!window.__published && window.__published === document.querySelector(".mc-summary")'),
    'the table drawn whole');

  test('its table draws the machine columns near the view, and the column of each machine as the view reaches it', async () => {
    await app.click('#btn-family');
    await app.click('[data-accueil=parc]');
    await app.click('#ajout-overlay [data-act=parcourir]');
    // The button adds once the folder is read as a fleet (it is there, disabled, before).
    await app.waitFor(() => app.script('return !!document.querySelector("#ajout-overlay [data-act=valider]:not(:disabled)")'), 'the fleet read in the wizard');
    await app.click('#ajout-overlay [data-act=valider]');
    await waitText(app, '.mc-summary', `${MACHINES} écarts avec le modèle`);
    await whole();
    const first = await drawn(name(1));
    assert.ok(first.names.length < MACHINES, `${first.names.length} columns drawn`);
    assert.equal(first.names[0], name(1));
    assert.ok(first.even);
    assert.deepEqual(first.texts, [line(1)]);
    await app.waitFor(() => app.script('return document.querySelectorAll("#family-file-list .fam-mach").length === arguments[0]', MACHINES + 1),
      'every machine in the list');
    // To the last column and the last row: the last machine's column, its difference in it.
    await app.script('const s = document.querySelector(".mc-scroll"); s.scrollLeft = s.scrollWidth; s.scrollTop = s.scrollHeight');
    await app.waitFor(async () => (await drawn(name(MACHINES))).texts.length > 0, 'the last machine\'s difference drawn');
    const last = await drawn(name(MACHINES));
    assert.ok(!last.names.includes(name(1)));
    assert.ok(last.even);
    assert.deepEqual(last.texts, [line(MACHINES)]);
  });
});
