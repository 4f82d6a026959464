// Change markers: the cost of one keystroke at line 50,000 of a 100,000-line
// program (the marks are recomputed inside the keystroke's transaction), and
// of one change touching 300 lines spread over the whole program (a replace
// all, a paste over a selection of many lines).
// Run: node bench/page/markers.mjs
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
// The module build of the state package, the one the page's modules import.
const { EditorState } = await import(pathToFileURL(join(root, 'ui/node_modules/@codemirror/state/dist/index.js')));
const { markersField } = await import(pathToFileURL(join(root, 'ui/src/markers/field.js')));

const lines = Array.from({ length: 100_000 }, (_, i) => `N${(i + 1) * 10} G1 X${(i % 97) / 2} Z-${i % 13}.5 F0.2`);
const fresh = () => EditorState.create({ doc: lines.join('\n'), extensions: [markersField] });
const median = (times) => times.sort((a, b) => a - b)[Math.floor(times.length / 2)];

let state = fresh();
const at = state.doc.line(50_000).to;
const times = [];
for (let k = 0; k < 200; k++) {
  const start = performance.now();
  state = state.update({ changes: { from: at + k, insert: '1' } }).state;
  times.push(performance.now() - start);
}
const marks = state.field(markersField).marks.size;
console.log(`keystroke at line 50,000 of 100,000: median ${median(times).toFixed(3)} ms, max ${Math.max(...times).toFixed(3)} ms (${marks} mark)`);

// 300 edits, one in every 333 lines: a third change a line, a third insert
// one, a third delete one.
const bulk = [];
for (let runs = 0; runs < 7; runs++) {
  const base = fresh();
  const changes = [];
  for (let k = 1; k <= 300; k++) {
    const line = base.doc.line(k * 333);
    if (k % 3 === 0) changes.push({ from: line.to, insert: ' M8' });
    else if (k % 3 === 1) changes.push({ from: line.from, insert: 'G4 P1\n' });
    else changes.push({ from: line.from, to: line.to + 1 });
  }
  const start = performance.now();
  const after = base.update({ changes }).state;
  bulk.push(performance.now() - start);
  if (runs === 0) console.log(`(${after.field(markersField).marks.size} marks)`);
}
console.log(`300 scattered lines changed at once in 100,000: median ${median(bulk).toFixed(1)} ms, max ${Math.max(...bulk).toFixed(1)} ms`);
