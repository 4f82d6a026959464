// The program editor in the real window on a 100,000-line program: opening it
// to the first paint, Ctrl+End, key to paint at line 50,000 (highlighting and
// checks active; each key timed from its own event), last key to the new
// finding underlined, and renumbering from the action to the applied text.
// The keys are also typed, in the same window and the same way, into a bare
// CodeMirror editor (no extension at all) holding the same text: the
// browser's own floor. The typing runs five times, ours and the bare
// editor's in turn; each run prints both figures, the load average and
// whether ours keeps up with the bare editor: keys 100 ms apart, a median
// no higher than the bare editor's and a 95th percentile within 10 % of
// its; a burst, median and 95th percentile within 10 % of its. Prints
// milliseconds (the page's clock counts whole milliseconds).
//   node bench/page/editor.mjs [keys]   (DISPLAY set; tests/e2e/with_display.sh gives one)
//   keys: only the typing figures, ours and the bare editor's.

import { writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { makeSandbox, root, startApp } from '../../tests/e2e/harness.mjs';
import { showBareEditor, showOurEditor } from './bare-editor.mjs';
import { PAINTED, load } from './frames.mjs';

const { Key } = createRequire(join(root, 'ui', 'package.json'))('selenium-webdriver');

const LINES = 100000;
const TYPING_RUNS = 5;
const keysOnly = process.argv.includes('keys');
const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.ceil(p * xs.length) - 1)];

const sandbox = makeSandbox();
const lines = [];
for (let i = 0; i < LINES; i++) {
  lines.push(i % 1000 === 0 ? `G1 X${i}` : `N${(i + 1) * 10} G1 X${(i % 997) * 0.01} Z-${(i % 313) * 0.05} F0.2`);
}
const program = `G18 G90 G95\nT1 D1\nM3 S1000\n${lines.join("\n")}\nM30`;
const files = Array.from({ length: keysOnly ? 1 : 5 }, (_, i) => join(sandbox.work, `p${i}.mpf`));
for (const file of files) writeFileSync(file, program);
const app = await startApp(sandbox);
const page = (body, ...args) => app.driver.executeAsyncScript(`
  const done = arguments[arguments.length - 1];
  const hook = window.__TORNIVEX_TEST_EDITOR__;
  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
  ${PAINTED}
  (async () => { ${body} })().then(done, (e) => done({ error: String(e) }));`, ...args);

