// The side-by-side comparison's line diff without the window: two
// 100,000-line programs with a few hundred differences (changed, inserted
// and deleted lines spread over the whole text), lines normalised as the
// view does (white space collapsed); then the worst case for the bound, two
// 100,000-line texts of repeated lines with nothing in common, where Myers'
// search stops at its cap and the comparison is marked approximate.
// Run: node --expose-gc bench/page/compare-diff.mjs
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const { compareLines } = await import(pathToFileURL(join(root, 'ui/src/compare/model.js')));
const programs = await import('./compare-programs.mjs');
const { LINES } = programs;

// Lines as the view gets them: cut from one text.
const cut = (lines) => lines.join('\n').split('\n');
const [left, right] = [cut(programs.left), cut(programs.right)];
const repeatedA = cut(Array.from({ length: LINES }, (_, i) => `G1 X${i % 50}`));
const repeatedB = cut(Array.from({ length: LINES }, (_, i) => `G0 Z${i % 53}`));

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const gc = globalThis.gc ?? (() => {});
const used = () => { const m = process.memoryUsage(); return m.heapUsed + m.arrayBuffers; };

function measure(name, a, b) {
  const times = [];
  const added = [];
  let result;
  for (let run = 0; run < 7; run++) {
    gc();
    const before = used();
    const start = performance.now();
    result = compareLines(a, b);
    times.push(performance.now() - start);
    // Everything allocated during the run and not collected yet: an upper bound.
    added.push((used() - before) / 2 ** 20);
  }
  console.log(`${name}: median ${median(times).toFixed(0)} ms (max ${Math.max(...times).toFixed(0)}), `
    + `added memory median ${median(added).toFixed(1)} MiB (max ${Math.max(...added).toFixed(1)}), `
    + `${result.hunks.length} runs${result.approximate ? ', approximate' : ''}`);
}

if (!globalThis.gc) console.log('(run with --expose-gc for the memory figures)');
measure('100,000 lines, 300 scattered edits', left, right);
measure('100,000 repeated lines, nothing in common (the cap)', repeatedA, repeatedB);
