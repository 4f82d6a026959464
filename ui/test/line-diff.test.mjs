import { test } from 'node:test';
import assert from 'node:assert/strict';
import { diffOps } from '../src/diff/line-diff.js';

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
