import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Text } from '@codemirror/state';
import { compareLines, deleteLinesChange, hunkChange, lineCopyChange } from '../src/compare/model.js';

const hunks = (a, b, options) => compareLines(a.split('\n'), b.split('\n'), options).hunks
  .map(({ a: la, na, b: lb, nb }) => [la, na, lb, nb]);

test('runs of differing lines, with and without the options', () => {
  const cases = [
    ['G0 X0\nG1 X5', 'G0 X0\nG1 X5', {}, []],
    ['N10 G0 X0\nN20 G1 X5', 'N30 G0 X0\nN40 G1 X6', { ignoreN: true }, [[2, 1, 2, 1]]],
    ['N10 G0 X0\nN20 G1 X5', 'N30 G0 X0\nN40 G1 X6', {}, [[1, 2, 1, 2]]],
    ['N10 G0 X0\nG0 X0', 'G0 X0\nN20 G0 X0', { ignoreN: true }, []],
    ['G0  X0\nG1 X5  ', 'G0 X0\nG1 X5', {}, []],
    ['G0  X0\nG1 X5  ', 'G0 X0\nG1 X5', { ignoreSpaces: false }, [[1, 2, 1, 2]]],
    ['A\nB\nC\nD', 'A\nX\nD', {}, [[2, 2, 2, 1]]],
    ['A\nD', 'A\nB\nC\nD', {}, [[2, 0, 2, 2]]],
    ['B\nC\nD', 'D', {}, [[1, 2, 1, 0]]],
  ];
  for (const [a, b, options, expected] of cases) assert.deepEqual(hunks(a, b, options), expected, `${a} / ${b}`);
});

test('100,000 lines differing in three places give three runs', () => {
  const a = Array.from({ length: 100_000 }, (_, i) => `N${i + 1} G1 X${i % 50}`);
  const b = a.slice();
  b[20] = 'G4 P1';
  b.splice(50_000, 0, 'M1', 'M0');
  b.splice(90_000, 3);
  const result = compareLines(a, b);
  assert.equal(result.approximate, false);
  assert.deepEqual(result.hunks.map((h) => [h.a, h.na, h.b, h.nb]), [[21, 1, 21, 1], [50_001, 0, 50_001, 2], [89_999, 3, 90_001, 0]]);
});

function apply(doc, change) {
  return doc.replace(change.from, change.to ?? change.from, Text.of((change.insert ?? '').split('\n'))).toString();
}

test('the arrows edit whole lines, at the first line too', () => {
  const doc = (text) => Text.of(text.split('\n'));
  const cases = [
    // [left, right, hunk index, direction, result on the written side]
    ['A\nB\nC', 'A\nX\nC', 0, 'right', 'A\nB\nC'],
    ['A\nB\nC', 'A\nX\nC', 0, 'left', 'A\nX\nC'],
    ['A\nC', 'A\nX\nY\nC', 0, 'right', 'A\nC'],
    ['X\nY\nA', 'A', 0, 'right', 'X\nY\nA'],
    ['A\nB', 'A', 0, 'right', 'A\nB'],
    ['A', 'X\nA', 0, 'right', 'A'],
    ['A\nB\nC\nD', 'A\nX\nD', 0, 'left', 'A\nX\nD'],
    ['A\nB\nC\nD\nE', 'A\nX\nD\nY', 1, 'left', 'A\nB\nC\nD\nY'],
  ];
  for (const [left, right, index, direction, expected] of cases) {
    const [a, b] = [doc(left), doc(right)];
    const hunk = compareLines(left.split('\n'), right.split('\n')).hunks[index];
    const [source, target] = direction === 'right' ? [a, b] : [b, a];
    assert.equal(apply(target, hunkChange(hunk, direction, source, target)), expected, `${left} / ${right} ${direction}`);
  }
});

test('one line is copied onto its pair, or after the run; deleting takes its line break', () => {
  const left = Text.of(['A', 'B1', 'B2', 'B3', 'C']);
  const right = Text.of(['A', 'X', 'C']);
  const [hunk] = compareLines(left.toJSON(), right.toJSON()).hunks;
  assert.equal(apply(right, lineCopyChange(hunk, 'right', 2, left, right)), 'A\nB1\nC');
  assert.equal(apply(right, lineCopyChange(hunk, 'right', 4, left, right)), 'A\nX\nB3\nC');
  assert.equal(apply(left, lineCopyChange(hunk, 'left', 2, right, left)), 'A\nX\nB2\nB3\nC');
  const start = Text.of(['X', 'A']);
  const [first] = compareLines(['A'], start.toJSON()).hunks;
  assert.equal(apply(Text.of(['A']), lineCopyChange(first, 'left', 1, start, Text.of(['A']))), 'X\nA');
  const cases = [[1, 1, 'B1\nB2\nB3\nC'], [2, 3, 'A\nB3\nC'], [5, 5, 'A\nB1\nB2\nB3'], [1, 5, '']];
  for (const [first_, last, expected] of cases) assert.equal(apply(left, deleteLinesChange(left, first_, last)), expected);
});
