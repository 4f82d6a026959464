// The tool-path views on a 100,000-line Fanuc program in the real window,
// beside LinuxCNC's rs274 reading the same moves in the same run:
//   - Ctrl+T in the editor to the finished drawing, right after a change
//     (computed and drawn) and once the card has the result (drawn), and the
//     ratio to rs274, each three times;
//   - the longest gap between animation frames meanwhile, beside the floor
//     (see frames.mjs);
//   - a playback step (forward and back) and a zoom wheel event at 100,000 segments;
//   - Simuler on all 100,000 lines to the window shown and to its finished drawing;
//   - the area opened again on the shared result (the longest gap of its
//     first six frames), against the same opening of a plain panel (a canvas
//     of the area's size, filled once) under our editor and under a bare
//     CodeMirror holding the same text: the browser's floor.
// The program is the one of bench/toolpath_bench.cpp (same generator, same seed).
// Usage: tests/e2e/with_display.sh node bench/page/toolpath.mjs (after make build).
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { createRequire } from 'node:module';

import { makeSandbox, root, startApp } from '../../tests/e2e/harness.mjs';
import { showBareEditor } from './bare-editor.mjs';
import { load, prepare, report } from './frames.mjs';

const LINES = 100000;
const RUNS = 3;
const TAIL_MS = 500;

// The moves of toolpath_bench.cpp: xorshift64 from the same seed.
function moves(count) {
  let seed = 88172645463325252n;
  const mask = (1n << 64n) - 1n;
  const uniform = (lo, hi) => {
    seed ^= (seed << 13n) & mask;
    seed ^= seed >> 7n;
    seed ^= (seed << 17n) & mask;
    return lo + (hi - lo) * Number(seed >> 11n) / 9007199254740992;
  };
  const out = [];
  let x = 50;
  let z = 0;
  for (let n = 0; n < count; n += 1) {
    const m = { g: 0, x: 0, z: 0, r: 0, i: 0, k: 0 };
    switch (n % 5) {
      case 0:
      case 1:
        m.g = n % 5;
        x = uniform(10, 40);
        z = uniform(-80, 2);
        break;
      case 2:
      case 3: {
        m.g = n % 2 ? 3 : 2;
        const dx = uniform(-3, 3);
        const dz = uniform(-3, 3);
        x = Math.min(40, Math.max(10, x + dx));
        z += dz;
        m.r = (n % 10 === 2 ? -1 : 1) * uniform(5, 9);
        break;
      }
      default: {
        m.g = 2;
        const ci = uniform(-4, 4);
        const ck = uniform(-4, 4);
        const cx = x + ci;
        const cz = z + ck;
        const a = uniform(0.2, 1.5);
        const vx = x - cx;
        const vz = z - cz;
        x = cx + vx * Math.cos(a) - vz * Math.sin(a);
        z = cz + vx * Math.sin(a) + vz * Math.cos(a);
        m.i = ci;
        m.k = ck;
      }
    }
    m.x = 2 * x;
    m.z = z;
    out.push(m);
  }
  return out;
}

function program(ms, rs274) {
  const lines = [rs274 ? 'G18 G7 G21 F100' : 'G99 F0.2'];
  for (const m of ms) {
    let line = `G${m.g} X${m.x.toFixed(4)} Z${m.z.toFixed(4)}`;
    if (m.g >= 2) line += m.r !== 0 ? ` R${m.r.toFixed(4)}` : ` I${m.i.toFixed(4)} K${m.k.toFixed(4)}`;
    lines.push(line);
  }
  lines.push(rs274 ? 'M2' : 'M30');
  return `${lines.join('\n')}\n`;
}

const ms = moves(LINES - 2);
const fanuc = program(ms, false);
const folder = mkdtempSync(join(tmpdir(), 'toolpath-page-bench-'));
const ngc = join(folder, 'moves.ngc');
writeFileSync(ngc, program(ms, true));

function rs274Time() {
  const times = [];
  for (let k = 0; k < 3; k += 1) {
    const t0 = process.hrtime.bigint();
    const run = spawnSync('rs274', ['-g', ngc], { stdio: ['ignore', 'ignore', 'ignore'] });
    if (run.status !== 0) throw new Error('rs274 failed (is linuxcnc-uspace installed?)');
    times.push(Number(process.hrtime.bigint() - t0) / 1e6);
  }
  return times.sort((a, b) => a - b)[1];
}

