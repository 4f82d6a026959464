// Previous versions in the real window: the dialog lists the file's
// snapshots newest first, puts one back into the file and its tab (no false
// "changed on disk" afterwards, no conflict question on the next save, an
// entry in the activity log), and says so when the tab has no file.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { createRequire } from 'node:module';

import { makeSandbox, root, startApp } from './harness.mjs';
import { noteQuestions, questions } from './files-support.mjs';

const { By, Key } = createRequire(`${root}/ui/package.json`)('selenium-webdriver');

const hook = 'window.__TORNIVEX_TEST_EDITOR__';
const action = (app, name) => app.script(`return Promise.resolve(${hook}.runAction(arguments[0])).then(() => true)`, name);
const typeAtStart = (app, text) => app.script(`
  const view = ${hook}.appState.editorView;
  view.dispatch({ changes: { from: 0, insert: arguments[0] }, userEvent: 'input' });`, text);
const activeTab = (app) => app.script(`const { appState } = ${hook}; const t = appState.tabs.find((t) => t.id === appState.activeTabId);
  return { modified: t.modified, changed: t.fileChangedOnDisk, text: appState.editorView.state.doc.toString() };`);
const toasts = (app) => app.script('return [...document.querySelectorAll(".tornivex-toast .toast-message")].map((e) => e.textContent)');
const logLines = (app) => app.script('return [...document.querySelectorAll("#activity-log-editor .log-message")].map((e) => e.textContent)');
const rows = (app) => app.script('return [...document.querySelectorAll("#versions-overlay .versions-taille")].map((e) => e.textContent)');

describe('previous versions', () => {
  let sandbox;
  let app;
  let path;
  before(async () => {
    sandbox = makeSandbox();
    path = join(sandbox.work, 'p.mpf');
    writeFileSync(path, 'G0 X0\n');
    app = await startApp(sandbox, { language: 'fr', env: { TORNIVEX_TEST_DIALOGS: '{"ask":true}' } });
    await app.waitFor(() => app.script(`return document.readyState === "complete" && !!${hook}`), 'the page');
  });
  after(async () => {
    await app?.quit();
    sandbox?.remove();
  });

  test('a tab without a file has no versions', async () => {
    await app.driver.executeAsyncScript(`const done = arguments[0]; ${hook}.openTab('G0', null, 'neuf.mpf').then(() => done(true));`);
    await action(app, 'versions.open');
    await app.waitFor(async () => (await toasts(app)).includes("Ce programme n'est pas encore enregistré : pas de versions précédentes."), 'the info toast');
    assert.equal(await app.script('return !!document.getElementById("versions-overlay")'), false);
  });

  test('two saves give two versions; putting the first back restores file and tab', async () => {
    await app.driver.executeAsyncScript(`const [path, done] = arguments; ${hook}.openFile(path).then(() => done(true), (e) => done(String(e)));`, path);
    for (const key of ['1', '2']) {
      await typeAtStart(app, key);
      await action(app, 'file.save');
      await app.waitFor(async () => !(await activeTab(app)).modified, 'saved');
    }
    assert.equal(readFileSync(path, 'utf8'), '21G0 X0\n');
    await app.script(`${hook}.appState.editorView.focus()`);
    await app.driver.actions().keyDown(Key.CONTROL).keyDown(Key.SHIFT).sendKeys('H').keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform();
    await app.waitFor(async () => (await rows(app)).length === 2, 'the versions dialog');
    assert.deepEqual(await rows(app), ['7 o', '6 o']);
    assert.equal(await app.script('return document.querySelector("#versions-overlay h2").textContent'), 'Versions précédentes — p.mpf');
    assert.match(await app.script('return document.querySelector("#versions-overlay .versions-date").textContent'), /^\d\d\/\d\d\/\d{4} à \d\d:\d\d:\d\d$/);
    assert.equal(await app.script('return document.activeElement.textContent'), 'Remettre');
    // The box is a named dialog with its help, its list and its close button.
    assert.deepEqual(await app.script(`const box = document.querySelector('#versions-overlay.versions-overlay > #versions-box');
      return [box.getAttribute('role'), box.getAttribute('aria-label'), box.querySelectorAll('.versions-liste > li').length,
        box.querySelector('.versions-aide').textContent, document.getElementById('versions-fermer').textContent];`),
    ['dialog', 'Versions précédentes', 2, "Tornivex garde l'ancienne version à chaque enregistrement qui modifie le fichier "
      + "(les 5 dernières), dans son propre dossier : rien n'est ajouté à côté de vos programmes.", 'Fermer']);
    const date = await app.script('return document.querySelectorAll("#versions-overlay .versions-date")[1].textContent');
    await app.driver.findElement(By.css('#versions-overlay .versions-liste > li:nth-child(2) button[data-version]')).click();
    await app.waitFor(() => app.script('return !document.getElementById("versions-overlay")'), 'the dialog closed');
    await app.waitFor(async () => (await logLines(app)).includes(`Version remise : p.mpf (${date})`), 'the log entry');
    assert.equal(readFileSync(path, 'utf8'), 'G0 X0\n');
    assert.deepEqual(await activeTab(app), { modified: false, changed: false, text: 'G0 X0\n' });
    assert.ok((await toasts(app)).some((t) => /^Version du .* remise$/.test(t)));
    await app.script(`return ${hook}.appState && window.dispatchEvent(new Event('focus'))`);
    await action(app, 'versions.open');
    await app.waitFor(async () => (await rows(app)).length === 3, 'three versions');
    assert.equal((await activeTab(app)).changed, false);
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    await app.waitFor(() => app.script('return !document.getElementById("versions-overlay")'), 'Escape closes');
    await action(app, 'versions.open');
    await app.driver.findElement(By.id('versions-fermer')).click();
    await app.waitFor(() => app.script('return !document.getElementById("versions-overlay")'), '"Fermer" closes');

    // Saving again after the restore asks no conflict question: the tab holds the file's time.
    await noteQuestions(app);
    await typeAtStart(app, '3');
    await action(app, 'file.save');
    await app.waitFor(async () => !(await activeTab(app)).modified, 'saved again');
    assert.equal(readFileSync(path, 'utf8'), '3G0 X0\n');
    assert.deepEqual(await questions(app), []);
  });
});
