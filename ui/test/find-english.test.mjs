import './support/english.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { replacementQuestion, replacementSummary } from '../src/find/texts.js';

test('the texts of a replacement across tabs, in English', () => {
  assert.equal(replacementSummary(1, 3), '1 replacement made in 3 tabs.');
  assert.equal(replacementSummary(0, 1), '0 replacements made in 1 tab.');
  assert.equal(replacementQuestion('T1', '$1', 'all-tabs'), 'Replace "T1" with "$1" in ALL open tabs?');
  assert.equal(replacementQuestion('T1', '', 'same-folder'), 'Replace "T1" with "" in the tabs in the same folder?');
});
