// Benchmarks of tabs and files in the real window (run under a display:
// tests/e2e/with_display.sh node bench/page/files.mjs):
//  - opening a 100,000-line program (about 3 MB) from the explorer until it is
//    shown and editable;
//  - switching between two 100,000-line tabs;
//  - one session-backup tick with 10 such tabs, one just edited: the longest
//    gap between animation frames while it runs.

import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { makeSandbox } from '../../tests/e2e/harness.mjs';
import { startIn } from '../../tests/e2e/files-support.mjs';

const LINES = 100000;
const program = (seed) => Array.from({ length: LINES },
  (_, i) => `N${(i + 1) * 10} G1 X${(i % 500) + seed}.1 Z-${i % 97}.5`).join('\n') + '\n';

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const sandbox = makeSandbox();
const files = Array.from({ length: 10 }, (_, i) => join(sandbox.work, `gros${i}.mpf`));
files.forEach((path, i) => writeFileSync(path, program(i)));
console.log(`program: ${LINES} lines, ${(program(0).length / 1e6).toFixed(2)} MB`);

const app = await startIn(sandbox, 'fr');
await app.driver.manage().setTimeouts({ script: 180000 });
try {
  await app.script('localStorage.setItem("tornivex_explorerDir", arguments[0]); location.reload();', sandbox.work);
  await app.waitFor(() => app.script('return !!document.querySelector("#file-browser .file-item.file")'), 'the tree');

  // Opening from the explorer, until the editor holds the text and takes a key.
  const openMs = await app.driver.executeAsyncScript(`
    const [path, lines, done] = arguments;
    const { appState } = window.__tornivexPage;
    const item = [...document.querySelectorAll('#file-browser .file-item.file')].find((e) => e.dataset.path === path);
    const t0 = performance.now();
    item.click();
    const poll = () => {
      const view = appState.editorView;
      if (view && view.state.doc.lines >= lines && view.dom.isConnected) {
        view.focus();
        view.dispatch({ changes: { from: 0, insert: ';' } });
        view.dispatch({ changes: { from: 0, to: 1 } });
        requestAnimationFrame(() => done(performance.now() - t0));
      } else setTimeout(poll, 1);
    };
    poll();`, files[0], LINES);
  console.log(`open 100,000 lines from the explorer until editable: ${openMs.toFixed(0)} ms`);

  for (const path of files.slice(1)) {
    await app.script('return window.__tornivexPage.callService("openFileFromPath", arguments[0])', path);
  }
  await app.waitFor(() => app.script('return window.__tornivexPage.appState.tabs.length === 10'), 'ten tabs');

  // Switching between two big tabs, until the editor shows the other text.
  const switches = await app.driver.executeAsyncScript(`
    const done = arguments[0];
    const { appState, callService } = window.__tornivexPage;
    const [a, b] = appState.tabs;
    const times = [];
    (async () => {
      for (let i = 0; i < 10; i += 1) {
        const target = i % 2 ? a : b;
        const t0 = performance.now();
        await callService('activateTab', target.id);
        await new Promise((r) => requestAnimationFrame(r));
        times.push(performance.now() - t0);
      }
      done(times);
    })();`);
  console.log(`switch between two 100,000-line tabs: median ${median(switches).toFixed(1)} ms, max ${Math.max(...switches).toFixed(1)} ms`);

  // A backup tick after one edit, frames watched while it runs. The periodic
  // backup is stopped and everything is backed up first, so the measured tick
  // is the one that writes the edit; the editor's own checks of the edit are
  // left to end, so the tick alone is measured.
  const settle = () => app.driver.executeAsyncScript(`
    const done = arguments[0];
    const { appState, collectSessionSnapshot } = window.__tornivexPage;
    appState.backupManager.stop();
    Promise.resolve(appState.backupManager.running)
      .then(() => appState.backupManager.tick(collectSessionSnapshot)).then(() => done());`);
  const measureTick = () => app.driver.executeAsyncScript(`
    const done = arguments[0];
    const { appState, collectSessionSnapshot } = window.__tornivexPage;
    (async () => {
      let last = performance.now();
      let longest = 0;
      let watching = true;
      const frame = (now) => {
        longest = Math.max(longest, now - last);
        last = now;
        if (watching) requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
      await new Promise((r) => setTimeout(r, 200));
      longest = 0;
      last = performance.now();
      const t0 = performance.now();
      const wrote = await appState.backupManager.tick(collectSessionSnapshot);
      const total = performance.now() - t0;
      await new Promise((r) => setTimeout(r, 50));
      watching = false;
      done({ wrote, total, longest });
    })();`);
  await settle();
  await app.script(`
    const view = window.__tornivexPage.appState.editorView;
    view.dispatch({ changes: { from: view.state.doc.length, insert: 'M30' } });`);
  await app.driver.sleep(5000);
  const tick = await measureTick();
  if (tick.wrote !== true) throw new Error('the backup tick after the edit wrote nothing: the figure would not measure a backup');
  console.log(`backup tick, 10 tabs of 100,000 lines, the active one edited: wrote ${tick.wrote}, took ${tick.total.toFixed(0)} ms, longest frame gap ${tick.longest.toFixed(1)} ms`);
} finally {
  await app.quit();
  sandbox.remove();
}
