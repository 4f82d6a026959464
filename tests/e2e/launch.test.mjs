// Launches: files named at start, a second launch handing its files over,
// and what survives a restart.

import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { launch, makeSandbox, startApp } from './harness.mjs';

// Runs `body` with fresh folders, removed afterwards.
async function inSandbox(body) {
  const sandbox = makeSandbox();
  try {
    await body(sandbox);
  } finally {
    sandbox.remove();
  }
}

// Runs `body` with the window open, then closes it.
async function withApp(sandbox, options, body) {
  const app = await startApp(sandbox, options);
  try {
    await body(app);
  } finally {
    await app.quit();
  }
}

test('launch files are handed over once', () => inSandbox(async (sandbox) => {
  const absolute = join(sandbox.master, 'absolu.mpf');
  writeFileSync(absolute, 'N10 G0 X0\n');
  writeFileSync(join(sandbox.work, 'relatif.nc'), 'N10 G0 X0\n');
  writeFileSync(join(sandbox.work, '-option.nc'), '');
  mkdirSync(join(sandbox.work, 'dossier'));
  const args = [absolute, 'relatif.nc', '-x', '--flag', '-', '-option.nc', 'absent.nc', 'dossier', 'relatif.nc'];
  await withApp(sandbox, { args }, async (app) => {
    // The page takes them at start and opens each in order; the file named
    // twice is reloaded in its tab.
    await app.waitFor(() => app.script(`
      const { appState } = window.__tornivexPage ?? { appState: { tabs: [] } };
      return JSON.stringify(appState.tabs.map((t) => t.filePath)) === arguments[0];`,
    JSON.stringify([absolute, join(sandbox.work, 'relatif.nc')])), 'the launch files in tabs');
    assert.deepEqual(await app.invoke('fichiers_au_lancement'), { ok: [] });
  });
}));

test('a second launch from another folder hands its file over and ends', () => inSandbox(async (sandbox) => {
  await withApp(sandbox, {}, async (app) => {
    await app.driver.executeAsyncScript(`
      const done = arguments[0];
      window.__recus = [];
      window.__TORNIVEX__.event.listen('ouvrir-fichiers', (e) => window.__recus.push(e.payload)).then(() => done());`);
    const other = join(sandbox.base, 'autre');
    mkdirSync(other);
    writeFileSync(join(other, 'a.mpf'), 'N10 G0 X0\n');

    const second = await launch(sandbox, ['a.mpf', '-x', 'absent.nc'], other);
    assert.equal(second.code, 0, second.output);
    await app.waitFor(() => app.script('return window.__recus.length === 1'), 'ouvrir-fichiers');
    assert.deepEqual(await app.script('return window.__recus'), [[join(other, 'a.mpf')]]);

    // Only options and missing files: no event.
    const empty = await launch(sandbox, ['-x', 'absent.nc'], other);
    assert.equal(empty.code, 0, empty.output);
    // A later launch with a file proves the empty one sent nothing in between.
    assert.equal((await launch(sandbox, ['a.mpf'], other)).code, 0);
    await app.waitFor(() => app.script('return window.__recus.length === 2'), 'second event');
    assert.deepEqual(await app.script('return window.__recus'), [[join(other, 'a.mpf')], [join(other, 'a.mpf')]]);
    // The launch files of the first instance are not touched by a second launch.
    assert.deepEqual(await app.invoke('fichiers_au_lancement'), { ok: [] });
  });
}));

test('local storage and the window state survive a restart', () => inSandbox(async (sandbox) => {
  await withApp(sandbox, {}, async (app) => {
    await app.script('localStorage.setItem("tornivex_theme", "light")');
    await app.driver.manage().window().setRect({ width: 1000, height: 700, x: 10, y: 20 });
  });
  const stateFile = join(sandbox.appData, '.window-state.json');
  assert.ok(existsSync(stateFile), 'window state saved on close');
  const state = JSON.parse(readFileSync(stateFile, 'utf8')).main;
  assert.deepEqual(
    { width: state.width, height: state.height, maximized: state.maximized, visible: state.visible,
      decorated: state.decorated, fullscreen: state.fullscreen },
    { width: 1000, height: 700, maximized: false, visible: true, decorated: true, fullscreen: false });

  await withApp(sandbox, {}, async (app) => {
    assert.equal(await app.script('return localStorage.getItem("tornivex_theme")'), 'light');
    assert.deepEqual(await app.driver.manage().window().getRect(), { x: 10, y: 20, width: 1000, height: 700 });
  });
}));
