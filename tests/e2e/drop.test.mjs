// Files dragged from another program onto the window reach the page with
// their full paths, and the page says what it opened and what it could not.

import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { makeSandbox, root, startApp } from './harness.mjs';

const pointer = (...args) => execFileSync('xdotool', args.map(String));
const pause = () => new Promise((r) => setTimeout(r, 20));  // lets the drag protocol keep up

let sandbox;
let app;
before(async () => {
  sandbox = makeSandbox();
  app = await startApp(sandbox, { language: 'fr' });
  await app.driver.executeAsyncScript(`
    const done = arguments[0];
    window.__glisses = [];
    window.__TORNIVEX__.event.listen('tornivex://drag-drop', (e) => window.__glisses.push(e.payload)).then(() => done());`);
});
after(async () => {
  await app?.quit();
  sandbox?.remove();
});

// Drags `files` from a source window at the top-left corner along `path`
// (points on the screen) and releases the button at its end.
async function drag(files, path) {
  const source = spawn(join(root, 'tests', 'e2e', 'drag_source.py'), files, {
    env: sandbox.env,
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const ended = new Promise((res) => source.once('exit', res));
  try {
    await Promise.race([
      new Promise((res) => source.stdout.once('data', res)),
      ended.then(() => { throw new Error('the drag source ended'); }),
    ]);
    pointer('mousemove', 100, 100);
    pointer('mousedown', 1);
    for (const [x, y] of path) {
      pointer('mousemove', x, y);
      await pause();
    }
    pointer('mouseup', 1);
    // The source hands the data over on the drop and ends with the drag.
    await Promise.race([ended, new Promise((res) => setTimeout(res, 10000).unref())]);
  } finally {
    source.kill();
  }
}

const line = (from, to, steps) =>
  Array.from({ length: steps }, (_, i) => [
    Math.round(from[0] + ((to[0] - from[0]) * (i + 1)) / steps),
    Math.round(from[1] + ((to[1] - from[1]) * (i + 1)) / steps),
  ]);

test('dropped files reach the page as drag-drop events with full paths and open in tabs', async () => {
  const files = [join(sandbox.work, 'pièce 1.mpf'), join(sandbox.work, 'b.NC')];
  for (const f of files) writeFileSync(f, 'N10 G0 X0\n');
  await drag(files, line([100, 100], [900, 500], 20));
  await app.waitFor(() => app.script('return window.__glisses.some((e) => e.type === "drop")'), 'the drop');
  const events = await app.script('return window.__glisses.splice(0)');
  const types = events.map((e) => e.type);
  assert.equal(types[0], 'enter');
  assert.equal(types.at(-1), 'drop');
  assert.ok(types.slice(1, -1).every((t) => t === 'over'), types.join());
  assert.ok(!types.includes('leave'));
  for (const e of events) assert.deepEqual(e.paths, files);
  // The window sits at (320, 140) on the 1920 x 1080 screen.
  assert.deepEqual(events.at(-1).position, { x: 900 - 320, y: 500 - 140 });
  // The page opens each dropped file in a tab of its own, with the file's text.
  await app.waitFor(() => app.script('return document.querySelectorAll("#tab-bar .tab[data-tab^=tab-]").length === 2'), 'two tabs');
  assert.deepEqual(await app.script(`
    return [...document.querySelectorAll('#tab-bar .tab-title')].map((e) => e.textContent);`), ['pièce 1.mpf', 'b.NC']);
  assert.deepEqual(await app.script(`
    return window.__tornivexPage.appState.tabs.map((t) => [t.filePath, t.content, t.modified]);`),
  files.map((f) => [f, 'N10 G0 X0\n', false]));
});

test('files dragged over the window and taken away again give a leave', async () => {
  const file = join(sandbox.work, 'c.spf');
  writeFileSync(file, 'N10 G0 X0\n');
  await drag([file], [...line([100, 100], [900, 500], 15), ...line([900, 500], [100, 100], 15)]);
  await app.waitFor(() => app.script('return window.__glisses.some((e) => e.type === "leave")'), 'the leave');
  const types = (await app.script('return window.__glisses.splice(0)')).map((e) => e.type);
  assert.equal(types[0], 'enter');
  assert.equal(types.at(-1), 'leave');
  assert.ok(!types.includes('drop'));
});
