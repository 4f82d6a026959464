import { test } from 'node:test';
import assert from 'node:assert/strict';
import { clampSize, parsePanelStates } from '../src/frame/frame.js';

test('dragged sizes stay within their limits', () => {
  assert.deepEqual([clampSize(900, 150, 600), clampSize(20, 150, 600), clampSize(412, 150, 600)], [600, 150, 412]);
});

test('stored fold states: JSON object, else nothing', () => {
  assert.deepEqual(parsePanelStates('{"panel-left":true,"panel-right":false,"toolpath-container":false}'),
    { 'panel-left': true, 'panel-right': false, 'toolpath-container': false });
  for (const text of [null, 'pas du JSON', 'null', '3']) assert.equal(parsePanelStates(text), null, String(text));
});
