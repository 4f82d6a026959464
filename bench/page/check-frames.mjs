// The window's frames while the editor takes a check with some 200,000
// findings, in the real window: a 100,000-line Fanuc program read as Siemens
// 840D (chosen in the dialect list), then read as Fanuc again. Each case runs
// three times, each on a newly edited text (so the core checks it again); its
// longest gap between frames (from the choice to the counts shown in the
// status bar, plus half a second) is printed beside the floor, the same
// window idle for as long right after (see frames.mjs).
//   TORNIVEX_BINARY=$PWD/build/tornivex tests/e2e/with_display.sh node bench/page/check-frames.mjs

import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { makeSandbox, startApp } from '../../tests/e2e/harness.mjs';
import { load, prepare, report } from './frames.mjs';

const RUNS = 3;
const LINES = 100000;
const TAIL_MS = 500;

// A Fanuc turning program with no tool call nor spindle start: Siemens 840D
// finds both missing before each of its 100,000 moves.
const lines = ['%', 'O1000 (PIECE)', 'G21 G40 G99'];
for (let n = 1; lines.length < LINES - 2; n++) lines.push(`N${n} G01 X${n % 80}.5 Z-${n % 113}.2 F0.2`);
lines.push('M30', '%');

const sandbox = makeSandbox();
const file = join(sandbox.work, 'fanuc-100000.nc');
writeFileSync(file, `${lines.join('\n')}\n`);
const app = await startApp(sandbox, { language: 'fr' });

// The longest gap from choosing `dialect` until the status bar's counts
// change, then TAIL_MS more; then the floor, the idle page for as long.
async function measure(dialect) {
  const answer = await app.driver.executeAsyncScript(`
    const [dialect, tail, done] = arguments;
    const status = document.getElementById('status-diagnostics');
    const before = status.textContent;
    const list = document.getElementById('select-dialect');
    (async () => {
      window.__frames.start();
      list.value = dialect;
      list.dispatchEvent(new Event('change', { bubbles: true }));
      await new Promise((resolve) => {
        const poll = () => (status.textContent !== before ? resolve() : setTimeout(poll, 5));
        poll();
      });
      const counts = status.textContent;
      await new Promise((r) => setTimeout(r, tail));
      const action = window.__frames.stop();
      const floor = await window.__frames.idle(action.ms);
      return { action, floor, counts };
    })().then(done, (e) => done({ error: String(e) }));`, dialect, TAIL_MS);
  if (answer.error) throw new Error(answer.error);
  return { gap: answer.action.gap, floor: answer.floor.gap, load: load(), counts: answer.counts };
}

// Waits for the editor's checks of its current text to be shown and the page to settle.
const settle = () => app.driver.executeAsyncScript(`
  const done = arguments[0];
  const status = document.getElementById('status-diagnostics');
  let last = status.textContent;
  let quiet = 0;
  const poll = () => {
    quiet = status.textContent === last && last !== '' ? quiet + 1 : 0;
    last = status.textContent;
    if (quiet >= 20) done(last);
    else setTimeout(poll, 100);
  };
  poll();`);

try {
  await prepare(app);
  await app.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    window.__TORNIVEX_TEST_EDITOR__.openFile(arguments[0]).then(() => done(), (e) => done(String(e)));`, file);
  const cases = { siemens: [], fanuc: [] };
  for (let run = 0; run < RUNS; run++) {
    // A new text: one more character on the last line.
    await app.script(`
      const view = window.__TORNIVEX_TEST_EDITOR__.appState.editorView;
      view.dispatch({ changes: { from: view.state.doc.length, insert: ' ' }, userEvent: 'input' });`);
    await settle();
    cases.siemens.push(await measure('siemens840d'));
    await settle();
    cases.fanuc.push(await measure('fanuc'));
    await settle();
  }
  report(`a ${LINES.toLocaleString('en')}-line Fanuc program read as Siemens 840D: choice to counts, plus 500 ms`
    + ` (${cases.siemens[0].counts})`, cases.siemens);
  report(`the same program back in Fanuc (${cases.fanuc[0].counts})`, cases.fanuc);
} finally {
  await app.quit();
  sandbox.remove();
}
