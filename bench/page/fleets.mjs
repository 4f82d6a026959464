// The fleets workspace timed in the real window, on fleets generated in the
// test's master folder:
//  1. 50 machines × 500 programs × 300 lines: "Relire les dossiers" to the
//     drawn comparison table, the longest gap between animation frames
//     meanwhile, and the machine list drawn again; five times, each beside
//     the longest gap of the idle page over as long;
//  2. 10 machines × one 100,000-line program with 3 changes each: the
//     comparison drawn, "Écarts seulement" switched to every row, and the
//     frames while that table scrolls;
//  3. 50 machines × one 100,000-line program that all differ from the
//     reference on one line: "Remettre les 50" writes 50 files through the
//     undoable layer (click to the log line of the write);
//  4. 200 machines × 5 programs × 300 lines, each machine with a difference
//     of its own: "Relire les dossiers" to the drawn table, its cards and the
//     machine list, three times, the longest frame gap beside the window's
//     floor (frames.mjs).
//   node bench/page/fleets.mjs [large|wide]   (DISPLAY set; tests/e2e/with_display.sh
//   gives one; one part alone when named: 1 to 3 are "large", 4 is "wide")

import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeSandbox, startApp } from '../../tests/e2e/harness.mjs';
import { load, prepare, report } from './frames.mjs';

const part = process.argv[2] ?? 'all';
if (!['all', 'large', 'wide'].includes(part)) throw new Error(`unknown part ${part}: large or wide`);
const RUNS = 3;

const lines = (n, change = () => null) => {
  const out = [];
  for (let i = 0; i < n; i++) out.push(change(i) ?? `N${(i + 1) * 10} G1 X${(i % 97) + 1}.5 Z-${i % 400} F0.2`);
  return `${out.join('\n')}\n`;
};

function writeFleet(folder, machines, programs, lineCount, change) {
  for (let m = 0; m < machines; m++) {
    const dir = join(folder, `M${String(m).padStart(2, '0')}`);
    mkdirSync(dir, { recursive: true });
    for (let p = 0; p < programs; p++) writeFileSync(join(dir, `P${String(p).padStart(3, '0')}.MPF`), lines(lineCount, (i) => change(m, p, i)));
  }
}

