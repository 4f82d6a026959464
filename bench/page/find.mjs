// Find and replace in the real window on a 100,000-line program: "Tout" of
// the block-number preset (every line) from the click to the painted text,
// checked to be one undoable step; the count of a preset from the pick to
// the counter; a key at line 50,000 to its paint while the "Codes G" preset
// marks the text, and with the panel closed. Prints milliseconds (the page's
// clock counts whole ms).
//   TORNIVEX_BINARY=$PWD/build/tornivex tests/e2e/with_display.sh node bench/page/find.mjs

import { writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { makeSandbox, root, startApp } from '../../tests/e2e/harness.mjs';
import { PAINTED } from './frames.mjs';

const { Key } = createRequire(join(root, 'ui', 'package.json'))('selenium-webdriver');

const LINES = 100000;
const RUNS = 5;
const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];

const sandbox = makeSandbox();
const lines = Array.from({ length: LINES }, (_, i) => `N${(i + 1) * 10} G1 X${(i % 997) * 0.01} Z-${(i % 313) * 0.05} F0.2`);
const file = join(sandbox.work, 'p.mpf');
writeFileSync(file, `${lines.join('\n')}\nM30\n`);
const app = await startApp(sandbox, { language: 'fr' });
const page = (body, ...args) => app.driver.executeAsyncScript(`
  const done = arguments[arguments.length - 1];
  const hook = window.__TORNIVEX_TEST_EDITOR__;
  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
  ${PAINTED}
  const until = async (test) => { while (!test()) await frame(); };
  // Waits for the work an edit starts later (checks, modal card) to be done:
  // then 30 frames in a row come less than 40 ms apart.
  const idle = async () => {
    await new Promise((r) => setTimeout(r, 1200));
    let quiet = 0;
    let last = performance.now();
    while (quiet < 30) {
      await frame();
      const now = performance.now();
      quiet = now - last < 40 ? quiet + 1 : 0;
      last = now;
    }
  };
  const counter = () => document.getElementById('sp-count').textContent;
  const pick = (label) => {
    document.querySelector('[data-action="find.patterns"]').click();
    [...document.querySelectorAll('.sp-dd-item')].find((e) => e.textContent === label).click();
  };
  (async () => { ${body} })().then(done, (e) => done({ error: String(e) }));`, ...args);

try {
  await app.waitFor(() => app.script('return !!window.__TORNIVEX_TEST_EDITOR__'), 'page');
  await page('await hook.openFile(arguments[0]); document.getElementById("btn-replace").click(); await afterPaint();', file);
  const total = `1/${LINES}`;

  // The count of a preset: from the pick to the counter.
  const counts = [];
  for (let run = 0; run < RUNS; run++) {
    counts.push(await page(`
      document.getElementById('sp-find').value = '';
      document.getElementById('sp-find').dispatchEvent(new Event('input'));
      await until(() => counter() === '0/0');
      await idle();
      const t = performance.now();
      pick('Numéros de bloc (N...)');
      await until(() => counter() === arguments[0]);
      await afterPaint();
      return performance.now() - t;`, total));
  }

  // "Tout" of the preset, then one undo back to the program.
  const replaces = [];
  let oneStep = true;
  for (let run = 0; run < RUNS; run++) {
    const answer = await page(`
      const view = hook.appState.editorView;
      const before = view.state.doc;
      await idle();
      const t = performance.now();
      document.querySelector('[data-action="find.replaceAll"]').click();
      await until(() => hook.appState.editorView.state.doc !== before);
      await afterPaint();
      const elapsed = performance.now() - t;
      const changed = !hook.appState.editorView.state.doc.line(1).text.startsWith('N');
      hook.runAction('edit.undo');
      await afterPaint();
      const back = hook.appState.editorView.state.doc.eq(before);
      await until(() => counter() === arguments[0]);
      return { elapsed, changed, back };`, total);
    if (answer.error) throw new Error(answer.error);
    replaces.push(answer.elapsed);
    oneStep &&= answer.changed && answer.back;
  }

  // Typing at line 50,000: with every G code marked, then with the panel closed.
  const typing = async () => {
    await page(`
      const view = hook.appState.editorView;
      const at = view.state.doc.line(50000).to;
      view.dispatch({ selection: { anchor: at }, scrollIntoView: true });
      view.focus();
      await idle();
      window.__keys = [];
      if (!window.__keyListener) {
        window.__keyListener = true;
        document.addEventListener('keydown', () => {
          const t = performance.now();
          painted(() => window.__keys.push(performance.now() - t));
        }, { capture: true });
      }`);
    const content = await app.driver.findElement({ css: '.cm-content' });
    for (let k = 0; k < 30; k++) {
      await content.sendKeys(k % 2 ? Key.BACK_SPACE : '1');
      await app.driver.sleep(40);
    }
    await app.driver.sleep(500);
    return app.script('return window.__keys');
  };
  await page(`
    document.getElementById('sp-find').value = '';
    document.getElementById('sp-find').dispatchEvent(new Event('input'));
    await until(() => counter() === '0/0');
    pick('Codes G');
    await until(() => counter() === arguments[0]);`, total);
  const marked = await typing();
  await page('hook.runAction("find.hide"); await afterPaint();');
  const closed = await typing();

  console.log(`count of "Numéros de bloc (N...)" over ${LINES.toLocaleString('en')} lines, pick to counter: median ${median(counts).toFixed(0)} ms (${counts.map((x) => x.toFixed(0)).join(', ')})`);
  console.log(`"Tout" of "Numéros de bloc (N...)" (${LINES.toLocaleString('en')} replacements), click to painted text: median ${median(replaces).toFixed(0)} ms (${replaces.map((x) => x.toFixed(0)).join(', ')}); one undo restores the program: ${oneStep}`);
  for (const [what, keys] of [['with "Codes G" marked', marked], ['with the panel closed', closed]]) {
    console.log(`key to paint at line 50,000 ${what}: median ${median(keys).toFixed(0)} ms, max ${Math.max(...keys).toFixed(0)} ms (${keys.length} keys)`);
  }
} finally {
  await app.quit();
  sandbox.remove();
}
