// The undo layer of multi-file writes over the real core: one action that
// creates a file and changes two others is undone byte for byte, the
// created file deleted. No page action makes such a write yet (the fleets
// write existing files and copy separately), so the test drives the layer
// through its test hook, loaded with the fleets workspace.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { makeSandbox } from './harness.mjs';
import { startIn } from './files-support.mjs';

let sandbox;
let app;
before(async () => {
  sandbox = makeSandbox();
  app = await startIn(sandbox, 'fr', { dialogs: { ask: false } });
  await app.script('document.getElementById("btn-family").click()');
  await app.waitFor(() => app.script('return !!window.__TORNIVEX_TEST_UNDO__'), 'the undo layer');
});
after(async () => {
  await app?.quit();
  sandbox?.remove();
});

test('a write that created one file and changed two is undone byte for byte', async () => {
  const path = (machine) => join(sandbox.work, 'parc', machine, 'P.MPF');
  for (const machine of ['M1', 'M2', 'M3']) mkdirSync(join(sandbox.work, 'parc', machine), { recursive: true });
  writeFileSync(path('M1'), 'N10 G0 X0\r\nN20 M30\r\n');
  writeFileSync(path('M2'), 'N10 G0 X1\nN20 M30\n');
  const before_ = ['M1', 'M2'].map((m) => readFileSync(path(m)));
  const result = await app.driver.executeAsyncScript(`const [writes, done] = arguments;
    window.__TORNIVEX_TEST_UNDO__.ecrireAnnulable('Famille', writes).then(done, (e) => done(String(e)));`,
  [{ path: path('M1'), content: 'N10 G0 X5\nN20 M30\n' }, { path: path('M3'), content: 'N10 G0 X5\n' },
    { path: path('M2'), content: 'N10 G0 X5\nN20 M30\n' }]);
  assert.deepEqual(result, { ok: 3 });
  assert.equal(readFileSync(path('M1'), 'utf8'), 'N10 G0 X5\r\nN20 M30\r\n');
  assert.equal(readFileSync(path('M3'), 'utf8'), 'N10 G0 X5\n');
  const summary = await app.driver.executeAsyncScript(`const done = arguments[0];
    window.__TORNIVEX_TEST_UNDO__.annulerDerniereAction().then(done, (e) => done(String(e)));`);
  assert.equal(summary, 'Annulé « Famille » : 3 fichiers remis');
  ['M1', 'M2'].forEach((m, i) => assert.deepEqual(readFileSync(path(m)), before_[i], m));
  assert.equal(existsSync(path('M3')), false);
});
