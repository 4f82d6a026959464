import { test } from 'node:test';
import assert from 'node:assert/strict';
import { changeMarkers } from '../src/markers/model.js';

const base = ['a', 'b', 'c', 'd', 'e', 'f', 'g'];

test('markers name only the lines that changed', () => {
  const cases = [
    [['a', 'b', 'c', 'x', 'y', 'd', 'e', 'f', 'g'], [[4, 'inserted'], [5, 'inserted']]],
    [['a', 'b', 'c', 'g'], [[3, 'deleted']]],
    [['b', 'c', 'd', 'e', 'f', 'g'], [[1, 'deleted']]],
    [['a', 'B', 'c', 'd', 'e', 'f', 'g', 'h'], [[2, 'modified'], [8, 'inserted']]],
    [['a', 'B', 'X', 'c', 'd', 'e', 'f', 'g'], [[2, 'modified'], [3, 'inserted']]],
    [base, []],
  ];
  for (const [current, expected] of cases) {
    assert.deepEqual(changeMarkers(base, current).map((m) => [m.line, m.kind]), expected, current.join());
  }
});

test('two real changes around an early empty line give two marks', () => {
  const saved = Array.from({ length: 2100 }, (_, i) => (i === 500 ? '' : `N${i} G1 X${i}`));
  const current = saved.slice();
  current[0] = '';
  current[2099] = 'M30';
  assert.deepEqual(changeMarkers(saved, current), [{ line: 1, kind: 'modified' }, { line: 2100, kind: 'modified' }]);
});

test('lines are counted from the first line given', () => {
  assert.deepEqual(changeMarkers(['x'], ['x', 'y'], 50000), [{ line: 50001, kind: 'inserted' }]);
  assert.deepEqual(changeMarkers(['x', 'y'], ['y'], 50000), [{ line: 49999, kind: 'deleted' }]);
});