try {
  await app.script('window.__beforeReload = true; localStorage.setItem("tornivex_langue", "fr"); location.reload();');
  await app.waitFor(() => app.script('return !window.__beforeReload && document.readyState === "complete" && !!window.__TORNIVEX_TEST_EDITOR__'), 'page');
  // Opening: from the call to the first paint of the editor (read, tab, editor).
  const opening = [];
  for (const file of files) {
    opening.push(await page(`
      const t = performance.now();
      await hook.openFile(arguments[0]);
      await afterPaint();
      return performance.now() - t;`, file));
  }

  // Ctrl+End: from the key to the last line painted with its colours.
  let ctrlEnd = null;
  if (!keysOnly) {
  await page('hook.appState.editorView.focus(); await frame();');
  await page(`
    window.__ctrlEnd = null;
    document.addEventListener('keydown', function onEnd(e) {
      if (e.key !== 'End') return;
      document.removeEventListener('keydown', onEnd, { capture: true });
      const t = performance.now();
      const check = () => {
        const lines = document.querySelectorAll('#editor-container .cm-line');
        const last = lines[lines.length - 1];
        if (last && last.textContent === 'M30' && last.querySelector('.tnx-mcode')) window.__ctrlEnd = performance.now() - t;
        else requestAnimationFrame(check);
      };
      requestAnimationFrame(check);
    }, { capture: true });`);
  await app.driver.actions().keyDown(Key.CONTROL).sendKeys(Key.END).keyUp(Key.CONTROL).perform();
  await app.driver.sleep(1000);
  await app.waitFor(() => app.script('return window.__ctrlEnd !== null'), 'Ctrl+End painted', 30000);
  ctrlEnd = await app.script('return window.__ctrlEnd');
  }

  // Typing at line 50,000, to the frame painted after each key. Typed twice:
  // at a fast typist's pace (a key every 100 ms), timed from each key event's
  // own time stamp, so a key waiting behind the page's work counts its wait;
  // and in one burst as fast as the driver sends keys, timed from the moment
  // the page takes each key (the driver stamps the whole burst at once, so the
  // stamps would count the wait behind all the keys before), where a key also
  // waits for the keys after it that land before the same frame.
  const TYPED = ' X1.5 Z-2.25 F0.15 S1200 M8 G0 X10 Z5 T2 D1 G1 X3 ';
  const typing = async (send, stamped, viewOf = 'hook.appState.editorView') => {
    await page(`
      const stamped = arguments[0];
      const view = ${viewOf};
      const at = view.state.doc.line(50000).to;
      view.dispatch({ selection: { anchor: at }, scrollIntoView: true });
      view.focus();
      await frame();
      await new Promise((r) => setTimeout(r, 1500));
      window.__keys = [];
      window.__keyListener = (event) => {
        const t = stamped ? event.timeStamp : performance.now();
        painted(() => window.__keys.push(performance.now() - t));
      };
      window.addEventListener('keydown', window.__keyListener, { capture: true });`, stamped);
    await send();
    await app.driver.sleep(300);
    const keys = await app.script('window.removeEventListener("keydown", window.__keyListener, { capture: true }); return window.__keys');
    await page(`
      const view = ${viewOf};
      const line = view.state.doc.line(50000);
      view.dispatch({ changes: { from: line.to - arguments[0], to: line.to } });
      await frame();`, TYPED.length);
    return keys;
  };
  const pacedKeys = () => {
    const actions = app.driver.actions();
    for (const ch of TYPED) actions.sendKeys(ch).pause(100);
    return actions.perform();
  };
  // Each run types into our editor, then into the bare one shown in its
  // place (the program editor hidden meanwhile).
  const content = await app.driver.findElement({ css: '#editor-container .cm-content' });
  const runs = [];
  for (let run = 0; run < TYPING_RUNS; run++) {
    if (run > 0) await showOurEditor(app);
    const paced = await typing(pacedKeys, true);
    const burst = await typing(() => content.sendKeys(TYPED), false);
    await showBareEditor(app);
    const barePaced = await typing(pacedKeys, true, 'window.__bare');
    const bareContent = await app.driver.findElement({ css: '#bench-bare .cm-content' });
    const bareBurst = await typing(() => bareContent.sendKeys(TYPED), false, 'window.__bare');
    runs.push({ paced, burst, barePaced, bareBurst, load: load() });
  }
  await showOurEditor(app);

  // Last key to the new finding underlined: an IF without ENDIF typed at line 50,000.
  const underline = [];
  for (let i = 0; i < (keysOnly ? 0 : 5); i++) {
    await page(`
      const view = hook.appState.editorView;
      const at = view.state.doc.line(50001).from;
      view.dispatch({ selection: { anchor: at } });
      view.focus();
      await new Promise((r) => setTimeout(r, 1500));
      window.__underline = null;
      // From the moment the page takes the last key of the burst (the driver
      // stamps a whole burst at once, so the keys' own stamps come too early).
      window.__lastKey = null;
      window.__noteKey ??= () => { window.__lastKey = performance.now(); };
      window.addEventListener('keydown', window.__noteKey, { capture: true });
      const observer = new MutationObserver(() => {
        if (window.__lastKey !== null && document.querySelector('#editor-container .cm-lintRange-error')) {
          window.__underline = performance.now() - window.__lastKey;
          observer.disconnect();
        }
      });
      observer.observe(document.getElementById('editor-container'), { subtree: true, childList: true, attributes: true });`);
    await content.sendKeys('IF R1\n');
    await app.waitFor(() => app.script('return window.__underline !== null'), 'underlined', 10000);
    underline.push(await app.script('return window.__underline'));
    await page(`
      const view = hook.appState.editorView;
      const line = view.state.doc.line(50001);
      view.dispatch({ changes: { from: line.from, to: line.to + 1 } });
      await new Promise((r) => setTimeout(r, 1200));`);
  }

  // Renumbering: from the action to the text applied and painted.
  const renumber = [];
  for (let i = 0; i < (keysOnly ? 0 : 5); i++) {
    renumber.push(await page(`
      const view = hook.appState.editorView;
      const before = view.state.doc;
      const t = performance.now();
      await hook.runAction('edit.renumber');
      if (view.state.doc === before) throw new Error('not renumbered');
      await afterPaint();
      const ms = performance.now() - t;
      hook.runAction('edit.undo');
      return ms;`));
  }

  const line = (name, value) => console.log(`${name.padEnd(46)} ${value}`);
  const keyFigures = (xs) => `median ${median(xs).toFixed(0)} ms, p95 ${percentile(xs, 0.95).toFixed(0)} ms, max ${Math.max(...xs).toFixed(0)} ms`;
  if (!keysOnly) {
    line('open a 100k-line file to first paint (median of 5)', `${median(opening).toFixed(0)} ms  [${opening.map((x) => x.toFixed(0)).join(', ')}]`);
    line('Ctrl+End to the last line coloured', `${ctrlEnd.toFixed(0)} ms`);
  }
  // Ours beside the bare editor's, per run and over all runs' keys, and whether the goal is met.
  const typingCase = (title, ours, bare, medianFactor) => {
    const figures = (xs) => ({ median: median(xs), p95: percentile(xs, 0.95) });
    const compare = (oursKeys, bareKeys) => {
      const a = figures(oursKeys);
      const b = figures(bareKeys);
      const met = a.median <= medianFactor * b.median && a.p95 <= 1.1 * b.p95;
      return `ours ${keyFigures(oursKeys)}; bare ${keyFigures(bareKeys)}; goal ${met ? 'met' : 'NOT met'}`;
    };
    console.log(`${title} (${runs[0][ours].length} keys a run)`);
    for (const [i, run] of runs.entries()) {
      console.log(`  run ${i + 1}: ${compare(run[ours], run[bare])}; load average ${run.load}`);
    }
    console.log(`  all runs: ${compare(runs.flatMap((r) => r[ours]), runs.flatMap((r) => r[bare]))}`);
  };
  typingCase('key to paint at line 50,000, 100 ms apart; goal: median <= bare, p95 <= 1.1 x bare', 'paced', 'barePaced', 1);
  typingCase('key to paint at line 50,000, one burst; goal: median and p95 <= 1.1 x bare', 'burst', 'bareBurst', 1.1);
  if (!keysOnly) {
    line('last key to the finding underlined (median of 5)', `${median(underline).toFixed(0)} ms  [${underline.map((x) => x.toFixed(0)).join(', ')}]`);
    line('renumber 100k lines, action to applied (median of 5)', `${median(renumber).toFixed(0)} ms  [${renumber.map((x) => x.toFixed(0)).join(', ')}]`);
  }
} finally {
  await app.quit();
  sandbox.remove();
}
