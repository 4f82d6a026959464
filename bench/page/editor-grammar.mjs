// The editor's pure parts on a 100,000-line program: tokenizing every line
// with each grammar (what colouring the whole text costs, as after Ctrl+End
// through the whole file) and turning core columns into editor offsets.
// Prints the median of 7 runs of each, in milliseconds.
//   node bench/page/editor-grammar.mjs

import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const require = createRequire(join(root, 'ui', 'package.json'));
const { StringStream } = await import(pathToFileURL(require.resolve('@codemirror/language')));
const { fanucToken, siemensToken } = await import(pathToFileURL(join(root, 'ui/src/editor/tokenizers.js')));
const { scalarColumnToOffset } = await import(pathToFileURL(join(root, 'ui/src/editor/checks.js')));

const LINES = 100000;
const siemens = Array.from({ length: LINES }, (_, i) => (i % 50 === 0
  ? `; Phase ${i} : ebauche`
  : `N${(i + 1) * 10} G1 X${(i % 997) * 0.01} Z-${(i % 313) * 0.05} F0.2 ; passe`));
const fanuc = Array.from({ length: LINES }, (_, i) => (i % 50 === 0
  ? `(PHASE ${i})`
  : `N${(i + 1) * 10} G01 X${(i % 997) * 0.01} Z-${(i % 313) * 0.05} F0.2 #1=[#2+1]`));
const astral = Array.from({ length: LINES }, (_, i) => `MSG("🔧 ${i}") G1 X${i} F0.2`);

function median(run, times = 7) {
  const xs = [];
  for (let i = 0; i < times; i++) {
    const t = process.hrtime.bigint();
    run();
    xs.push(Number(process.hrtime.bigint() - t) / 1e6);
  }
  xs.sort((a, b) => a - b);
  return xs[xs.length >> 1];
}

function tokenizeAll(lines, token) {
  let count = 0;
  for (const line of lines) {
    const stream = new StringStream(line, 4, 2);
    while (!stream.eol()) {
      token(stream, {});
      stream.start = stream.pos;
      count++;
    }
  }
  return count;
}

const report = (name, ms) => console.log(`${name.padEnd(44)} ${ms.toFixed(1)} ms`);
report('Siemens 840D grammar, 100,000 lines', median(() => tokenizeAll(siemens, siemensToken)));
report('Fanuc grammar, 100,000 lines', median(() => tokenizeAll(fanuc, fanucToken)));
report('core columns to offsets, 100,000 astral lines', median(() => {
  let sum = 0;
  for (const line of astral) sum += scalarColumnToOffset(line, 14);
  return sum;
}));
