// The window's frames while the find panel counts, in the real window, on a
// line of 3,000 "X": the first search of the window (a harmless pattern,
// "G0"), then a pattern that backtracks without end, "(X+)+Y", until it is
// answered, then that pattern once more. Each case runs in three fresh
// windows; its longest gap between frames (from the input to the answer
// shown, plus half a second) is printed beside the floor, the same window
// idle for as long once frames flow again (see frames.mjs). The answer
// shown: the counter, and the time-out notice when the pattern ran out of time.
//   TORNIVEX_BINARY=$PWD/build/tornivex tests/e2e/with_display.sh node bench/page/find-frames.mjs

import { makeSandbox, startApp } from '../../tests/e2e/harness.mjs';
import { load, prepare, report } from './frames.mjs';

const RUNS = 3;
const TAIL_MS = 500;
const TEXT = `${'X'.repeat(3000)}\nG0 X0\n`;
const SLOW = '(X+)+Y';

// The longest gap from putting `pattern` in the find field until `answered`
// (a page expression) holds, then TAIL_MS more; then the floor, the idle
// page for as long.
async function measure(app, pattern, answered) {
  const { action, floor } = await app.driver.executeAsyncScript(`
    const [pattern, tail, done] = arguments;
    const answered = () => ${answered};
    const field = document.getElementById('sp-find');
    (async () => {
      window.__frames.start();
      field.value = pattern;
      field.dispatchEvent(new Event('input', { bubbles: true }));
      await window.__frames.until(answered);
      await new Promise((r) => setTimeout(r, tail));
      return window.__frames.stopBesideFloor();
    })().then(done, (e) => done({ error: String(e) }));`, pattern, TAIL_MS);
  return { gap: action.gap, floor: floor.gap, load: load() };
}

const cases = { first: [], slow: [], again: [] };
for (let run = 0; run < RUNS; run++) {
  const sandbox = makeSandbox();
  const app = await startApp(sandbox, { language: 'fr' });
  try {
    await prepare(app);
    await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const hook = window.__TORNIVEX_TEST_EDITOR__;
      hook.openTab(arguments[0]).then(async () => {
        hook.runAction('find.show');
        // The page settles (its start, the checks of the new tab): the first
        // paints of a new window are slow here, so measuring waits for frames.
        await new Promise((r) => setTimeout(r, 1000));
        await window.__frames.flowing();
        done();
      });`, TEXT);
    // Answered: no count waits for its pause or runs.
    const answered = '(({ timer, counting }) => !timer && !counting)(window.__TORNIVEX_TEST_EDITOR__.appState.searchPanel)';
    cases.first.push(await measure(app, 'G0', answered));
    for (const kind of ['slow', 'again']) {
      await measure(app, '', answered);
      cases[kind].push(await measure(app, SLOW, answered));
    }
  } finally {
    await app.quit();
    sandbox.remove();
  }
}

report('first search of the window, "G0" on a line of 3,000 X: input to counter, plus 500 ms', cases.first);
report(`"${SLOW}" on a line of 3,000 X: input to the answer, plus 500 ms`, cases.slow);
report(`"${SLOW}" once more`, cases.again);
