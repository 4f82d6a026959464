// "Tout" of the find panel across tabs, every question answered yes: the
// count told, only the tabs of the scope changed, nothing changed by an
// invalid pattern, and a new program's "same folder" is itself alone.

import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { makeSandbox, startApp } from './harness.mjs';
import { openTab } from './editor-support.mjs';
import {
  captureDialogs, click, closeAllTabs, ctrl, dialogs, editorKeys, editorText, setField, setScope, tabsState, waitCounter,
} from './find-support.mjs';

// Runs "Tout" with `search` (a pattern when `regexp`) and `replacement` over
// `scope`; resolves to the dialogs' texts once the count is told.
async function replaceAcross(app, { search, replacement, scope, regexp = false }) {
  await app.script('if (document.getElementById("search-panel").hidden) document.getElementById("btn-replace").click()');
  await app.script('const box = document.getElementById("sp-regex"); if (box.checked !== arguments[0]) box.click();', regexp);
  await setField(app, 'sp-find', search);
  await setField(app, 'sp-replace', replacement);
  await setScope(app, scope);
  await captureDialogs(app);
  await click(app, '[data-action="find.replaceAll"]');
  await app.waitFor(async () => (await dialogs(app)).some(([kind]) => kind === 'message'), 'the count');
  return dialogs(app);
}

describe('replacing across tabs', () => {
  let sandbox;
  let app;
  before(async () => {
    sandbox = makeSandbox();
    app = await startApp(sandbox, { language: 'fr', env: { TORNIVEX_TEST_DIALOGS: '{"ask":true}' } });
    await app.waitFor(() => app.script('return !!window.__TORNIVEX_TEST_EDITOR__ && !!window.__tornivexPage'), 'the page');
  });
  beforeEach(() => closeAllTabs(app));
  after(async () => {
    await app?.quit();
    sandbox?.remove();
  });

  test('one match in three tabs: counted, only its tab changed, one undo in the editor', async () => {
    await openTab(app, 'N1 G0\n', null, 'a.mpf');
    await openTab(app, 'N1 G1\n', null, 'b.mpf');
    await openTab(app, 'N1 T1 M6\n', null, 'c.mpf');
    const said = await replaceAcross(app, { search: 'T1', replacement: 'T2', scope: 'all-tabs' });
    assert.deepEqual(said, [
      ['ask', 'Remplacer "T1" par "T2" dans TOUS les onglets ouverts ?'],
      ['message', '1 remplacement effectué dans 3 onglets.'],
    ]);
    assert.equal(await editorText(app), 'N1 T2 M6\n');
    const tabs = await tabsState(app);
    assert.deepEqual(tabs.map((t) => [t.title, t.modified]), [['a.mpf', false], ['b.mpf', false], ['c.mpf', true]]);
    await waitCounter(app, '0/0');
    await editorKeys(app, ctrl('z'));
    assert.equal(await editorText(app), 'N1 T1 M6\n');
  });

  test('an invalid pattern changes no tab', async () => {
    await openTab(app, 'A[1\n', null, 'a.mpf');
    await openTab(app, 'B[2\n', null, 'b.mpf');
    await openTab(app, 'C[3\n', null, 'c.mpf');
    const before = await tabsState(app);
    const said = await replaceAcross(app, { search: '[', replacement: 'x', scope: 'all-tabs', regexp: true });
    assert.deepEqual(said.at(-1), ['message', '0 remplacement effectué dans 3 onglets.']);
    assert.deepEqual(await tabsState(app), before);
    assert.equal(await editorText(app), 'C[3\n');
    await waitCounter(app, '0/0');
  });

  test('the same folder: exact paths; a new program is alone in its folder', async () => {
    const folder = join(sandbox.work, 'pieces');
    const other = join(sandbox.work, 'Pieces');
    mkdirSync(folder);
    mkdirSync(other);
    const files = [join(folder, 'a.nc'), join(folder, 'b.nc'), join(other, 'c.nc')];
    for (const path of files) writeFileSync(path, 'T1\n');
    for (const path of files) await openTab(app, 'T1\n', path, path.split('/').pop());
    const said = await replaceAcross(app, { search: 'T1', replacement: 'T5', scope: 'same-folder' });
    assert.deepEqual(said.at(-1), ['message', '1 remplacement effectué dans 1 onglet.']);
    assert.deepEqual((await tabsState(app)).map((t) => t.content), ['T1\n', 'T1\n', 'T5\n']);

    await app.script('window.__tornivexPage.callService("activateTab", window.__tornivexPage.appState.tabs[0].id)');
    await app.waitFor(async () => (await app.script('return document.querySelector(".tab.active")?.textContent ?? ""')).includes('a.nc'), 'a.nc shown');
    const inFolder = await replaceAcross(app, { search: 'T1', replacement: 'T5', scope: 'same-folder' });
    assert.deepEqual(inFolder.at(-1), ['message', '2 remplacements effectués dans 2 onglets.']);
    assert.deepEqual((await tabsState(app)).map((t) => [t.title, t.content, t.modified]),
      [['a.nc', 'T5\n', true], ['b.nc', 'T5\n', true], ['c.nc', 'T5\n', true]]);

    await openTab(app, 'T1 nouveau\n', null, 'nouveau.mpf');
    const alone = await replaceAcross(app, { search: 'T1', replacement: 'T7', scope: 'same-folder' });
    assert.deepEqual(alone, [
      ['ask', 'Remplacer "T1" par "T7" dans les onglets du même dossier ?'],
      ['message', '1 remplacement effectué dans 1 onglet.'],
    ]);
    assert.deepEqual((await tabsState(app)).map((t) => t.content), ['T5\n', 'T5\n', 'T5\n', 'T7 nouveau\n']);
    assert.equal(await editorText(app), 'T7 nouveau\n');
  });
});
