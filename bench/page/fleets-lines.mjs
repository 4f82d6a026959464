// The line tools of the fleets workspace timed in the real window, on fleets
// generated in the test's master folder:
//  1. 2 machines × one 100,000-line program with 3 changes: the step view of
//     the machine, click on a row's arrow to the redrawn rows; the same in the
//     side-by-side comparison of the machine's program;
//  2. 50 machines × one 100,000-line program: "Vérifier" on a value of the
//     reference's program, click to the drawn panel.
//   node bench/page/fleets-lines.mjs   (DISPLAY set; tests/e2e/with_display.sh gives one)

import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeSandbox, startApp } from '../../tests/e2e/harness.mjs';

const lines = (n, change = () => null) => {
  const out = [];
  for (let i = 0; i < n; i++) out.push(change(i) ?? `N${(i + 1) * 10} G1 X${(i % 97) + 1}.5 Z-${i % 400} F0.2`);
  return `${out.join('\n')}\n`;
};

function writeFleet(folder, machines, lineCount, change) {
  for (let m = 0; m < machines; m++) {
    const dir = join(folder, `M${String(m).padStart(2, '0')}`);
    mkdirSync(dir, { recursive: true });
    writeFileSync(join(dir, 'P.MPF'), lines(lineCount, (i) => change(m, i)));
  }
}

const sandbox = makeSandbox();
const data = process.env.FLEETS_BENCH_DATA || sandbox.master;
const pair = join(data, 'Pair');
const wide = join(data, 'Check');
if (!existsSync(wide)) writeFleet(wide, 51, 100_000, (m, i) => (m > 0 && m % 3 === 0 && i === 60_000 ? 'N600010 G1 X9.5 Z-0 F0.2' : null));
// Rewritten at each run: the saves below would change it.
writeFleet(pair, 2, 100_000, (m, i) => (m > 0 && [1000, 50_000, 90_000].includes(i) ? `N${i} G1 X${m}` : null));

const entries = [['Pair', pair], ['Check', wide]].map(([name, path]) => ({
  id: `bench-${name}`, name, path, mode: 'subfolder', modelSource: null, modelFilePath: null, variables: [],
  modelSubfolder: 'M00', variablesByFile: {},
}));

const app = await startApp(sandbox);
try {
  await app.script('localStorage.setItem("tornivex_families", arguments[0]); window.__beforeReload = true; location.reload();', JSON.stringify(entries));
  await app.waitFor(() => app.script('return !window.__beforeReload && document.readyState === "complete" && !!window.__TORNIVEX__'), 'the page');
  await app.script('window.__tornivexSkipConfirm = true; document.getElementById("btn-family").click()');
  await app.driver.manage().setTimeouts({ script: 180000 });
  const select = (name) => app.driver.executeAsyncScript(`
    const [name, done] = arguments;
    window.addEventListener('tornivex:resume-parc', () => requestAnimationFrame(() => done()), { once: true });
    const item = [...document.querySelectorAll('#family-list .family-item')].find((e) => e.textContent.includes(name));
    item.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, clientY: 0 }));
    item.dispatchEvent(new MouseEvent('mouseup', { bubbles: true, clientY: 0 }));`, name);
  // Clicks the arrow of the first marked row and waits for the rows drawn again.
  const arrowClick = (row) => app.driver.executeAsyncScript(`
    const [row, done] = arguments;
    const view = document.querySelector('.sv-view');
    const t = performance.now();
    const seen = new MutationObserver(() => {
      if (document.querySelector('.sv-view') === view) return;
      seen.disconnect();
      requestAnimationFrame(() => done(performance.now() - t));
    });
    seen.observe(document.getElementById('family-compare-container'), { childList: true });
    document.querySelector(row + ' button.sv-arrow').click();`, row);

  await app.waitFor(() => app.script(`return [...document.querySelectorAll('#family-list .family-item')].some((e) => e.textContent.includes('Pair'))`), 'the list');
  await select('Pair');
  // A difference cell opens the step view with its row in view.
  await app.script('document.querySelector(".mass-compare-table .mc-open").click()');
  await app.waitFor(() => app.script('return !!document.querySelector(".sv-row.sv-diff button.sv-arrow")'), 'the step view');
  const stepped = await arrowClick('.sv-row.sv-diff');
  console.log(`step view     100,000 lines: arrow click to redrawn rows ${stepped.toFixed(0)} ms`);
  await app.script('[...document.querySelectorAll(".sv-pending button")].find((b) => b.textContent === "Abandonner").click()');
  await app.script('[...document.querySelectorAll(".sv-bar button")].find((b) => b.textContent.includes("Vue d\'ensemble")).click()');
  await app.waitFor(() => app.script('return !!document.querySelector(".mass-compare-table")'), 'the table');
  await app.script('document.querySelector("#family-file-list .fam-mach[data-machine=M01]").click()');
  await app.script('[...document.querySelectorAll("#family-file-list .family-file-item")].find((e) => e.textContent === "P.MPF").click()');
  await app.waitFor(() => app.script('return !!document.querySelector(".family-compare .sv-scroll")'), 'the side-by-side');
  await app.script('const s = document.querySelector(".family-compare .sv-scroll"); s.scrollTop = 990 * 20; s.dispatchEvent(new Event("scroll"))');
  await app.waitFor(() => app.script('return !!document.querySelector(".family-compare .family-compare-diff button.sv-arrow")'), 'a difference in view');
  const side = await arrowClick('.family-compare-diff');
  console.log(`side by side  100,000 lines: arrow click to redrawn rows ${side.toFixed(0)} ms`);
  await app.script('document.getElementById("family-compare-save").click()');
  await app.waitFor(() => app.script('return !!document.querySelector(".mass-compare-table")'), 'the table after the save');

  await select('Check');
  await app.script('document.getElementById("family-btn-view-editor").click()');
  await app.script('document.querySelector("#family-file-list .fam-mach[data-machine=M00]").click()');
  await app.script('[...document.querySelectorAll("#family-file-list .family-file-item")].find((e) => e.textContent === "P.MPF").click()');
  await app.waitFor(() => app.script('return !!document.querySelector("#family-editor-container .cm-content")'), 'the reference program');
  await app.script(`
    const view = document.querySelector('#family-editor-container .cm-content').cmTile.root.view;
    const line = view.state.doc.line(60001);
    const at = line.text.indexOf('X') + 1;
    view.dispatch({ selection: { anchor: line.from + at, head: line.from + at + 3 } });
    document.querySelector('.parc-tab[data-t=verifier]').click();`);
  const checked = await app.driver.executeAsyncScript(`
    const done = arguments[0];
    const panel = document.getElementById('family-search-section');
    const t = performance.now();
    const seen = new MutationObserver(() => {
      if (!panel.querySelector('.fs-summary')) return;
      seen.disconnect();
      requestAnimationFrame(() => done({ ms: performance.now() - t, summary: panel.querySelector('.fs-summary').textContent }));
    });
    seen.observe(panel, { childList: true, subtree: true });
    document.getElementById('family-btn-search-family').click();`);
  console.log(`"Vérifier"    50 × 100,000 lines: click to panel ${checked.ms.toFixed(0)} ms (${checked.summary})`);
} finally {
  await app.quit();
  sandbox.remove();
}
