// Tabs and files in the real window: new programs, opening from the dialog and
// by path, reloading in place, renaming, the file alert bar and launch files.

import assert from 'node:assert/strict';
import { existsSync, readFileSync, unlinkSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { makeSandbox } from './harness.mjs';
import { click, refocus, shownTitles, startIn, tabs, visibleToasts, waitForTitles } from './files-support.mjs';
import { Key, ctrl, editorKeys, editorText, select } from './find-support.mjs';

const later = (path, seconds) => {
  const at = Date.now() / 1000 + seconds;
  utimesSync(path, at, at);
};

describe('tabs and files', () => {
  let sandbox;
  let app;
  let opened;
  before(async () => {
    sandbox = makeSandbox();
    opened = join(sandbox.work, 'Prog.nc');
    writeFileSync(opened, 'N10 G0 X0\r\nN20 G1 Z-1\r\n');
    writeFileSync(join(sandbox.work, 'prog.nc'), 'N10 (minuscules)\n');
    app = await startIn(sandbox, 'fr', { dialogs: { open: opened, ask: true } });
  });
  after(async () => {
    await app?.quit();
    sandbox?.remove();
  });

  test('new programs are titled Sans titre.mpf, Sans titre 2.mpf…, the gap reused', async () => {
    assert.deepEqual(await shownTitles(app), ['Accueil']);
    assert.equal(await app.script('return !!document.getElementById("welcome-screen")'), true);
    const create = async (name) => {
      await click(app, '#btn-new');
      await app.script('document.getElementById("modal-filename-input").value = arguments[0]', name);
      await click(app, '#modal-btn-create');
    };
    await create('');
    await create('');
    await create('');
    await create('piece');
    await create('piece');
    await waitForTitles(app, ['Sans titre.mpf', 'Sans titre 2.mpf', 'Sans titre 3.mpf', 'piece.mpf', 'piece 2.mpf']);
    await click(app, '#tab-bar .tab:nth-child(2) .tab-close');
    await waitForTitles(app, ['Sans titre.mpf', 'Sans titre 3.mpf', 'piece.mpf', 'piece 2.mpf'], 'closed');
    await create('');
    await waitForTitles(app, ['Sans titre.mpf', 'Sans titre 3.mpf', 'piece.mpf', 'piece 2.mpf', 'Sans titre 2.mpf']);
    for (let i = 0; i < 5; i += 1) await click(app, '#tab-bar .tab .tab-close');
    await waitForTitles(app, ['Accueil'], 'all closed, welcome screen');
    assert.equal(await app.script('return !!document.getElementById("welcome-screen")'), true);
  });

  test('open from the dialog; the same file again reloads in place; names differing in case are two files', async () => {
    await click(app, '#btn-open');
    await waitForTitles(app, ['Prog.nc']);
    let [tab] = await tabs(app);
    assert.equal(tab.content, 'N10 G0 X0\nN20 G1 Z-1\n');
    assert.equal(tab.filePath, opened);
    assert.equal(await app.script('return localStorage.getItem("tornivex_lastDir")'), sandbox.work);
    // The same file again, unchanged on disk (as a second launch opens it):
    // the tab keeps its cursor, and Ctrl+Z still undoes the user's last edit.
    await select(app, 15, 15);
    await editorKeys(app, 'X');
    await app.waitFor(async () => (await editorText(app)) === 'N10 G0 X0\nN20 GX1 Z-1\n', 'typed');
    // A move between two edits keeps them two steps of the history.
    await editorKeys(app, Key.ARROW_LEFT, Key.ARROW_RIGHT, Key.BACK_SPACE);
    await app.waitFor(async () => (await editorText(app)) === 'N10 G0 X0\nN20 G1 Z-1\n', 'erased');
    assert.equal(await app.script('return window.__tornivexPage.callService("openFileFromPath", arguments[0])', opened), true);
    assert.equal(await app.script('return window.__tornivexPage.appState.editorView.state.selection.main.head'), 15);
    await editorKeys(app, ctrl('z'));
    await app.waitFor(async () => (await editorText(app)) === 'N10 G0 X0\nN20 GX1 Z-1\n', 'the erasing undone');
    await editorKeys(app, ctrl('z'));
    await app.waitFor(async () => (await editorText(app)) === 'N10 G0 X0\nN20 G1 Z-1\n', 'the typing undone');
    writeFileSync(opened, 'N10 G0 X5\r\n');
    await click(app, '#btn-open');
    await app.waitFor(async () => (await tabs(app))[0].content === 'N10 G0 X5\n', 'the reload');
    [tab] = await tabs(app);
    assert.equal((await tabs(app)).length, 1);
    assert.equal(tab.modified, false);
    const lower = join(sandbox.work, 'prog.nc');
    assert.equal(await app.script('return window.__tornivexPage.callService("openFileFromPath", arguments[0])', lower), true);
    await waitForTitles(app, ['Prog.nc', 'prog.nc']);
    assert.equal(await app.script('return window.__tornivexPage.callService("openFileFromPath", "/nulle/part.nc")'), false);
    assert.deepEqual(await shownTitles(app), ['Prog.nc', 'prog.nc']);
  });

  test('a file changed on disk, then deleted: alert bar texts and marks', async () => {
    await app.script('document.querySelector("#tab-bar .tab[data-tab]").click()');
    later(opened, 30);
    await refocus(app);
    await app.waitFor(() => app.script('return !document.getElementById("file-alert-bar").hidden'), 'the alert bar');
    assert.equal(await app.script('return document.getElementById("file-alert-message").textContent'),
      'Le fichier "Prog.nc" a été modifié sur le disque.');
    assert.deepEqual(await shownTitles(app), ['↻ Prog.nc', 'prog.nc']);
    unlinkSync(opened);
    await refocus(app);
    await app.waitFor(() => app.script('return document.getElementById("file-alert-bar").classList.contains("alert-missing")'), 'missing');
    assert.deepEqual(await app.script(`
      const $ = (id) => document.getElementById(id);
      return [$('file-alert-message').textContent, $('file-alert-reload').hidden, $('file-alert-close-missing').textContent,
        $('breadcrumb-path').textContent];`), [
      'Le fichier "Prog.nc" n\'existe plus sur le disque. Le contenu est préservé en mémoire.', true, 'Fermer cet onglet',
      `⚠ ${opened} (introuvable)`]);
    await click(app, '#file-alert-close-missing');
    await waitForTitles(app, ['prog.nc'], 'the missing tab closed');
  });

  test('three files changed on disk are reloaded by one "Recharger"', async () => {
    const paths = ['a.nc', 'b.nc', 'c.nc'].map((name) => join(sandbox.work, name));
    for (const path of paths) writeFileSync(path, 'ancien\n');
    for (const path of paths) {
      assert.equal(await app.script('return window.__tornivexPage.callService("openFileFromPath", arguments[0])', path), true);
    }
    for (const path of paths) {
      writeFileSync(path, `nouveau ${path}\n`);
      later(path, 60);
    }
    await refocus(app);
    await app.waitFor(() => app.script('return document.getElementById("file-alert-message").textContent.startsWith("3 fichiers")'), 'alert');
    assert.equal(await app.script('return document.getElementById("file-alert-message").textContent'),
      '3 fichiers ont été modifiés sur le disque (dont "c.nc"). Recharger met à jour tous les onglets concernés.');
    await click(app, '#file-alert-reload');
    await app.waitFor(async () => (await visibleToasts(app)).includes('3 fichiers rechargés'), 'the notice');
    const reloaded = (await tabs(app)).slice(1);
    assert.deepEqual(reloaded.map((t) => [t.content, t.changed, t.modified]),
      paths.map((path) => [`nouveau ${path}\n`, false, false]));
    assert.equal(await app.script('return document.getElementById("file-alert-bar").hidden'), true);
    // The time read at the reload is the reference: no new alert.
    await refocus(app);
    await app.driver.sleep(300);
    assert.equal(await app.script('return document.getElementById("file-alert-bar").hidden'), true);
  });

  test('rename in place: the extension kept, an existing target refused, a copy', async () => {
    const path = join(sandbox.work, 'c.nc');
    const rename = async (typed) => {
      await app.script(`
        const title = [...document.querySelectorAll('#tab-bar .tab-title')].find((e) => e.textContent === arguments[0]);
        title.dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));`, (await tabs(app)).find((t) => t.filePath === path)?.title ?? 'c.nc');
      await app.waitFor(() => app.script('return !!document.querySelector(".tab-rename-input")'), 'the field');
      assert.equal(await app.script('return document.querySelector(".tab-rename-input").value'), 'c');
      await app.script(`
        const field = document.querySelector('.tab-rename-input');
        field.value = arguments[0];
        field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));`, typed);
      await app.waitFor(() => app.script('return !document.getElementById("modal-rename-overlay").hidden'), 'the dialog');
    };
    await rename('a');
    assert.equal(await app.script('return document.getElementById("modal-rename-message").textContent'),
      `Le fichier "c.nc" est enregistré sur le disque à :\n${path}\n\nQue souhaitez-vous faire ?`);
    await click(app, '#modal-rename-confirm');
    await app.waitFor(() => app.script('return document.getElementById("modal-rename-message").textContent.startsWith("Erreur : ")'), 'the error');
    assert.equal(await app.script('return document.getElementById("modal-rename-overlay").hidden'), false);
    await click(app, '#modal-rename-cancel');
    assert.ok((await shownTitles(app)).includes('c.nc'));
    await rename('essai');
    await click(app, '#modal-rename-confirm');
    await app.waitFor(async () => (await shownTitles(app)).includes('essai.nc'), 'renamed');
    assert.equal(existsSync(path), false);
    assert.equal(readFileSync(join(sandbox.work, 'essai.nc'), 'utf8'), `nouveau ${path}\n`);
    const essai = (await tabs(app)).find((t) => t.title === 'essai.nc');
    assert.equal(essai.filePath, join(sandbox.work, 'essai.nc'));
  });

  test('a copy takes the new name beside the old file and waits for a save', async () => {
    const before = (await tabs(app)).find((t) => t.title === 'essai.nc');
    await app.script(`
      const title = [...document.querySelectorAll('#tab-bar .tab-title')].find((e) => e.textContent === 'essai.nc');
      title.dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));`);
    await app.waitFor(() => app.script('return !!document.querySelector(".tab-rename-input")'), 'the field');
    await app.script(`
      const field = document.querySelector('.tab-rename-input');
      field.value = 'copie';
      field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));`);
    await click(app, '#modal-rename-copy');
    const copy = (await tabs(app)).find((t) => t.title === 'copie.nc');
    assert.equal(copy.filePath, join(sandbox.work, 'copie.nc'));
    assert.equal(copy.modified, true);
    assert.equal(copy.content, before.content);
    assert.equal(existsSync(join(sandbox.work, 'essai.nc')), true);
    assert.equal(existsSync(join(sandbox.work, 'copie.nc')), false);
  });

  test('a tab dragged onto the right half of the last tab moves to the end; a 4 px move is a click; the next click acts', async () => {
    const titles = await shownTitles(app);
    const rect = (title) => app.script(`
      const r = [...document.querySelectorAll('#tab-bar .tab')].find((e) => e.textContent.includes(arguments[0])).getBoundingClientRect();
      return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2), w: Math.round(r.width) };`, title);
    const first = await rect(titles[0]);
    const last = await rect(titles.at(-1));
    await app.driver.actions({ async: true })
      .move({ x: first.x, y: first.y, origin: 'viewport' }).press()
      .move({ x: first.x + 4, y: first.y, origin: 'viewport' }).release().perform();
    assert.deepEqual(await shownTitles(app), titles);
    await app.driver.actions({ async: true })
      .move({ x: first.x, y: first.y, origin: 'viewport' }).press()
      .move({ x: first.x + 20, y: first.y, origin: 'viewport' })
      .move({ x: last.x + Math.floor(last.w / 4), y: last.y, origin: 'viewport' })
      .release().perform();
    assert.deepEqual(await shownTitles(app), [...titles.slice(1), titles[0]]);
    // The release fell on another tab, so no click followed the drag: the next click acts.
    const other = await app.driver.findElement({ css: '#tab-bar .tab:not(.active) .tab-title' });
    const title = await app.script('return arguments[0].textContent', other);
    await other.click();
    await app.waitFor(() => app.script('return document.querySelector("#tab-bar .tab.active .tab-title")?.textContent === arguments[0]', title),
      'the clicked tab active');
  });

  test('F1 opens and closes the help, Escape closes it, Ctrl+F1 folds the ribbon', async () => {
    const key = (k) => app.script('document.body.dispatchEvent(new KeyboardEvent("keydown", { key: arguments[0], bubbles: true }))', k);
    const helpShown = () => app.script('return !document.getElementById("modal-info-overlay").hidden');
    await key('F1');
    assert.equal(await helpShown(), true);
    await key('F1');
    assert.equal(await helpShown(), false);
    await key('F1');
    await key('Escape');
    assert.equal(await helpShown(), false);
    // Ctrl+F1 folds the ribbon instead.
    const folded = () => app.script('return document.getElementById("workspace-editor").classList.contains("ruban-replie")');
    const was = await folded();
    await app.script('document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "F1", ctrlKey: true, bubbles: true }))');
    assert.equal(await helpShown(), false);
    assert.equal(await folded(), !was);
  });
});

test('launch files open in tabs in order, then second launches through "ouvrir-fichiers"', async () => {
  const sandbox = makeSandbox();
  let app;
  try {
    const first = join(sandbox.work, 'un.mpf');
    const second = join(sandbox.work, 'deux.nc');
    writeFileSync(first, 'N1\n');
    writeFileSync(second, 'N2\n');
    app = await startIn(sandbox, 'fr', { args: [first, second] });
    await waitForTitles(app, ['un.mpf', 'deux.nc']);
    assert.equal((await tabs(app)).at(-1).active, true);
    assert.deepEqual(await app.invoke('fichiers_au_lancement'), { ok: [] });
    await app.script('window.__TORNIVEX_EMIT__("ouvrir-fichiers", arguments[0])', [first]);
    await app.driver.sleep(300);
    assert.deepEqual(await shownTitles(app), ['un.mpf', 'deux.nc']);
    assert.equal((await tabs(app))[0].active, true);
  } finally {
    await app?.quit();
    sandbox.remove();
  }
});
