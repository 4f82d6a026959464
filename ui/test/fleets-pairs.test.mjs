// Lines of a program against its model: the pairing, the counts and the moves
// that carry model lines over, and the replay of those moves on other programs.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { applyBlock, applyEntry, blocksOf, pairLines, replayEdits, runDifferences } from '../src/fleets/line-pairs.js';

const kinds = (entries) => entries.map((e) => e.kind);

test('pairing: block numbers and blanks pair lines whose raw text still differs', () => {
  const cases = [
    // [model, file, ignoreN, ignoreSpaces, kinds]
    [['N10 G0 X10'], ['N20 G0 X10'], true, true, ['equal-diff']],
    [['N10 G0 X10'], ['N20 G0 X10'], false, true, ['removed', 'added']],
    [['G0  X10'], ['G0 X10'], true, true, ['equal-diff']],
    [['G0  X10'], ['G0 X10'], true, false, ['removed', 'added']],
    [['  G0 X10 '], ['G0 X10'], true, true, [null]],
    [['N10 G0 X10'], ['N10 G0 X10'], true, true, [null]],
  ];
  for (const [model, file, n, s, expected] of cases) assert.deepEqual(kinds(pairLines(model, file, n, s)), expected, `${model} / ${file}`);
});

test('the step count takes the longer side of each run and each differing pair', () => {
  const model = ['A', 'B', 'C', 'D', 'N1 E'];
  const file = ['A', 'X', 'Y', 'Z', 'D', 'N2 E'];
  const entries = pairLines(model, file, true, true);
  assert.equal(runDifferences(entries), 4);
});

test('insert, delete and replace carry model lines over and say what they did', () => {
  const model = ['TOP', 'A', 'B', 'N10 C'];
  const file = ['A', 'X', 'N20 C'];
  let entries = pairLines(model, file, true, true);
  const lines = [...file];
  const top = entries.findIndex((e) => e.kind === 'removed' && model[e.lineA - 1] === 'TOP');
  assert.deepEqual(applyEntry(entries, top, model, lines), { type: 'inserer', ancre: null, ligne: 'TOP' });
  assert.deepEqual(lines, ['TOP', 'A', 'X', 'N20 C']);
  entries = pairLines(model, lines, true, true);
  const x = entries.findIndex((e) => e.kind === 'added');
  assert.deepEqual(applyEntry(entries, x, model, lines), { type: 'supprimer', avant: 'X' });
  entries = pairLines(model, lines, true, true);
  const b = entries.findIndex((e) => e.kind === 'removed');
  assert.deepEqual(applyEntry(entries, b, model, lines), { type: 'inserer', ancre: 'A', ligne: 'B' });
  entries = pairLines(model, lines, true, true);
  const c = entries.findIndex((e) => e.kind === 'equal-diff');
  assert.deepEqual(applyEntry(entries, c, model, lines), { type: 'remplacer', avant: 'N20 C', apres: 'N10 C' });
  assert.deepEqual(lines, model);
  assert.equal(applyEntry(pairLines(model, lines, true, true), 0, model, lines), null);
});

test('blocks are runs of two or more marked rows, applied from the last', () => {
  const model = ['A', 'B', 'C', 'D', 'E'];
  const file = ['A', 'x', 'y', 'D', 'q', 'E'];
  const entries = pairLines(model, file, true, true);
  const blocks = blocksOf(entries);
  assert.equal(blocks.length, 1);
  const [from, to] = blocks[0];
  const lines = [...file];
  applyBlock(entries, from, to, model, lines);
  assert.deepEqual(lines, ['A', 'B', 'C', 'D', 'q', 'E']);
});

test('replay: lines found once only, inserts refused where the line already stands', () => {
  const edits = [{ type: 'remplacer', avant: 'S200', apres: 'S180' }];
  assert.equal(replayEdits(['A', ' S200 ', 'B'], edits), 'A\nS180\nB');
  assert.equal(replayEdits(['S200', 'S200'], edits), null);
  assert.equal(replayEdits(['A'], edits), null);
  const insert = [{ type: 'inserer', ancre: 'A', ligne: 'M8' }];
  assert.equal(replayEdits(['A', 'B'], insert), 'A\nM8\nB');
  assert.equal(replayEdits(['A', 'M8', 'B'], insert), null);
  assert.equal(replayEdits(['B'], [{ type: 'inserer', ancre: null, ligne: 'TOP' }]), 'TOP\nB');
  assert.equal(replayEdits(['A', 'X', 'B'], [{ type: 'supprimer', avant: 'X' }, { type: 'inserer', ancre: 'A', ligne: 'Y' }]), 'A\nY\nB');
});
