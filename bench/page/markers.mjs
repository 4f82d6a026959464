// Change markers: the cost of one keystroke at line 50,000 of a 100,000-line
// program (the marks are recomputed inside the keystroke's transaction); of
// one change touching 300 lines spread over the whole program (a replace
// all): the change itself (the marks follow the text), the comparison run
// once typing pauses, and a keystroke typed after it.
// Run: node bench/page/markers.mjs
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
// The module build of the state package, the one the page's modules import.
const { EditorState } = await import(pathToFileURL(join(root, 'ui/node_modules/@codemirror/state/dist/index.js')));
const { markersField, recomputeMarkers } = await import(pathToFileURL(join(root, 'ui/src/markers/field.js')));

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
const pause = [];
const after = [];
for (let runs = 0; runs < 7; runs++) {
  let edited = fresh();
  const changes = [];
  for (let k = 1; k <= 300; k++) {
    const line = edited.doc.line(k * 333);
    if (k % 3 === 0) changes.push({ from: line.to, insert: ' M8' });
    else if (k % 3 === 1) changes.push({ from: line.from, insert: 'G4 P1\n' });
    else changes.push({ from: line.from, to: line.to + 1 });
  }
  let start = performance.now();
  edited = edited.update({ changes }).state;
  bulk.push(performance.now() - start);
  start = performance.now();
  edited = edited.update({ effects: recomputeMarkers.of(null) }).state;
  pause.push(performance.now() - start);
  const key = edited.doc.line(50_000).to;
  start = performance.now();
  edited = edited.update({ changes: { from: key, insert: '1' } }).state;
  after.push(performance.now() - start);
  if (runs === 0) console.log(`(${edited.field(markersField).marks.size} marks)`);
}
const figures = (times, digits = 1) => `median ${median(times).toFixed(digits)} ms, max ${Math.max(...times).toFixed(digits)} ms`;
console.log(`300 scattered lines changed at once in 100,000: the change ${figures(bulk, 2)}`);
console.log(`  the comparison once typing pauses: ${figures(pause)}`);
console.log(`  one keystroke after it: ${figures(after, 2)}`);
