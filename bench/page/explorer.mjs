// The explorer on a folder of 20,000 programs, in the real window: from the
// click on "Ouvrir un dossier…" (the dialog answered with the folder) to the
// tree shown, then scrolled to its end. Prints, for each run, the time to the
// tree and the longest gap between two frames meanwhile beside the window's
// floor (frames.mjs).
//   TORNIVEX_BINARY=$PWD/build/tornivex tests/e2e/with_display.sh node bench/page/explorer.mjs

import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { makeSandbox } from '../../tests/e2e/harness.mjs';
import { startIn } from '../../tests/e2e/files-support.mjs';
import { load, prepare, report } from './frames.mjs';

const FILES = 20000;
const RUNS = 3;

const sandbox = makeSandbox();
const folder = join(sandbox.work, 'programmes');
mkdirSync(folder);
for (let i = 0; i < FILES; i++) writeFileSync(join(folder, `O${String(i).padStart(5, '0')}.nc`), `O${i}\nG0 X0\nM30\n`);

const app = await startIn(sandbox, 'fr', { dialogs: { open: folder } });
try {
  await prepare(app);
  await app.script('document.getElementById("btn-toggle-left").click()');
  await app.waitFor(() => app.script('return !document.getElementById("panel-left").classList.contains("collapsed")'), 'the explorer panel');
  const runs = [];
  for (let i = 0; i < RUNS; i++) {
    const run = await app.driver.executeAsyncScript(`
      const [files, done] = arguments;
      const frame = () => new Promise((r) => requestAnimationFrame(r));
      (async () => {
        const box = document.getElementById('file-browser');
        const button = document.getElementById('explorer-open-initial') ?? document.getElementById('explorer-change-folder');
        await window.__frames.flowing();
        window.__frames.start();
        const t0 = performance.now();
        button.click();
        // The tree of an earlier run is marked seen: this run waits for its own.
        while (!box.querySelector('.file-tree:not([data-seen]) .file-item.file')) await frame();
        const shown = performance.now() - t0;
        box.querySelector('.file-tree').dataset.seen = '';
        const scroller = box.closest('.panel-body');
        scroller.scrollTop = scroller.scrollHeight;
        const last = 'O' + String(files - 1).padStart(5, '0') + '.nc';
        while (![...box.querySelectorAll('.file-name')].some((e) => e.textContent === last)) await frame();
        await frame();
        const action = window.__frames.stop();
        scroller.scrollTop = 0;
        await window.__frames.flowing();
        const idle = await window.__frames.idle(action.ms);
        done({ shown, total: action.ms, gap: action.gap, floor: idle.gap });
      })();`, FILES);
    console.log(`run ${i + 1}: tree shown ${run.shown.toFixed(0)} ms, scrolled to its end ${run.total.toFixed(0)} ms`);
    runs.push({ ...run, load: load() });
  }
  report(`explorer, a folder of ${FILES} programs opened and scrolled to its end`, runs);
} finally {
  await app.quit();
  sandbox.remove();
}
