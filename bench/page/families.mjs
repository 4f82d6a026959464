// Part families timed:
//  1. variable marks (node): a 100,000-line program with 50 variables, 1,000
//     single-character inserts spread over it: the time of each editor update;
//  2. the parts table (real window): 1,000 parts of 2,000 lines with 10
//     variables, generated in the master folder: the click on "Toutes les
//     pièces" to the drawn table, and to the next frame.
//   node bench/page/families.mjs   (DISPLAY set; tests/e2e/with_display.sh gives one)
//   FAMILIES_BENCH_MARKS_ONLY=1 runs the first part alone, without a window.

import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
globalThis.localStorage ??= { getItem: () => null, setItem: () => {} };

// ----- 1. Marks -----
{
  const { EditorState } = await import(pathToFileURL(join(root, 'ui/node_modules/@codemirror/state/dist/index.js')));
  const marks = await import(pathToFileURL(join(root, 'ui/src/families/variable-marks.js')));
  const lines = Array.from({ length: 100_000 }, (_, i) => `N${(i + 1) * 10} G1 X${(i % 97) + 1}.5 Z-${i % 13}.5 F0.2`);
  const variables = Array.from({ length: 50 }, (_, k) => {
    const line = 1000 + k * 1990;
    const at = lines[line].indexOf('X') + 1;
    return { id: `v${k}`, name: `v${k}`, default_value: 'x', line, col_start: at, col_end: at + 2 };
  });
  // The same inserts with and without the marks: the difference is what the marks cost.
  const run = (extensions, effects) => {
    let state = EditorState.create({ doc: lines.join('\n'), extensions });
    state = state.update({ effects }).state;
    const times = [];
    const cpu = [];
    // The first 2,000 inserts warm the code up; the last 1,000 are timed.
    for (let k = -2000; k < 1000; k++) {
      const line = state.doc.line(1 + (((k + 2000) * 997) % 100_000));
      const start = performance.now();
      const startCpu = process.cpuUsage();
      state = state.update({ changes: { from: line.from + 2, insert: '7' } }).state;
      const used = process.cpuUsage(startCpu);
      if (k < 0) continue;
      times.push(performance.now() - start);
      cpu.push((used.user + used.system) / 1000);
    }
    times.sort((a, b) => a - b);
    cpu.sort((a, b) => a - b);
    return { state, times, cpu };
  };
  const bare = run([], []).times;
  const { state, times, cpu } = run(marks.variableMarks(), marks.setVariablesEffect.of(variables));
  const kept = marks.getEditorVariables({ state }).length;
  const f = (t) => `median ${t[500].toFixed(3)} ms, p99 ${t[990].toFixed(3)} ms, max ${t[999].toFixed(3)} ms, ${t.filter((x) => x > 1).length} over 1 ms`;
  console.log(`marks: 1,000 inserts in 100,000 lines with 50 variables (${kept} kept): wall ${f(times)}; CPU ${f(cpu)}; without marks: wall ${f(bare)}`);
}

if (process.env.FAMILIES_BENCH_MARKS_ONLY) process.exit(0);

// ----- 2. Table -----
const { makeSandbox, startApp } = await import('../../tests/e2e/harness.mjs');
const sandbox = makeSandbox();
const folder = join(sandbox.master, 'Pieces');
mkdirSync(folder);
const program = (p) => {
  const out = [];
  for (let i = 0; i < 2000; i++) {
    // Ten lines hold a value of their own in each part; every 50th part differs once outside them.
    const value = i % 200 === 5 ? `X${p % 40}.5` : `X${(i % 97) + 1}.5`;
    out.push(p % 50 === 7 && i === 1500 ? 'N99999 G0 X0' : `N${(i + 1) * 10} G1 ${value} Z-${i % 13}.5 F0.2`);
  }
  return `${out.join('\n')}\n`;
};
for (let p = 0; p < 1000; p++) writeFileSync(join(folder, `P${String(p).padStart(4, '0')}.MPF`), program(p));
const model = program(0);
const modelLines = model.split('\n');
const variables = Array.from({ length: 10 }, (_, k) => {
  const line = 5 + k * 200;
  const at = modelLines[line].indexOf('X') + 1;
  const end = modelLines[line].indexOf(' ', at);
  return {
    id: `v${k}`, name: `cote_${k}`, var_type: 'Numeric', default_value: modelLines[line].slice(at, end), description: null,
    line, col_start: at, col_end: end, end_line: null, min: null, max: null,
  };
});
const entry = {
  id: 'bench', name: 'Pieces', path: folder, mode: 'flat', modelSource: model, modelFilePath: join(folder, 'P0000.MPF'),
  variables, modelSubfolder: null, variablesByFile: {},
};

const app = await startApp(sandbox);
try {
  await app.script('localStorage.setItem("tornivex_families", arguments[0]); location.reload();', JSON.stringify([entry]));
  await app.waitFor(() => app.script('return document.readyState === "complete" && !!window.__TORNIVEX__'), 'the page');
  await app.script('document.getElementById("btn-family").click()');
  await app.waitFor(() => app.script('return !!document.querySelector("#family-list .family-item[data-id]")'), 'the list');
  await app.script(`const item = document.querySelector("#family-list .family-item[data-id]");
    item.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }));
    document.dispatchEvent(new MouseEvent('mouseup', { bubbles: true, button: 0 }));`);
  await app.waitFor(() => app.script('return document.getElementById("family-file-list").children.length === 1000'), 'the scan', 120_000);
  const runs = [];
  for (let k = 0; k < 5; k++) {
    await app.script('document.getElementById("family-btn-view-editor").click()');
    runs.push(await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const start = performance.now();
      document.getElementById('family-btn-view-table').click();
      // The rows in view are drawn (the others as the table scrolls).
      const drawn = () => document.querySelectorAll('.pieces-table tr[data-path]').length > 0;
      const wait = () => {
        if (!drawn()) { setTimeout(wait, 0); return; }
        const built = performance.now() - start;
        requestAnimationFrame(() => done([built, performance.now() - start]));
      };
      wait();`));
  }
  runs.sort((a, b) => a[1] - b[1]);
  const [built, shown] = runs[2];
  console.log(`table: 1,000 parts × 2,000 lines × 10 variables: click to drawn table ${built.toFixed(0)} ms, to next frame ${shown.toFixed(0)} ms (median of 5)`);
} finally {
  await app.quit();
  sandbox.remove();
}
