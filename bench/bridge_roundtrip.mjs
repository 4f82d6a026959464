// Round trip of a command through the window's bridge, timed in the page:
// a 5 MB program read with `read_file` and the trivial
// `fichiers_au_lancement`; prints the median latency of each (median of
// the means of batches of calls, as the page's clock is coarse).
//   node bench/bridge_roundtrip.mjs <program file>   (DISPLAY set)

import { makeSandbox, startApp } from '../tests/e2e/harness.mjs';

const file = process.argv[2];
const sandbox = makeSandbox();
const app = await startApp(sandbox);
try {
  const timings = await app.driver.executeAsyncScript(`
    const [file, done] = arguments;
    const invoke = window.__TORNIVEX__.core.invoke;
    const median = (xs) => { xs.sort((a, b) => a - b); return xs[xs.length >> 1]; };
    (async () => {
      // The page's clock counts whole milliseconds: each sample is the mean
      // of a batch of calls made one after the other.
      const measure = async (batches, size, call) => {
        for (let i = 0; i < 3; i++) await call();  // warm-up
        const xs = [];
        for (let b = 0; b < batches; b++) {
          const t = performance.now();
          for (let i = 0; i < size; i++) await call();
          xs.push((performance.now() - t) / size);
        }
        return median(xs);
      };
      let answer = null;
      const read = await measure(15, 4, async () => {
        try { answer = await invoke('read_file', { path: file }); }
        catch (e) { answer = { error: String(e) }; }
      });
      const trivial = await measure(31, 50, () => invoke('fichiers_au_lancement'));
      const size = answer && answer.error ? answer.error : JSON.stringify(answer).length + ' bytes of JSON';
      return { read, trivial, size };
    })().then(done, (e) => done({ error: String(e) }));`, file);
  if (timings.error) throw new Error(timings.error);
  console.log(`bridge  read_file 5 MB          median ${timings.read.toFixed(2)} ms  (answer: ${timings.size})`);
  console.log(`bridge  fichiers_au_lancement   median ${(timings.trivial * 1000).toFixed(0)} µs`);
} finally {
  await app.quit();
  sandbox.remove();
}
