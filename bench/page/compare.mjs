// The side-by-side comparison in the real window (run under a display:
// TORNIVEX_BINARY=$PWD/build/tornivex tests/e2e/with_display.sh node bench/page/compare.mjs):
//  - two 100,000-line tabs with 300 scattered differences: from "Comparer" to
//    the two editors shown with their colours and arrows drawn, and the
//    memory the window's processes add meanwhile (resident size, sampled);
//  - comparing again with block numbers ignored, inside the page;
//  - one key typed in a side at line 50,000, until the next frame.

import { readFileSync } from 'node:fs';

import { makeSandbox } from '../../tests/e2e/harness.mjs';
import { startIn } from '../../tests/e2e/files-support.mjs';
import { openTab } from '../../tests/e2e/editor-support.mjs';
import { left, right } from './compare-programs.mjs';

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const residentKiB = (pids) => pids.reduce((sum, pid) => {
  try {
    return sum + Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
  } catch {
    return sum;
  }
}, 0);

const sandbox = makeSandbox();
const app = await startIn(sandbox, 'fr');
await app.driver.manage().setTimeouts({ script: 180000 });
try {
  await app.waitFor(() => app.script('return !!window.__TORNIVEX_TEST_EDITOR__'), 'the page');
  const a = await openTab(app, left.join('\n'));
  const b = await openTab(app, right.join('\n'));
  // The program editor checks the new tab's text after a pause: let that end first.
  await new Promise((r) => setTimeout(r, 8000));
  const opens = [];
  const added = [];
  const again = [];
  const keys = [];
  for (let run = 0; run < 6; run++) {
    await new Promise((r) => setTimeout(r, 1500));
    const pids = app.processes();
    const base = residentKiB(pids);
    let peak = base;
    const sampler = setInterval(() => { peak = Math.max(peak, residentKiB(pids)); }, 10);
    const ms = await app.driver.executeAsyncScript(`
      const [a, b, done] = arguments;
      const hook = window.__TORNIVEX_TEST_COMPARE__;
      window.__TORNIVEX_TEST_EDITOR__.runAction('diff.openDialog');
      document.getElementById('diff-select-a').value = a;
      document.getElementById('diff-select-b').value = b;
      const t0 = performance.now();
      document.getElementById('modal-diff-compare').click();
      const poll = () => (hook.settled() ? requestAnimationFrame(() => done(performance.now() - t0)) : setTimeout(poll, 1));
      poll();`, a, b);
    clearInterval(sampler);
    peak = Math.max(peak, residentKiB(pids));
    opens.push(ms);
    added.push((peak - base) / 1024);
    again.push(await app.script(`
      const box = document.querySelector('#diff-container .diff-option input');
      const t0 = performance.now();
      box.click();
      const ms = performance.now() - t0;
      box.click();
      return ms;`));
    await app.script(`const view = window.__TORNIVEX_TEST_COMPARE__.views().a;
      view.dispatch({ selection: { anchor: view.state.doc.line(50000).to }, scrollIntoView: true });`);
    await new Promise((r) => setTimeout(r, 1000));
    keys.push(await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const view = window.__TORNIVEX_TEST_COMPARE__.views().a;
      const at = view.state.doc.line(50000).to;
      const t0 = performance.now();
      view.dispatch({ changes: { from: at, insert: '1' }, userEvent: 'input.type' });
      requestAnimationFrame(() => done(performance.now() - t0));`));
    const runs = await app.script('return window.__TORNIVEX_TEST_COMPARE__.hunks().length');
    if (run === 0) console.log(`(${runs} runs of differences)`);
    // The key taken back: the side holds no unsaved edit when it closes.
    await app.script(`const view = window.__TORNIVEX_TEST_COMPARE__.views().a;
      const at = view.state.doc.line(50000).to - 1;
      view.dispatch({ changes: { from: at, to: at + 1 } });`);
    await app.script('document.querySelector("#diff-container .diff-close").click()');
    await app.waitFor(() => app.script('return document.getElementById("diff-container").hidden'), 'closed');
  }
  // The first run also loads the comparison's module and compiles its code.
  console.log(`first "Comparer" to drawn: ${opens[0].toFixed(0)} ms, resident memory added ${added[0].toFixed(0)} MiB`);
  console.log(`"Comparer" to drawn, 2 × 100,000 lines, 300 edits: median ${median(opens.slice(1)).toFixed(0)} ms (max ${Math.max(...opens.slice(1)).toFixed(0)})`);
  console.log(`resident memory added while comparing: median ${median(added.slice(1)).toFixed(0)} MiB (max ${Math.max(...added.slice(1)).toFixed(0)})`);
  console.log(`one key at line 50,000 until the next frame: median ${median(keys).toFixed(0)} ms (max ${Math.max(...keys).toFixed(0)})`);
  console.log(`comparing again (block numbers ignored, so fewer unique lines): median ${median(again).toFixed(0)} ms (max ${Math.max(...again).toFixed(0)})`);
} finally {
  await app.quit();
  sandbox.remove();
}
