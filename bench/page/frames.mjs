// The frame rule of the page benchmarks: this machine draws through a
// software renderer, so an action's longest gap between two animation frames
// is judged against the window's own floor measured in the same run, the
// longest gap of the same window idle for as long right after the action (or,
// where a benchmark says so, of the same view opened with nothing to compute).
// The rule: longest gap ≤ 50 ms, or ≤ floor + 17 ms.
import { loadavg } from 'node:os';

export const GAP_LIMIT_MS = 50;
export const FLOOR_MARGIN_MS = 17;

// Page script: `window.__frames.start()` records the longest gap between two
// frames from then on; `window.__frames.stop()` ends it and answers
// { gap, frames, ms } (ms: the time recorded); `window.__frames.idle(ms)`
// records the idle page for `ms` and answers the same; `flowing()` waits for
// frames to come regularly; `stopBesideFloor()` ends the recording and
// answers { action, floor }, the floor recorded for as long once frames flow
// again; `until(test)` resolves once `test()` holds.
export const RECORDER = `
  if (!window.__frames) {
    const recorder = {
      running: false, last: 0, gap: 0, frames: 0, since: 0,
      tick(now) {
        if (!recorder.running) return;
        recorder.gap = Math.max(recorder.gap, now - recorder.last);
        recorder.last = now;
        recorder.frames++;
        requestAnimationFrame(recorder.tick);
      },
      start() {
        recorder.running = true;
        recorder.since = recorder.last = performance.now();
        recorder.gap = 0;
        recorder.frames = 0;
        requestAnimationFrame(recorder.tick);
      },
      stop() {
        recorder.running = false;
        const now = performance.now();
        // A gap still open at the end counts too.
        const gap = Math.max(recorder.gap, now - recorder.last);
        return { gap, frames: recorder.frames, ms: now - recorder.since };
      },
      idle(ms) {
        recorder.start();
        return new Promise((resolve) => setTimeout(() => resolve(recorder.stop()), ms));
      },
      // Resolves once 30 frames in a row came less than 40 ms apart.
      async flowing() {
        let quiet = 0;
        let last = performance.now();
        while (quiet < 30) {
          await new Promise((r) => requestAnimationFrame(r));
          const now = performance.now();
          quiet = now - last < 40 ? quiet + 1 : 0;
          last = now;
        }
      },
      async stopBesideFloor() {
        const action = recorder.stop();
        // A stall that outlasts the action would be taken for the floor.
        await recorder.flowing();
        return { action, floor: await recorder.idle(action.ms) };
      },
      until: (test) => new Promise((resolve) => {
        const poll = () => (test() ? resolve() : setTimeout(poll, 5));
        poll();
      }),
    };
    window.__frames = recorder;
  }`;

// Readies the window of `app` for measuring: a long script time-out, the
// page loaded, the recorder in it.
export async function prepare(app) {
  await app.driver.manage().setTimeouts({ script: 300000 });
  await app.waitFor(() => app.script('return !!window.__TORNIVEX_TEST_EDITOR__'), 'the page');
  await app.script(RECORDER);
}

// Page script: `painted(then)` calls `then` once the next frame is painted
// (and `afterPaint()` resolves then), from a task queued in the frame's
// callback: it runs on the page's thread right after that frame's rendering,
// as the page's own pace.js waits for a paint. (A MessageChannel message,
// queued the same way, is not tied to the frame here: in a burst of keys it
// often came only after the next key was taken, 10-15 ms after the frame was
// drawn, and timed that wait instead.)
export const PAINTED = `
  const painted = (then) => requestAnimationFrame(() => setTimeout(then, 0));
  const afterPaint = () => new Promise(painted);`;

export const load = () => loadavg().map((x) => x.toFixed(1)).join(' ');

export const withinRule = (gap, floor) => gap <= GAP_LIMIT_MS || gap <= floor + FLOOR_MARGIN_MS;

const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];

// One line per run and a summary line for `label`: `runs` is a list of
// { gap, floor, load }.
export function report(label, runs) {
  console.log(label);
  for (const [i, { gap, floor, load: avg }] of runs.entries()) {
    console.log(`  run ${i + 1}: longest gap ${gap.toFixed(0)} ms, floor ${floor.toFixed(0)} ms`
      + ` (limit ${Math.max(GAP_LIMIT_MS, floor + FLOOR_MARGIN_MS).toFixed(0)} ms) ${withinRule(gap, floor) ? 'ok' : 'OVER'};`
      + ` load average ${avg}`);
  }
  const held = runs.filter(({ gap, floor }) => withinRule(gap, floor)).length;
  console.log(`  median gap ${median(runs.map((r) => r.gap)).toFixed(0)} ms, median floor`
    + ` ${median(runs.map((r) => r.floor)).toFixed(0)} ms; within the rule in ${held} of ${runs.length} runs`);
}