const sandbox = makeSandbox();
const app = await startApp(sandbox, { language: 'fr' });
const { Key } = createRequire(join(root, 'ui', 'package.json'))('selenium-webdriver');
const page = (body, ...args) => app.driver.executeAsyncScript(`
  const done = arguments[arguments.length - 1];
  (async () => { ${body} })().then(done, (e) => done({ error: String(e && e.stack || e) }));`, ...args);
try {
  await prepare(app);
  await app.driver.manage().setTimeouts({ script: 600000 });
  // Counts the page's calls to the core in flight, to start each timing on a quiet page.
  await app.script(`
    window.__inFlight = 0;
    const original = window.fetch;
    window.fetch = (url, init) => {
      window.__inFlight += 1;
      return original(url, init).finally(() => { window.__inFlight -= 1; });
    };`);
  const quiet = () => page(`
    let calm = 0;
    while (calm < 10) {
      const t = performance.now();
      await new Promise((r) => requestAnimationFrame(r));
      calm = window.__inFlight === 0 && performance.now() - t < 50 ? calm + 1 : 0;
    }`);
  await page('await window.__TORNIVEX_TEST_EDITOR__.openTab(arguments[0], null, "long.nc");', fanuc);
  await app.driver.sleep(2000);
  await quiet();
  // The viewer's module, loaded by the page on first use.
  await page(`
    const entry = await (await fetch(document.querySelector('script[type=module]').src)).text();
    window.__toolpathViewer = (await import('/assets/' + /toolpath-view-[A-Za-z0-9]+\\.js/.exec(entry)[0])).toolpathViewer;`);

  // Ctrl+T in the editor to the finished drawing. Its longest gap between
  // frames runs from the key to the unplayed layer drawn too, plus TAIL_MS;
  // the floor is the same window idle for as long right after.
  // TIMELINE=1 prints each Ctrl+T's frames, calls to the core and changes of
  // the area, in ms from the key.
  const timeline = Boolean(process.env.TIMELINE);
  // `edit`, a script run just before the key, changes the text: the card
  // computes its tool path 300 ms after a change, so Ctrl+T then computes it.
  const ctrlT = async (edit = '') => {
    // The key is typed in the editor, focused beforehand as a user's would be:
    // its first focus costs a long frame of its own, not Ctrl+T's.
    await app.script('window.__TORNIVEX_TEST_EDITOR__.appState.editorView.focus();');
    await quiet();
    await page(`
      await window.__frames.flowing();
      const canvas = document.getElementById('toolpath-canvas');
      window.__bench = { start: 0, end: 0, frames: [], marks: [], restore: () => {} };
      const mark = (name) => window.__bench.marks.push([name, performance.now()]);
      if (${timeline}) {
        const area = new MutationObserver(() => mark('area class'));
        area.observe(document.getElementById('toolpath-container'), { attributes: true, attributeFilter: ['class'] });
        const drawn = new MutationObserver(() => mark('drawn ' + canvas.dataset.drawn));
        drawn.observe(canvas, { attributes: true, attributeFilter: ['data-drawn'] });
        const realFetch = window.fetch;
        window.fetch = (url, init) => { mark('fetch ' + String(url).slice(-30)); return realFetch(url, init).finally(() => mark('fetched ' + String(url).slice(-30))); };
        window.__bench.restore = () => { window.fetch = realFetch; area.disconnect(); drawn.disconnect(); };
        const tick = (t) => { window.__bench.frames.push(t); if (!window.__bench.action) requestAnimationFrame(tick); };
        requestAnimationFrame(tick);
      }
      document.addEventListener('keydown', (e) => { if (e.key === 't' && e.ctrlKey && !window.__bench.start) window.__bench.start = performance.now(); }, { capture: true });
      // The drawing of the editor's text, finished after the key (not one still
      // running from before): each text is one character longer than the last,
      // so its length tells it without building the text anew.
      new MutationObserver((_, observer) => {
        const { appState } = window.__TORNIVEX_TEST_EDITOR__;
        if (!window.__bench.start || appState.toolpathData?.text.length !== appState.editorView.state.doc.length) return;
        window.__bench.end = performance.now();
        observer.disconnect();
        (async () => {
          await window.__toolpathViewer.drawing.futureDone;
          await new Promise((r) => setTimeout(r, ${TAIL_MS}));
          const { action, floor } = await window.__frames.stopBesideFloor();
          window.__bench.floor = floor;
          window.__bench.action = action;
        })();
      }).observe(canvas, { attributes: true, attributeFilter: ['data-drawn'] });
      window.__frames.start();
      ${edit}`);
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys('t').keyUp(Key.CONTROL).perform();
    await app.waitFor(() => app.script('return !!window.__bench.action'), 'the drawing', 120000);
    const b = await app.script('window.__bench.restore(); const { restore, ...b } = window.__bench; return b;');
    if (timeline) {
      const t0 = b.start;
      const ev = [...b.frames.map((t, i) => [t, `frame, gap ${(i ? t - b.frames[i - 1] : 0).toFixed(1)}`]), ...b.marks.map(([n, t]) => [t, n]), [b.start, 'key'], [b.end, 'end']];
      ev.sort((a, c) => a[0] - c[0]);
      console.log(ev.map(([t, n]) => `${(t - t0).toFixed(1).padStart(7)} ${n}`).join('\n'));
    }
    return { time: b.end - b.start, gap: b.action.gap, floor: b.floor.gap, load: load() };
  };
  const fold = () => page(`if (!document.getElementById('toolpath-container').classList.contains('collapsed')) {
      document.getElementById('btn-toggle-toolpath').click();
      await new Promise((r) => setTimeout(r, 500));
    }`);
  // One more digit at the end of the first move: its Z moves a little, so the
  // drawing changes (a drawing of the same moves keeps the one shown).
  const EDIT = 'const view = window.__TORNIVEX_TEST_EDITOR__.appState.editorView; view.dispatch({ changes: { from: view.state.doc.line(2).to, insert: "1" } });';
  const shared = [];
  const computed = [];
  for (let run = 0; run < RUNS; run += 1) {
    const rs274 = rs274Time();
    // Folded, the text changed: the card computes it, then Ctrl+T draws the result it shares.
    await fold();
    await page(EDIT);
    await app.driver.sleep(1000);
    shared.push({ ...await ctrlT(), rs274 });
    await quiet();
    // Folded, the text changed by one character, then Ctrl+T at once: computed and drawn.
    await fold();
    computed.push({ ...await ctrlT(EDIT), rs274 });
    await quiet();
  }

  const figures = await page(`
    const frame = () => new Promise((r) => requestAnimationFrame(r));
    const v = window.__toolpathViewer;
    await v.drawing.futureDone;
    const out = { segments: v.getSegments() };
    const stepTimes = (from, dir) => {
      const times = [];
      v.navigateQuiet(from);
      for (let k = 0; k < 40; k += 1) {
        const t0 = performance.now();
        v.navigateQuiet(v.getCurrentIndex() + dir);
        times.push(performance.now() - t0);
      }
      return times;
    };
    const stats = (xs) => ({ median: [...xs].sort((a, b) => a - b)[xs.length >> 1], max: Math.max(...xs) });
    stepTimes(1000, 1);
    stepTimes(1000, -1);
    out.stepForward = stats([...stepTimes(0, 1), ...stepTimes(50000, 1), ...stepTimes(99900, 1)]);
    out.stepBack = stats([...stepTimes(99990, -1), ...stepTimes(50000, -1)]);
    const canvas = document.getElementById('toolpath-canvas');
    const rect = canvas.getBoundingClientRect();
    const wheel = [];
    const wheelDone = [];
    for (let k = 0; k < 6; k += 1) {
      const t0 = performance.now();
      canvas.dispatchEvent(new WheelEvent('wheel', { deltaY: k % 2 ? 100 : -100, clientX: rect.left + rect.width / 2, clientY: rect.top + rect.height / 2, bubbles: true, cancelable: true }));
      wheel.push(performance.now() - t0);
      await v.drawing.renderDone;
      wheelDone.push(performance.now() - t0);
    }
    out.wheel = stats(wheel);
    out.wheelRedrawn = stats(wheelDone);
    const view = window.__TORNIVEX_TEST_EDITOR__.appState.editorView;
    view.dispatch({ selection: { anchor: 0, head: view.state.doc.length } });
    const s0 = performance.now();
    document.getElementById('tp-simulate').click();
    while (document.getElementById('sim-window')?.classList.contains('hidden') !== false) await new Promise((r) => setTimeout(r, 1));
    await frame();
    out.simulateShown = performance.now() - s0;
    const sim = window.__TORNIVEX_TEST_EDITOR__.appState.simWindow;
    await sim.drawing.renderDone;
    out.simulateDrawn = performance.now() - s0;
    return out;`);
  if (figures.error) throw new Error(figures.error);

  // The longest gap of the six frames after an opening, from the frame
  // before it: the area opened again on the result the card shares, then a
  // plain panel of the area's size opened in its place, under our editor and
  // under a bare one.
  const ROUNDS = 5;
  const openingGap = (open, close) => `
    const frame = () => new Promise((r) => requestAnimationFrame(r));
    const gaps = [];
    for (let k = 0; k < ${ROUNDS}; k += 1) {
      for (let calm = 0; calm < 10; calm += 1) await frame();
      const before = await frame();
      ${open}
      let longest = 0;
      let last = before;
      for (let n = 0; n < 6; n += 1) {
        const t = await frame();
        longest = Math.max(longest, t - last);
        last = t;
      }
      gaps.push(longest);
      ${close}
    }
    return gaps;`;
  const toggleArea = `
    window.__TORNIVEX_TEST_EDITOR__.appState.editorView.focus();
    document.getElementById('btn-toggle-toolpath').click();`;
  const folded = "document.getElementById('toolpath-container').classList.contains('collapsed')";
  await page(`document.getElementById('sim-window')?.classList.add('hidden');
    if (!${folded}) document.getElementById('btn-toggle-toolpath').click();
    await new Promise((r) => setTimeout(r, 500));`);
  const areaOpening = await page(openingGap(toggleArea, toggleArea));
  await page(`
    const area = document.getElementById('toolpath-container');
    const panel = document.createElement('div');
    panel.id = 'bench-panel';
    panel.style.cssText = 'flex: none; display: none; height: ' + area.offsetHeight + 'px';
    const canvas = document.getElementById('toolpath-canvas');
    const plain = document.createElement('canvas');
    plain.width = canvas.width;
    plain.height = canvas.height;
    plain.style.cssText = 'width: 100%; height: 100%; display: block';
    panel.append(plain);
    area.before(panel);
    if (!${folded}) throw new Error('the area is open');`);
  const panelOpen = `
    const panel = document.getElementById('bench-panel');
    panel.style.display = 'block';
    const plain = panel.firstChild;
    plain.getContext('2d').fillRect(0, 0, plain.width, plain.height);`;
  const panelClose = "document.getElementById('bench-panel').style.display = 'none';";
  const oursPanel = await page(openingGap(panelOpen, panelClose));
  await showBareEditor(app);
  const barePanel = await page(openingGap(panelOpen, panelClose));
  for (const gaps of [areaOpening, oursPanel, barePanel]) if (gaps.error) throw new Error(gaps.error);
  const f = (n) => n.toFixed(1);
  console.log(`program: ${LINES} lines, ${(fanuc.length / 1e6).toFixed(2)} MB, ${figures.segments} segments`);
  const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
  for (const [label, runs] of [['computed', computed], ['result shared with the card', shared]]) {
    const ratios = runs.map((r) => r.time / r.rs274);
    console.log(`Ctrl+T to finished drawing, ${label}: median ratio to rs274 ${median(ratios).toFixed(3)}`
      + ` [${runs.map((r, i) => `${f(r.time)} ms / ${f(r.rs274)} ms = ${ratios[i].toFixed(3)}`).join(', ')}]`);
  }
  report(`Ctrl+T computed and drawn: key to the drawing finished, plus ${TAIL_MS} ms`, computed);
  report(`Ctrl+T on the result shared with the card: key to the drawing finished, plus ${TAIL_MS} ms`, shared);
  console.log(`playback step forward:              median ${f(figures.stepForward.median)} ms, max ${f(figures.stepForward.max)} ms`);
  console.log(`step back:                          median ${f(figures.stepBack.median)} ms, max ${f(figures.stepBack.max)} ms`);
  console.log(`zoom wheel event (shown stretched): median ${f(figures.wheel.median)} ms, max ${f(figures.wheel.max)} ms`);
  console.log(`zoom wheel event to exact redraw:   median ${f(figures.wheelRedrawn.median)} ms, max ${f(figures.wheelRedrawn.max)} ms`);
  console.log(`Simuler on all lines: shown ${f(figures.simulateShown)} ms, drawn ${f(figures.simulateDrawn)} ms`);
  const gapList = (gaps) => `median ${f([...gaps].sort((a, b) => a - b)[gaps.length >> 1])} ms  [${gaps.map((g) => g.toFixed(0)).join(', ')}]`;
  console.log(`area opened again, result shared:   ${gapList(areaOpening)}`);
  console.log(`  a plain panel, our editor:         ${gapList(oursPanel)}`);
  console.log(`  a plain panel, bare CodeMirror:    ${gapList(barePanel)}`);
} finally {
  await app.quit();
  sandbox.remove();
  rmSync(folder, { recursive: true, force: true });
}
