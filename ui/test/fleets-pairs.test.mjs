// Lines of a program against its model: the pairing, the counts and the moves
// that carry model lines over, and the replay of those moves on other programs.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { align, applyBlock, applyEntry, blocksOf, pairing, replayEdits, runDifferences } from '../src/fleets/line-pairs.js';

const pairLines = (model, file, n, s) => pairing(model, file, n, s).entries;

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
  const p = pairing(model, ['A', 'X', 'N20 C'], true, true);
  const apply = (kind, line) => {
    const i = p.entries.findIndex((e) => e.kind === kind && (line === undefined || model[e.lineA - 1] === line));
    const edit = applyEntry(p, i);
    align(p);
    return edit;
  };
  assert.deepEqual(apply('removed', 'TOP'), { type: 'inserer', ancre: null, ligne: 'TOP' });
  assert.deepEqual(p.fileLines, ['TOP', 'A', 'X', 'N20 C']);
  assert.deepEqual(apply('added'), { type: 'supprimer', avant: 'X' });
  assert.deepEqual(apply('removed'), { type: 'inserer', ancre: 'A', ligne: 'B' });
  assert.deepEqual(apply('equal-diff'), { type: 'remplacer', avant: 'N20 C', apres: 'N10 C' });
  assert.deepEqual(p.fileLines, model);
  assert.deepEqual(p.normB, pairing(model, model, true, true).normB, 'the normalised lines follow the edits');
  assert.equal(applyEntry(p, 0), null);
});

test('blocks are runs of two or more marked rows, applied from the last', () => {
  const p = pairing(['A', 'B', 'C', 'D', 'E'], ['A', 'x', 'y', 'D', 'q', 'E'], true, true);
  const blocks = blocksOf(p.entries);
  assert.equal(blocks.length, 1);
  applyBlock(p, ...blocks[0]);
  assert.deepEqual(p.fileLines, ['A', 'B', 'C', 'D', 'q', 'E']);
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
