// The page's process ending on its own (here killed, as a crash or the
// memory bound ends it): the window says so, loads the page again and
// restores the session, instead of staying blank. The driver's session ends
// with the page's process: the window is then followed through its journal,
// and closed as the desktop asks a program to end.

import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync, readlinkSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { test } from 'node:test';

import { makeSandbox, root } from './harness.mjs';
import { backupNow, startIn, tabs } from './files-support.mjs';

const { By, Key } = createRequire(join(root, 'ui', 'package.json'))('selenium-webdriver');

const NOTICE = "La page s'était arrêtée de façon inattendue : elle a été rechargée et la session restaurée.";

// The window's web page process.
function pageProcess(app) {
  return app.processes().find((pid) => {
    try {
      return readlinkSync(`/proc/${pid}/exe`).endsWith('/WebKitWebProcess');
    } catch {
      return false;
    }
  });
}

// The text of the window's journal files.
function journalText(sandbox) {
  const folder = join(sandbox.appData, 'journal');
  if (!existsSync(folder)) return '';
  return readdirSync(folder).map((name) => readFileSync(join(folder, name), 'utf8')).join('');
}

// Resolves once `condition()` holds; rejects after `timeout` ms.
async function until(condition, what, timeout = 30000) {
  const deadline = Date.now() + timeout;
  while (!condition()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

test('a page whose process ended is loaded again, says so and keeps the tabs', async () => {
  const sandbox = makeSandbox();
  let app;
  try {
    const file = join(sandbox.work, 'piece.nc');
    writeFileSync(file, 'G0 X0\n');
    app = await startIn(sandbox, 'fr', { args: [file] });
    await app.waitFor(() => app.script('return !!window.__tornivexPage.appState.editorView'), 'the editor');
    await app.script(`
      const view = window.__tornivexPage.appState.editorView;
      view.focus();
      view.dispatch({ selection: { anchor: view.state.doc.length } });`);
    await app.driver.findElement(By.css('.cm-content')).sendKeys('G1 Z-5', Key.ENTER);
    await app.waitFor(async () => (await tabs(app))[0]?.modified, 'the tab modified');
    await backupNow(app);

    const ended = pageProcess(app);
    assert.ok(ended, 'the page process');
    process.kill(ended, 'SIGKILL');
    await until(() => journalText(sandbox).includes(`[ERREUR] ${NOTICE}`), 'the page loaded again saying why');
    assert.match(app.stderr, /the page's process ended \(crash\), page loaded again/);
    assert.ok(pageProcess(app) && pageProcess(app) !== ended);

    // The window goes on: closed, then opened again, it has the typed text back.
    process.kill(app.programPid(), 'SIGTERM');
    await app.waitForEnd();
    await app.stopDriver();
    app = await startIn(sandbox, 'fr');
    await app.waitFor(async () => (await tabs(app)).length === 1, 'the tab restored');
    const [tab] = await tabs(app);
    assert.equal(tab.title, 'piece.nc');
    assert.equal(tab.modified, true);
    assert.match(tab.content, /^G0 X0\nG1 Z-5/);
  } finally {
    // A window whose driver session ended with its page is asked to end.
    await app?.quit().catch(async () => {
      const program = app.programPid();
      if (program) process.kill(program, 'SIGTERM');
      await app.waitForEnd();
      await app.stopDriver();
    });
    sandbox.remove();
  }
});
