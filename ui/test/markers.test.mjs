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

test('an edit spanning many lines carries the marks, then compares again after the pause', async () => {
  const { EditorState } = await import('@codemirror/state');
  const { markersField, recomputeMarkers } = await import('../src/markers/field.js');
  const lines = Array.from({ length: 20_000 }, (_, i) => `N${i + 1} G1 X${i % 7}`);
  let state = EditorState.create({ doc: lines.join('\n'), extensions: [markersField] });
  const marked = () => {
    const found = [];
    for (let it = state.field(markersField).marks.iter(); it.value; it.next()) found.push(state.doc.lineAt(it.from).number);
    return found;
  };
  state = state.update({ changes: { from: state.doc.line(3).to, insert: ' M8' } }).state;
  assert.deepEqual([marked(), state.field(markersField).stale], [[3], false]);
  const [near, far] = [state.doc.line(10), state.doc.line(19_990)];
  state = state.update({ changes: [{ from: near.from, insert: 'G4 P1\n' }, { from: far.to, insert: ' M9' }] }).state;
  assert.deepEqual([marked(), state.field(markersField).stale], [[3], true]);
  state = state.update({ changes: { from: 0, insert: 'N0\n' } }).state;
  assert.deepEqual([marked(), state.field(markersField).stale], [[4], true]);
  state = state.update({ effects: recomputeMarkers.of(null) }).state;
  assert.deepEqual([marked(), state.field(markersField).stale], [[1, 4, 11, 19_992], false]);
});

test('typing within one line marks it modified until it reads as saved again', async () => {
  const { EditorState } = await import('@codemirror/state');
  const { markersField } = await import('../src/markers/field.js');
  let state = EditorState.create({ doc: 'N1 G0\nN2 G1 X5\nN3 M30', extensions: [markersField] });
  const at = state.doc.line(2).to;
  const marked = () => {
    const found = [];
    for (let it = state.field(markersField).marks.iter(); it.value; it.next()) found.push(state.doc.lineAt(it.from).number);
    return found;
  };
  const steps = [
    [{ from: at, insert: '.2' }, [2]],
    [{ from: at, to: at + 2, insert: '' }, []],
    [{ from: at - 1, to: at, insert: '7' }, [2]],
    [{ from: at - 1, to: at, insert: '5' }, []],
  ];
  for (const [changes, expected] of steps) {
    state = state.update({ changes }).state;
    assert.deepEqual(marked(), expected);
  }
});