// Parts 1 to 3.
async function largePart() {
  const sandbox = makeSandbox();
  // FLEETS_BENCH_DATA names a folder where the fleets are generated once and kept.
  const data = process.env.FLEETS_BENCH_DATA || sandbox.master;
  const big = join(data, 'Bench');
  const long = join(data, 'Long');
  const wide = join(data, 'Wide');
  if (!existsSync(big)) {
    writeFleet(big, 51, 500, 300, (m, p, i) => (m > 0 && p === 0 && i === 100 + m ? `N9999 G0 X${m}` : null));
    writeFleet(long, 11, 1, 100_000, (m, p, i) => (m > 0 && [1000 * m, 40_000 + m, 90_000 + 7 * m].includes(i) ? `N${i} G1 X${m}` : null));
  }
  // Rewritten at each run: the write below changes it.
  writeFleet(wide, 51, 1, 100_000, (m, p, i) => (m > 0 && i === 50_000 ? 'N500010 G1 X999' : null));

  const entries = [['Bench', big], ['Long', long], ['Wide', wide]].map(([name, path]) => ({
    id: `bench-${name}`, name, path, mode: 'subfolder', modelSource: null, modelFilePath: null, variables: [],
    modelSubfolder: 'M00', variablesByFile: {},
  }));

  const app = await startApp(sandbox);
  try {
    await app.script('localStorage.setItem("tornivex_langue", "fr"); localStorage.setItem("tornivex_families", arguments[0]); location.reload();',
      JSON.stringify(entries));
    await app.waitFor(() => app.script('return document.readyState === "complete" && !!window.__TORNIVEX__'), 'the page');
    await app.script('window.__tornivexSkipConfirm = true; document.getElementById("btn-family").click()');

    // Selects an entry and waits for its table.
    const select = (name) => app.driver.executeAsyncScript(`
      const [name, done] = arguments;
      const t = performance.now();
      const item = [...document.querySelectorAll('#family-list .family-item')].find((e) => e.textContent.includes(name));
      const wait = () => window.addEventListener('tornivex:resume-parc', () => requestAnimationFrame(() => done(performance.now() - t)), { once: true });
      wait();
      item.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, clientY: 0 }));
      item.dispatchEvent(new MouseEvent('mouseup', { bubbles: true, clientY: 0 }));`, name);

    await app.driver.manage().setTimeouts({ script: 180000 });
    await app.waitFor(() => app.script(`return [...document.querySelectorAll('#family-list .family-item')].some((e) => e.textContent.includes('Bench'))`), 'the list of fleets');
    await select('Bench');
    // Each rescan, then, half a second later, the page left idle for as long:
    // the longest gap of an idle window is what the window itself shows with
    // nothing to do.
    const rescans = [];
    for (let round = 0; round < 5; round += 1) {
      rescans.push(await app.driver.executeAsyncScript(`
        const done = arguments[0];
        let gap = 0; let last = performance.now(); let running = true;
        const frame = (now) => { gap = Math.max(gap, now - last); last = now; if (running) requestAnimationFrame(frame); };
        requestAnimationFrame(frame);
        const t = performance.now();
        window.addEventListener('tornivex:resume-parc', () => requestAnimationFrame(() => {
          running = false;
          const total = performance.now() - t;
          const l = performance.now();
          window.dispatchEvent(new Event('tornivex:resume-parc'));
          const list = performance.now() - l;
          // Half a second later, the idle window.
          setTimeout(() => requestAnimationFrame((start) => {
            let idle = 0; let before = start;
            const idleFrame = (now) => {
              idle = Math.max(idle, now - before);
              before = now;
              if (now - start < total) requestAnimationFrame(idleFrame);
              else done({ total, gap, list, idle });
            };
            requestAnimationFrame(idleFrame);
          }), 500);
        }), { once: true });
        document.getElementById('family-btn-rescan').click();`));
    }
    const [rescan] = rescans;
    const each = (key) => rescans.map((r) => r[key].toFixed(0)).join(', ');
    console.log(`fleets  50×500×300 rescan to drawn table  ${rescan.total.toFixed(0)} ms (longest frame gap ${rescan.gap.toFixed(0)} ms)`);
    console.log(`fleets  machine list drawn again          ${rescan.list.toFixed(1)} ms`);
    console.log(`fleets  5 rescans: to drawn table ${each('total')} ms; longest frame gap ${each('gap')} ms;`
      + ` idle windows as long, longest gap ${each('idle')} ms`);

    const drawn = await select('Long');
    // The first frame after the switch, and the table's first page of rows
    // and the panel drawn whole (the summary is published then).
    const toggle = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const box = document.getElementById('mass-compare-diff-only');
      const t = performance.now();
      let first = null;
      requestAnimationFrame(() => { first = performance.now() - t; });
      window.addEventListener('tornivex:resume-parc', () => requestAnimationFrame(() => done({ first, whole: performance.now() - t })), { once: true });
      box.checked = !box.checked;
      box.dispatchEvent(new Event('change'));`);
    console.log(`fleets  10×100,000 lines comparison drawn ${drawn.toFixed(0)} ms; "Écarts seulement" switched ${toggle.first.toFixed(0)} ms`
      + ` (its rows and panel drawn whole ${toggle.whole.toFixed(0)} ms)`);
    // Every row then shown, the table scrolled 200 pixels a frame for 150
    // frames, then to its end: the rows come into view as it scrolls.
    const scrolled = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const scroller = document.querySelector('.mc-scroll');
      const gaps = [];
      let last = performance.now();
      let n = 0;
      const frame = (now) => {
        gaps.push(now - last);
        last = now;
        if (n === 151) {
          const shown = scroller.querySelector('tbody tr:last-child')?.getBoundingClientRect().bottom >= scroller.getBoundingClientRect().bottom - 40;
          gaps.sort((a, b) => a - b);
          done({ worst: gaps.at(-1), median: gaps[gaps.length >> 1], shown });
          return;
        }
        n += 1;
        if (n < 151) scroller.scrollTop += 200;
        else scroller.scrollTop = scroller.scrollHeight;
        requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);`);
    console.log(`fleets  every row shown, scrolled 200 px a frame: frame gaps median ${scrolled.median.toFixed(0)} ms, longest ${scrolled.worst.toFixed(0)} ms`
      + `${scrolled.shown ? '' : ' (rows missing at the end)'}`);

    await select('Wide');
    const write = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const logPanel = document.getElementById('activity-log-family');
      const t = performance.now();
      const seen = new MutationObserver(() => {
        if (!logPanel.textContent.includes('fichiers réécrits')) return;
        seen.disconnect();
        done(performance.now() - t);
      });
      seen.observe(logPanel, { childList: true, subtree: true, characterData: true });
      const button = [...document.querySelectorAll('#parc-cartes button')].find((b) => b.textContent.startsWith('Remettre les 50'));
      if (button) button.click();
      else done('no button: ' + document.getElementById('parc-cartes').textContent.slice(0, 400));`);
    if (typeof write === 'string') throw new Error(write);
    console.log(`fleets  undoable write of 50 × 100,000 lines ${write.toFixed(0)} ms (click to the log line)`);
  } finally {
    await app.quit();
    sandbox.remove();
  }
}

// A fleet of 200 machines, each with a difference of its own on the first
// program: one column and one card per machine.
async function widePart() {
  const sandbox = makeSandbox();
  const folder = join(sandbox.master, 'Large200');
  writeFleet(folder, 201, 5, 300, (m, p, i) => (m > 0 && p === 0 && i === 10 + (m % 250) ? `N${i} G1 X${m}.25` : null));
  const entry = {
    id: 'bench-Large200', name: 'Large200', path: folder, mode: 'subfolder', modelSource: null, modelFilePath: null, variables: [],
    modelSubfolder: 'M00', variablesByFile: {},
  };
  const app = await startApp(sandbox);
  try {
    await app.script('localStorage.setItem("tornivex_langue", "fr"); localStorage.setItem("tornivex_families", arguments[0]); location.reload();',
      JSON.stringify([entry]));
    await app.waitFor(() => app.script('return document.readyState === "complete" && !!window.__TORNIVEX__'), 'the page');
    await prepare(app);
    await app.script('window.__tornivexSkipConfirm = true; document.getElementById("btn-family").click()');
    await app.waitFor(() => app.script('return !!document.querySelector("#family-list .family-item")'), 'the list of fleets');
    await app.driver.executeAsyncScript(`
      const done = arguments[0];
      window.addEventListener('tornivex:resume-parc', () => requestAnimationFrame(() => done()), { once: true });
      const item = document.querySelector('#family-list .family-item');
      item.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, clientY: 0 }));
      item.dispatchEvent(new MouseEvent('mouseup', { bubbles: true, clientY: 0 }));`);
    const runs = [];
    for (let run = 0; run < RUNS; run += 1) {
      const drawn = await app.driver.executeAsyncScript(`
        const done = arguments[0];
        (async () => {
          await window.__frames.flowing();
          window.__frames.start();
          const t0 = performance.now();
          const published = new Promise((r) => window.addEventListener('tornivex:resume-parc', r, { once: true }));
          document.getElementById('family-btn-rescan').click();
          await published;
          // The machine list comes a few rows a frame: until its last row.
          while (document.querySelectorAll('#family-file-list .fam-mach').length < 201) await new Promise((r) => requestAnimationFrame(r));
          await new Promise((r) => requestAnimationFrame(r));
          const action = window.__frames.stop();
          const shown = {
            columns: document.querySelectorAll('.mass-compare-table thead th.mc-col').length,
            cards: document.querySelectorAll('#parc-cartes .pc-card').length,
            machines: document.querySelectorAll('#family-file-list .fam-mach').length,
          };
          await window.__frames.flowing();
          const idle = await window.__frames.idle(action.ms);
          done({ total: performance.now() - t0, ms: action.ms, gap: action.gap, floor: idle.gap, shown });
        })();`);
      console.log(`wide fleet run ${run + 1}: rescan to the drawn table, cards and list ${drawn.ms.toFixed(0)} ms`
        + ` (${drawn.shown.columns} machine columns drawn, ${drawn.shown.cards} cards, ${drawn.shown.machines} machine rows)`);
      runs.push({ ...drawn, load: load() });
    }
    report('fleets  200 machines × 5 × 300, each with its own difference: rescan to the drawn table, cards and list', runs);
  } finally {
    await app.quit();
    sandbox.remove();
  }
}

if (part !== 'wide') await largePart();
if (part !== 'large') await widePart();
