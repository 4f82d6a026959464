// The dialect choice in the real window, in English: detected and imposed,
// carried by a save under a name, and both found again after a restart.

import assert from 'node:assert/strict';
import { test } from 'node:test';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { makeSandbox } from './harness.mjs';
import { backupNow, startIn, waitForTitles } from './files-support.mjs';

// The status field, its tooltip, the list's "auto" option and the list's value.
const dialectShown = (app) => app.script(`
  const status = document.getElementById('status-dialect');
  const list = document.getElementById('select-dialect');
  return [status.textContent, status.title, list.querySelector('option[value="auto"]').textContent, list.value];`);

const showing = (app, expected, what) => app.waitFor(async () => JSON.stringify(await dialectShown(app)) === JSON.stringify(expected), what);

const DETECTED = ['Fanuc (A) · detected',
  'Language recognized from the program text. To force one: the Auto / Siemens 840D / Fanuc list, at the top.', 'Auto (Fanuc)', 'auto'];
const IMPOSED = ['Fanuc (A)', 'Language forced for this file (the Auto / Siemens 840D / Fanuc list, at the top).', 'Auto (Fanuc)', 'fanuc'];

test('dialect in English: detected, imposed, carried by a save under a name, found again after a restart', async () => {
  const sandbox = makeSandbox();
  let app;
  try {
    const lathe = join(sandbox.work, 'tour.nc');
    const saved = join(sandbox.work, 'piece.mpf');
    writeFileSync(lathe, 'O1000\nG99 G01 U-2. F0.2\nM30\n');
    app = await startIn(sandbox, 'en', { dialogs: { save: saved } });
    assert.equal(await app.script('return window.__tornivexPage.callService("openFileFromPath", arguments[0])', lathe), true);
    await showing(app, DETECTED, 'Fanuc detected');

    // A new program that reads as Siemens 840D, Fanuc imposed, then saved under a name.
    await app.script('window.__tornivexPage.callService("createTab", "piece.mpf", "G1 X10 F0.2\\nM30\\n")');
    await app.waitFor(async () => (await dialectShown(app))[0] === 'Siemens 840D · detected', 'Siemens detected');
    await app.script(`
      const list = document.getElementById('select-dialect');
      list.value = 'fanuc';
      list.dispatchEvent(new Event('change'));`);
    await showing(app, IMPOSED, 'Fanuc imposed');
    await app.script('return window.__tornivexPage.callService("saveFile")');
    await app.waitFor(() => app.script('return window.__tornivexPage.appState.tabs[1].filePath === arguments[0]', saved), 'saved under a name');
    await app.waitFor(async () => JSON.parse(await app.script('return localStorage.getItem("tornivex_dialecte_par_fichier")') ?? '{}')[saved] === 'fanuc',
      'the choice stored for the new path');
    await showing(app, IMPOSED, 'still imposed');

    // After a restart: the saved program keeps its imposed dialect, the other is detected again.
    await backupNow(app);
    await app.quit();
    app = await startIn(sandbox, 'en', { dialogs: {} });
    await waitForTitles(app, ['tour.nc', 'piece.mpf']);
    await showing(app, IMPOSED, 'imposed after the restart');
    await app.script('window.__tornivexPage.callService("activateTab", window.__tornivexPage.appState.tabs[0].id)');
    await showing(app, DETECTED, 'detected after the restart');
  } finally {
    await app?.quit();
    sandbox.remove();
  }
});
