// The tool-path views on a 100,000-line Fanuc program in the real window,
// beside LinuxCNC's rs274 reading the same moves in the same run:
//   - Ctrl+T (or, before the editor exists, the viewer's computation given the
//     text) to the finished drawing, and its ratio to rs274;
//   - the longest gap between animation frames meanwhile;
//   - a playback step (forward and back) and a zoom wheel event at 100,000 segments;
//   - Simuler on all 100,000 lines to the window shown and to its finished drawing.
// The program is the one of bench/toolpath_bench.cpp (same generator, same seed).
// Usage: tests/e2e/with_display.sh node bench/page/toolpath.mjs (after make build).
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { makeSandbox, startApp } from '../../tests/e2e/harness.mjs';

const LINES = 100000;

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

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const sandbox = makeSandbox();
const app = await startApp(sandbox);
try {
  await app.script('localStorage.setItem("tornivex_langue", "fr"); location.reload();');
  await app.waitFor(() => app.script('return document.readyState === "complete" && document.documentElement.lang === "fr"'), 'page');
  await app.script('window.__toolpathProgram = arguments[0];', fanuc);
  const rs274 = rs274Time();

  // One page-side run: draws the program (warm, then timed), steps, zooms, simulates.
  const figures = await app.driver.executeAsyncScript(`
    const done = arguments[0];
    const text = window.__toolpathProgram;
    const frame = () => new Promise((r) => requestAnimationFrame(r));
    (async () => {
      const entry = await (await fetch(document.querySelector('script[type=module]').src)).text();
      const m = await import('/assets/' + /toolpath-view-[A-Za-z0-9]+\\.js/.exec(entry)[0]);
      const source = (t) => ({ text: t, dialect: 'fanuc', system: 'A', chemin: null });
      // Frame gaps while the work runs.
      let probing = true; let last = performance.now(); let gap = 0;
      const tick = (t) => { gap = Math.max(gap, t - last); last = t; if (probing) requestAnimationFrame(tick); };
      const out = {};
      await m.showToolpathFor(source('G0 X1 Z1'));
      for (const run of ['warm', 'timed']) {
        await m.showToolpathFor(source('G0 X1 Z1'));
        await frame();
        const t = run === 'warm' ? text : text + ' ';
        probing = true; gap = 0; last = performance.now(); requestAnimationFrame(tick);
        const t0 = performance.now();
        await m.showToolpathFor(source(t));
        out[run + 'Draw'] = performance.now() - t0;
        probing = false;
        out[run + 'Gap'] = gap;
      }
      const v = m.toolpathViewer;
      out.segments = v.getSegments();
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
      const forward = [...stepTimes(0, 1), ...stepTimes(50000, 1), ...stepTimes(99900, 1)];
      const back = [...stepTimes(99990, -1), ...stepTimes(50000, -1)];
      out.stepForward = { median: forward.sort((a, b) => a - b)[20], max: Math.max(...forward) };
      out.stepBack = { median: back.sort((a, b) => a - b)[20], max: Math.max(...back) };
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
      out.wheel = { median: wheel.sort((a, b) => a - b)[3], max: Math.max(...wheel) };
      out.wheelRedrawn = { median: wheelDone.sort((a, b) => a - b)[3], max: Math.max(...wheelDone) };
      const lines = text.split('\\n');
      const s0 = performance.now();
      const shown = m.simulateLinesOfText(source(text + ' '), 1, lines.length);
      await frame();
      out.simulateShown = performance.now() - s0;
      await shown;
      out.simulateDrawn = performance.now() - s0;
      done(out);
    })().catch((e) => done({ error: String(e && e.stack || e) }));`);
  if (figures.error) throw new Error(figures.error);
  const f = (n) => n.toFixed(1);
  console.log(`program: ${LINES} lines, ${(fanuc.length / 1e6).toFixed(2)} MB, ${figures.segments} segments`);
  console.log(`rs274 on the same moves:            ${f(rs274)} ms`);
  console.log(`computation to finished drawing:    ${f(figures.timedDraw)} ms (first run ${f(figures.warmDraw)} ms)   ratio to rs274 ${(figures.timedDraw / rs274).toFixed(3)}`);
  console.log(`longest gap between frames:         ${f(figures.timedGap)} ms (first run ${f(figures.warmGap)} ms)`);
  console.log(`playback step forward:              median ${f(figures.stepForward.median)} ms, max ${f(figures.stepForward.max)} ms`);
  console.log(`step back:                          median ${f(figures.stepBack.median)} ms, max ${f(figures.stepBack.max)} ms`);
  console.log(`zoom wheel event (shown stretched): median ${f(figures.wheel.median)} ms, max ${f(figures.wheel.max)} ms`);
  console.log(`zoom wheel event to exact redraw:   median ${f(figures.wheelRedrawn.median)} ms, max ${f(figures.wheelRedrawn.max)} ms`);
  console.log(`Simuler on all lines: shown ${f(figures.simulateShown)} ms, drawn ${f(figures.simulateDrawn)} ms`);
} finally {
  await app.quit();
  sandbox.remove();
  rmSync(folder, { recursive: true, force: true });
}
