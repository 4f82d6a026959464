import { test } from 'node:test';
import assert from 'node:assert/strict';
import { MAX_TOASTS, TOAST_KINDS, toastsBeyondCap } from '../src/notices/toast.js';

test('at most five notices stay: the oldest beyond the fifth leave', () => {
  const newestFirst = ['n7', 'n6', 'n5', 'n4', 'n3', 'n2', 'n1'];
  assert.equal(MAX_TOASTS, 5);
  assert.deepEqual(toastsBeyondCap(newestFirst), ['n2', 'n1']);
  assert.deepEqual(toastsBeyondCap(newestFirst.slice(0, 5)), []);
});

test('notice kinds with their symbol, colour and duration', () => {
  assert.deepEqual(
    Object.entries(TOAST_KINDS).map(([kind, k]) => [kind, k.symbol, k.color, k.duration]),
    [
      ['success', '✓', '#4EC9B0', 3000], ['error', '✗', '#F44747', 5000],
      ['warning', '⚠', '#CCA700', 5000], ['info', 'ℹ', '#0078D4', 3000],
    ],
  );
});
