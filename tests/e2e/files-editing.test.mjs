// Typing, saving and restoring in the real window: the modified mark, save
// with the conflict question, a failed write, save as, save all, closing a
// modified tab, the session after a restart and after a crash, and the
// editor's shortcuts reached from the page.

import assert from 'node:assert/strict';
import { readFileSync, readdirSync, rmSync, unlinkSync, utimesSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { test } from 'node:test';

import { makeSandbox, root } from './harness.mjs';
import { backupNow, click, refocus, shownTitles, startIn, tabs, visibleToasts, waitForTitles } from './files-support.mjs';

const require = createRequire(join(root, 'ui', 'package.json'));
const { By, Key } = require('selenium-webdriver');

const later = (path, seconds) => {
  const at = Date.now() / 1000 + seconds;
  utimesSync(path, at, at);
};

const openPath = (app, path) => app.script('return window.__tornivexPage.callService("openFileFromPath", arguments[0])', path);

// Types `keys` at the end of the editor's text with the real keyboard.
async function typeAtEnd(app, keys) {
  await app.waitFor(() => app.script('return !!window.__tornivexPage.appState.editorView'), 'the editor');
  await app.script(`
    const view = window.__tornivexPage.appState.editorView;
    view.focus();
    view.dispatch({ selection: { anchor: view.state.doc.length } });`);
  await app.driver.findElement(By.css('.cm-content')).sendKeys(...keys);
}

const ctrl = (key) => Key.chord(Key.CONTROL, key);
const logLines = (app) => app.script('return [...document.querySelectorAll("#activity-log-editor .log-message")].map((e) => e.textContent)');
const editorText = (app) => app.script('return window.__tornivexPage.appState.editorView.state.doc.toString()');

// Makes the next calls of core command `name` fail with `text` (null: stop).
const failCommand = (app, name, text) => app.script(`
  if (!window.__fail) {
    window.__fail = {};
    const original = window.fetch;
    window.fetch = (url, init) => {
      const name = decodeURIComponent(String(url).split('/ipc/')[1] ?? '');
      if (window.__fail[name]) return Promise.resolve(new Response(window.__fail[name], { status: 500 }));
      return original(url, init);
    };
  }
  window.__fail[arguments[0]] = arguments[1];`, name, text);

test('editing and saving with every answer "no": nothing is written that was not asked for', async () => {
  const sandbox = makeSandbox();
  let app;
  try {
    const path = join(sandbox.work, 'p.nc');
    writeFileSync(path, 'N10 G0 X0\r\nN20 G1 Z-1\r\n');
    app = await startIn(sandbox, 'fr', { dialogs: { ask: false } });
    assert.equal(await openPath(app, path), true);
    await typeAtEnd(app, ['N30']);
    await app.waitFor(async () => (await tabs(app))[0].modified, 'modified');
    assert.equal(await app.script('return document.getElementById("status-program").textContent'), '● Non enregistré');
    await app.driver.findElement(By.css('.cm-content')).sendKeys(Key.BACK_SPACE, Key.BACK_SPACE, Key.BACK_SPACE);
    await app.waitFor(async () => !(await tabs(app))[0].modified, 'back to the saved text');

    // Saved: the file keeps its CR LF, the entry comes after the write.
    await typeAtEnd(app, ['N30 M30']);
    await app.driver.findElement(By.css('.cm-content')).sendKeys(ctrl('s'));
    await app.waitFor(async () => !(await tabs(app))[0].modified, 'saved');
    assert.equal(readFileSync(path, 'utf8'), 'N10 G0 X0\r\nN20 G1 Z-1\r\nN30 M30');
    assert.ok((await logLines(app)).includes('Sauvegardé : p.nc'));

    // Another program writes the file: the question is asked, "no" writes nothing.
    writeFileSync(path, 'AUTRE\n');
    later(path, 30);
    await typeAtEnd(app, ['X']);
    await app.driver.findElement(By.css('.cm-content')).sendKeys(ctrl('s'));
    await app.driver.sleep(500);
    assert.equal(readFileSync(path, 'utf8'), 'AUTRE\n');
    let [tab] = await tabs(app);
    assert.equal(tab.modified, true);
    assert.equal(tab.content, 'N10 G0 X0\nN20 G1 Z-1\nN30 M30X');

    // A write refused by the core: the tab stays modified with its text, no "Sauvegardé".
    // The file's state cannot be read either, so no question comes before the write.
    await failCommand(app, 'write_file', 'Disque plein');
    await failCommand(app, 'check_file', 'Indisponible');
    const before = (await logLines(app)).filter((l) => l.startsWith('Sauvegardé')).length;
    await app.driver.findElement(By.css('.cm-content')).sendKeys(ctrl('s'));
    await app.waitFor(async () => (await logLines(app)).includes('Enregistrement impossible : Disque plein'), 'the error');
    assert.equal((await logLines(app)).filter((l) => l.startsWith('Sauvegardé')).length, before);
    [tab] = await tabs(app);
    assert.equal(tab.modified, true);
    assert.equal(tab.content, 'N10 G0 X0\nN20 G1 Z-1\nN30 M30X');
    assert.equal(readFileSync(path, 'utf8'), 'AUTRE\n');
    await failCommand(app, 'write_file', null);
    await failCommand(app, 'check_file', null);

    // Closing a modified tab asks; "no" keeps it.
    await click(app, '#tab-bar .tab .tab-close');
    await app.driver.sleep(300);
    assert.deepEqual(await shownTitles(app), ['p.nc']);

    // Its file deleted: marked missing, and "Fermer" is not offered for a modified tab.
    unlinkSync(path);
    await refocus(app);
    await app.waitFor(() => app.script('return document.getElementById("file-alert-bar").classList.contains("alert-missing")'), 'missing');
    assert.equal(await app.script('return document.getElementById("file-alert-close-missing").hidden'), true);

    // Comment and go to line through the page's shortcuts.
    await app.script(`
      const view = window.__tornivexPage.appState.editorView;
      view.dispatch({ selection: { anchor: 0 } });`);
    await app.driver.findElement(By.css('.cm-content')).sendKeys(ctrl('/'));
    assert.ok((await editorText(app)).startsWith('; N10 G0 X0\n'));
    await app.driver.findElement(By.css('.cm-content')).sendKeys(ctrl('/'));
    assert.ok((await editorText(app)).startsWith('N10 G0 X0\n'));
    await app.driver.findElement(By.css('.cm-content')).sendKeys(ctrl('g'));
    const prompt = await app.driver.switchTo().alert();
    await prompt.sendKeys('2');
    await prompt.accept();
    assert.equal(await app.script(`
      const view = window.__tornivexPage.appState.editorView;
      return view.state.doc.lineAt(view.state.selection.main.head).number;`), 2);
  } finally {
    await app?.quit();
    sandbox.remove();
  }
});

test('with every answer "yes": conflict accepted, save as, save all, close, restart with a conflict', async () => {
  const sandbox = makeSandbox();
  let app;
  try {
    const path = join(sandbox.work, 'p.nc');
    const saveAs = join(sandbox.work, 'nouveau.mpf');
    writeFileSync(path, 'N10 G0 X0\n');
    app = await startIn(sandbox, 'fr', { dialogs: { ask: true, save: saveAs } });
    assert.equal(await openPath(app, path), true);

    // Accepted conflict: written, and the disk's version kept as a previous version.
    writeFileSync(path, 'AUTRE\n');
    later(path, 30);
    await typeAtEnd(app, ['N20']);
    await app.driver.findElement(By.css('.cm-content')).sendKeys(ctrl('s'));
    await app.waitFor(() => readFileSync(path, 'utf8') === 'N10 G0 X0\nN20', 'written');
    const versions = await app.invoke('file_versions', { path });
    assert.equal(versions.ok.length, 1);
    await app.waitFor(async () => !(await tabs(app))[0].modified, 'saved');

    // Save as of a new program.
    await click(app, '#btn-new');
    await click(app, '#modal-btn-create');
    await typeAtEnd(app, ['N1 G0']);
    await app.script('return window.__tornivexPage.callService("saveFile")');
    await waitForTitles(app, ['p.nc', 'nouveau.mpf']);
    assert.equal(readFileSync(saveAs, 'utf8'), 'N1 G0');
    assert.ok((await logLines(app)).includes('Enregistré sous : nouveau.mpf'));

    // Closing a modified tab asks; "yes" closes it.
    await typeAtEnd(app, ['X']);
    await app.waitFor(async () => (await tabs(app))[1].modified, 'modified');
    await app.script('document.querySelectorAll("#tab-bar .tab .tab-close")[1].click()');
    await waitForTitles(app, ['p.nc']);

    // Unsaved work backed up, the file changed on disk meanwhile: a conflict at the restart.
    await typeAtEnd(app, [' M30']);
    await backupNow(app);
    await app.quit();
    writeFileSync(path, 'N10 G0 X9\r\n');
    app = await startIn(sandbox, 'fr', { dialogs: { ask: true } });
    await waitForTitles(app, ['p.nc']);
    await app.waitFor(async () => (await visibleToasts(app)).includes('Travail non enregistré retrouvé : p.nc (onglet marqué ●)'), 'the notice');
    const [tab] = await tabs(app);
    assert.equal(tab.modified, true);
    assert.equal(tab.content, 'N10 G0 X0\nN20 M30');
    assert.equal(await app.script('return window.__tornivexPage.appState.tabs[0].savedContent'), 'N10 G0 X9\n');
    assert.equal(tab.active, true);
  } finally {
    await app?.quit();
    sandbox.remove();
  }
});

test('save all with a cancelled dialog counts the two files written', async () => {
  const sandbox = makeSandbox();
  let app;
  try {
    const paths = ['a.nc', 'b.nc'].map((name) => join(sandbox.work, name));
    for (const path of paths) writeFileSync(path, 'N10\n');
    app = await startIn(sandbox, 'fr', { dialogs: {} });
    for (const path of paths) {
      assert.equal(await openPath(app, path), true);
      await typeAtEnd(app, ['X']);
    }
    await click(app, '#btn-new');
    await click(app, '#modal-btn-create');
    await typeAtEnd(app, ['Y']);
    await app.driver.findElement(By.css('.cm-content')).sendKeys(Key.chord(Key.CONTROL, Key.SHIFT, 's'));
    await app.waitFor(async () => (await logLines(app)).includes('Tout enregistré : 2 fichiers'), 'the count');
    for (const path of paths) assert.equal(readFileSync(path, 'utf8'), 'N10\nX');
    assert.deepEqual((await tabs(app)).map((t) => [t.title, t.modified, t.active]),
      [['a.nc', false, false], ['b.nc', false, false], ['Sans titre.mpf', true, true]]);
  } finally {
    await app?.quit();
    sandbox.remove();
  }
});

// The window's processes, known by the standard-error file they inherit.
function windowProcesses(sandbox) {
  const mark = Buffer.from(`TORNIVEX_E2E_STDERR=${sandbox.stderrFile}\0`);
  return readdirSync('/proc').filter((pid) => /^\d+$/.test(pid)).filter((pid) => {
    try {
      return readFileSync(`/proc/${pid}/environ`).includes(mark)
        && readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('tornivex');
    } catch {
      return false;
    }
  }).map(Number);
}

test('a crash between two backups after typing: the text is found at the next start', async () => {
  const sandbox = makeSandbox();
  let app;
  try {
    app = await startIn(sandbox, 'fr');
    await click(app, '#btn-new');
    await click(app, '#modal-btn-create');
    await typeAtEnd(app, ['N10 G0 X42']);
    // A tick (every 10 s) writes it; then the process dies without closing.
    const folder = join(sandbox.appData, 'backups');
    await app.waitFor(() => {
      const session = JSON.parse(readFileSync(join(folder, 'session.json'), 'utf8'));
      return session.tabs.some(({ id }) => readFileSync(join(folder, `${id}.txt`), 'utf8') === 'N10 G0 X42');
    }, 'the backup', 30000);
    for (const pid of windowProcesses(sandbox)) process.kill(pid, 'SIGKILL');
    app.driverProcess.kill();
    app = null;
    rmSync(sandbox.socket, { force: true });
    app = await startIn(sandbox, 'fr');
    await waitForTitles(app, ['Sans titre.mpf']);
    const [tab] = await tabs(app);
    assert.equal(tab.content, 'N10 G0 X42');
    assert.equal(tab.modified, true);
  } finally {
    await app?.quit();
    sandbox.remove();
  }
});

// A program past the limits of the checks (over 16 MB, CR LF, accents): its
// tab and editor hold its whole text, the refusal of its check is shown, and
// its backup and Ctrl+S write back exactly its text and its bytes.
test('a program too large to check opens whole, says so, and is saved back byte for byte', async () => {
  const sandbox = makeSandbox();
  let app;
  try {
    const path = join(sandbox.work, 'enorme.mpf');
    const lines = Array.from({ length: 540000 }, (_, i) => `N${(i + 1) * 10} G1 X${i % 500}.1 Z-${i % 97}.5 (é€)`);
    const bytes = Buffer.from(`${lines.join('\r\n')}\r\n`, 'utf8');
    assert.ok(bytes.length > 16 * 1024 * 1024);
    writeFileSync(path, bytes);
    const text = `${lines.join('\n')}\n`;
    app = await startIn(sandbox, 'fr');
    assert.equal(await openPath(app, path), true);
    await app.waitFor(async () => (await visibleToasts(app)).some((t) => t.includes('Programme trop grand pour être analysé')),
      'the refusal of the check');
    const shown = await app.script(`
      const { appState } = window.__tornivexPage;
      const [tab] = appState.tabs;
      const doc = appState.editorView.state.doc;
      return { id: tab.id, length: tab.content.length, same: doc.toString() === tab.content, lines: doc.lines,
        head: tab.content.slice(0, 80), tail: tab.content.slice(-80), modified: tab.modified };`);
    assert.deepEqual(shown, { id: shown.id, length: text.length, same: true, lines: lines.length + 1,
      head: text.slice(0, 80), tail: text.slice(-80), modified: false });

    // Backed up by this tick or an earlier one.
    await backupNow(app);
    assert.equal(readFileSync(join(sandbox.appData, 'backups', `${shown.id}.txt`), 'utf8'), text);

    await app.script('window.__tornivexPage.appState.editorView.focus()');
    await app.driver.findElement(By.css('.cm-content')).sendKeys(ctrl('s'));
    await app.waitFor(async () => (await logLines(app)).includes('Sauvegardé : enorme.mpf'), 'the save', 60000);
    assert.ok(readFileSync(path).equals(bytes));
  } finally {
    await app?.quit();
    sandbox.remove();
  }
});
