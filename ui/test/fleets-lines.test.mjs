import { test } from 'node:test';
import assert from 'node:assert/strict';
import { splitComment, splitLines } from '../src/diff/lines.js';
import { diffLines, diffOps, normalizeLine } from '../src/diff/line-diff.js';

test('lines are cut at CR LF, CR and LF', () => {
  assert.deepEqual(splitLines('a\r\nb\rc\nd'), ['a', 'b', 'c', 'd']);
  assert.deepEqual(splitLines('a\r\n'), ['a', '']);
});

test('comments split by dialect', () => {
  const cases = [
    ['N10 G0 X1 (APPROCHE) (RAPIDE);', 'fanuc', 'N10 G0 X1    ', 'APPROCHE · RAPIDE'],
    ['N10 G0 X1 (OUVERT', 'fanuc', 'N10 G0 X1  ', 'OUVERT'],
    ['N10 G0 X1 ; approche ', 'siemens840d', 'N10 G0 X1 ', 'approche'],
    ['N10 G0 X1', 'siemens840d', 'N10 G0 X1', ''],
  ];
  for (const [line, dialect, code, commentaire] of cases) {
    assert.deepEqual(splitComment(line, dialect), { code, commentaire }, line);
  }
});

test('block numbers and spaces are normalised on request', () => {
  assert.equal(normalizeLine('  n20  G0   X10 ', true, true), 'G0 X10');
  assert.equal(normalizeLine('N20 G0', true, false), 'G0');
  assert.equal(normalizeLine('N20 G0', false, true), 'N20 G0');
  for (const [line, expected] of [['G0\tX0', 'G0 X0'], [' G0', 'G0'], ['G0 ', 'G0'], ['\u00a0G0', 'G0'], ['G0 X0', 'G0 X0'], ['', '']]) {
    assert.equal(normalizeLine(line, false, true), expected, JSON.stringify(line));
  }
});

test('a replaced line comes out as removed then added', () => {
  assert.deepEqual(diffLines(['a', 'b', 'c'], ['a', 'x', 'c']).map((e) => [e.type, e.lineA, e.lineB, e.text]), [
    ['equal', 1, 1, 'a'], ['removed', 2, null, 'b'], ['added', null, 2, 'x'], ['equal', 3, 3, 'c'],
  ]);
});

// The full-table walk without any shortcut, for comparison.
function reference(a, b) {
  const n = a.length; const m = b.length;
  const t = Array.from({ length: n + 1 }, () => new Array(m + 1).fill(0));
  for (let i = 1; i <= n; i++) for (let j = 1; j <= m; j++) {
    t[i][j] = a[i - 1] === b[j - 1] ? t[i - 1][j - 1] + 1 : Math.max(t[i - 1][j], t[i][j - 1]);
  }
  const out = [];
  let i = n; let j = m;
  while (i > 0 || j > 0) {
    if (i > 0 && j > 0 && a[i - 1] === b[j - 1]) { out.push([0, i - 1, j - 1]); i--; j--; }
    else if (j > 0 && (i === 0 || t[i][j - 1] >= t[i - 1][j])) { out.push([2, -1, j - 1]); j--; }
    else { out.push([1, i - 1, -1]); i--; }
  }
  return { ops: out.reverse(), lcs: t[n][m] };
}

function triples(flat) {
  const out = [];
  for (let k = 0; k < flat.length; k += 3) out.push([flat[k], flat[k + 1], flat[k + 2]]);
  return out;
}

test('the bisection keeps the longest common subsequence of the full table', () => {
  let seed = 7;
  const random = () => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed / 2147483648; };
  for (let round = 0; round < 400; round++) {
    const alphabet = 1 + Math.floor(random() * 4);
    const line = () => String.fromCharCode(97 + Math.floor(random() * alphabet));
    const a = Array.from({ length: Math.floor(random() * 14) }, line);
    const b = Array.from({ length: Math.floor(random() * 14) }, line);
    const expected = reference(a, b);
    for (const cells of [1, 4_000_000]) {
      const ops = triples(diffOps(a, b, cells));
      assert.equal(ops.filter((o) => o[0] === 0).length, expected.lcs, `${a} / ${b}`);
      // Every line of each side appears once, in order.
      assert.deepEqual(ops.filter((o) => o[1] >= 0).map((o) => o[1]), a.map((_, i) => i));
      assert.deepEqual(ops.filter((o) => o[2] >= 0).map((o) => o[2]), b.map((_, j) => j));
    }
    // Without a common head or tail the table's walk is kept entry for entry.
    if (a[0] !== b[0] && a.at(-1) !== b.at(-1)) assert.deepEqual(triples(diffOps(a, b)), expected.ops);
  }
});

test('100,000 lines with three changes align without a full table', () => {
  const a = Array.from({ length: 100_000 }, (_, i) => `N${i} G1 X${i % 97}`);
  const b = a.slice();
  b[10] = 'changed'; b.splice(50_000, 0, 'inserted'); b.splice(90_000, 1);
  const entries = diffLines(a, b);
  assert.equal(entries.filter((e) => e.type !== 'equal').length, 4);
});
