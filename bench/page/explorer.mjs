// The explorer on a folder of 20,000 programs, in the real window: from the
// click on "Ouvrir un dossier…" (the dialog answered with the folder) to the
// tree shown, then scrolled to its end. Prints, for each run, the time to the
// tree, the longest gap between two frames meanwhile, and the window's floor:
// the longest gap of the same window left idle for as long, right after.
//   TORNIVEX_BINARY=$PWD/build/tornivex tests/e2e/with_display.sh node bench/page/explorer.mjs

import { mkdirSync, writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';

import { makeSandbox } from '../../tests/e2e/harness.mjs';
import { startIn } from '../../tests/e2e/files-support.mjs';

const FILES = 20000;
const RUNS = 3;

const sandbox = makeSandbox();
const folder = join(sandbox.work, 'programmes');
mkdirSync(folder);
for (let i = 0; i < FILES; i++) writeFileSync(join(folder, `O${String(i).padStart(5, '0')}.nc`), `O${i}\nG0 X0\nM30\n`);
console.log(`folder: ${FILES} programs; load average ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);

const app = await startIn(sandbox, 'fr', { dialogs: { open: folder } });
await app.driver.manage().setTimeouts({ script: 600000 });
try {
  // Frames are watched from the click until the last row is painted; the
  // floor watches the idle page as long.
  const run = () => app.driver.executeAsyncScript(`
    const [files, done] = arguments;
    const frame = () => new Promise((r) => requestAnimationFrame(r));
    const watch = () => {
      let last = performance.now();
      let longest = 0;
      let watching = true;
      const tick = (now) => {
        longest = Math.max(longest, now - last);
        last = now;
        if (watching) requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
      return () => { watching = false; return Math.max(longest, performance.now() - last); };
    };
    (async () => {
      localStorage.removeItem('tornivex_explorerDir');
      const box = document.getElementById('file-browser');
      const button = document.getElementById('explorer-open-initial') ?? document.getElementById('explorer-change-folder');
      for (let i = 0; i < 10; i++) await frame();
      const stop = watch();
      const t0 = performance.now();
      button.click();
      while (!box.querySelector('.file-item.file')) await frame();
      const shown = performance.now() - t0;
      const scroller = box.closest('.panel-body');
      scroller.scrollTop = scroller.scrollHeight;
      const last = 'O' + String(files - 1).padStart(5, '0') + '.nc';
      while (![...box.querySelectorAll('.file-name')].some((e) => e.textContent === last)) await frame();
      await frame();
      const longest = stop();
      const total = performance.now() - t0;
      scroller.scrollTop = 0;
      for (let i = 0; i < 10; i++) await frame();
      const idle = watch();
      await new Promise((r) => setTimeout(r, total));
      done({ shown, total, longest, floor: idle() });
    })();`, FILES);

  await app.script('document.getElementById("panel-left").classList.contains("collapsed") && document.querySelector("[data-action=\'panel.toggleLeft\']")?.click()');
  await app.waitFor(() => app.script('return !document.getElementById("panel-left").classList.contains("collapsed")'), 'the explorer panel');
  for (let i = 0; i < RUNS; i++) {
    const r = await run();
    console.log(`run ${i + 1}: tree shown ${r.shown.toFixed(0)} ms, scrolled to its end ${r.total.toFixed(0)} ms; `
      + `longest frame gap ${r.longest.toFixed(0)} ms, floor ${r.floor.toFixed(0)} ms; load average ${loadavg()[0].toFixed(1)}`);
  }
} finally {
  await app.quit();
  sandbox.remove();
}
