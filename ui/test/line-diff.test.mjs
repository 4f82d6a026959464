import { test } from 'node:test';
import assert from 'node:assert/strict';
import { diffEdit, diffOps } from '../src/diff/line-diff.js';

// Replays an edit: the lines of B it keeps or adds, in order, and the lines of A it keeps or removes.
function replay(ops, a, b) {
  const fromA = [];
  const toB = [];
  for (let k = 0; k < ops.length; k += 3) {
    if (ops[k] !== 2) fromA.push(a[ops[k + 1]]);
    if (ops[k] !== 1) toB.push(b[ops[k + 2]]);
    if (ops[k] === 0) assert.equal(a[ops[k + 1]], b[ops[k + 2]]);
  }
  assert.deepEqual(fromA, a);
  assert.deepEqual(toB, b);
}

test('a spent step budget still gives a whole edit, the gap removed then added', () => {
  const a = Array.from({ length: 3000 }, (_, i) => `a${i % 7}`);
  const b = Array.from({ length: 3000 }, (_, i) => `a${i % 5}`);
  for (const steps of [Infinity, 100, 0]) replay(diffOps(a, b, 0, steps), a, b);
  const spent = diffOps(['x', 'p', 'q', 'y'], ['x', 'q', 'p', 'y'], 0, 0);
  assert.deepEqual(Array.from(spent), [0, 0, 0, 1, 1, -1, 1, 2, -1, 2, -1, 1, 2, -1, 2, 0, 3, 3]);
});

// A program of `count` distinct lines, as a text's lines are.
const program = (count) => Array.from({ length: count }, (_, i) => `N${(i + 1) * 10} G1 X${i % 97} Z-${i % 13}.5`);

// `a` with `count` edits spread over it, in turn a changed line (removed
// and added), an inserted line and a deleted line; `changed` counts the lines they touch.
function scattered(a, count) {
  const b = a.slice();
  let changed = 0;
  const step = Math.floor(a.length / (count + 1));
  for (let k = count; k >= 1; k--) {
    const at = k * step;
    if (k % 3 === 0) { b[at] += ' M8'; changed += 2; }
    else if (k % 3 === 1) { b.splice(at, 0, `G4 P${k}`); changed += 1; }
    else { b.splice(at, 1); changed += 1; }
  }
  return { b, changed };
}

const cycle = (count, period, shift = 0) => Array.from({ length: count }, (_, i) => `G1 X${(i + shift) % period}`);

test('edits are aligned exactly: anchors, empty lines, spent budgets', () => {
  const big = program(100_000);
  const bulk = scattered(big, 300);
  const early = Array.from({ length: 2100 }, (_, i) => (i === 500 ? '' : `N${i} G1 X${i}`));
  const earlyEdited = early.slice();
  earlyEdited[0] = '';
  earlyEdited[2099] = 'M30';
  const moved = program(3000);
  const movedEdited = [...moved.slice(0, 10), ...moved.slice(11), moved[10]];
  const repeated = cycle(6000, 40);
  const repeatedEdited = repeated.map((line, i) => (i % 1000 === 500 ? 'G0 Z5' : line));
  const cases = [
    ['identical texts', big, big.slice(), {}, 0, false],
    ['300 scattered edits in 100,000 lines', big, bulk.b, {}, bulk.changed, false],
    ['the same under a small budget: anchors need none', big, bulk.b, { steps: 1000 }, bulk.changed, false],
    ['2,100 lines, an early empty line emptied and the last line changed', early, earlyEdited, {}, 4, false],
    ['a unique line moved to the end', moved, movedEdited, {}, 2, false],
    ['no unique line: the bisection finds the six changes', repeated, repeatedEdited, {}, 12, false],
    ['no unique line and no budget: one block, marked approximate', repeated, cycle(6000, 41, 20), { steps: 10 }, 12_000, true],
    ['no common line at all is exact', ['a', 'b'], ['c'], { tableCells: 0 }, 3, false],
  ];
  for (const [name, a, b, options, changed, approximate] of cases) {
    const edit = diffEdit(a, b, options);
    replay(edit.ops, a, b);
    let count = 0;
    for (let k = 0; k < edit.ops.length; k += 3) if (edit.ops[k] !== 0) count++;
    assert.equal(count, changed, name);
    assert.equal(edit.approximate, approximate, name);
  }
});
