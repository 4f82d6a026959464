// Change markers: the cost of one keystroke at line 50,000 of a 100,000-line
// program (the marks are recomputed inside the keystroke's transaction).
// Run: node bench/page/markers.mjs
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
// The module build of the state package, the one the page's modules import.
const { EditorState } = await import(pathToFileURL(join(root, 'ui/node_modules/@codemirror/state/dist/index.js')));
const { markersField } = await import(pathToFileURL(join(root, 'ui/src/markers/field.js')));

const lines = Array.from({ length: 100_000 }, (_, i) => `N${(i + 1) * 10} G1 X${(i % 97) / 2} Z-${i % 13}.5 F0.2`);
let state = EditorState.create({ doc: lines.join('\n'), extensions: [markersField] });
const at = state.doc.line(50_000).to;
const times = [];
for (let k = 0; k < 200; k++) {
  const start = performance.now();
  state = state.update({ changes: { from: at + k, insert: '1' } }).state;
  times.push(performance.now() - start);
}
times.sort((a, b) => a - b);
const marks = state.field(markersField).marks.size;
console.log(`keystroke at line 50,000 of 100,000: median ${times[100].toFixed(3)} ms, max ${times[199].toFixed(3)} ms (${marks} mark)`);
