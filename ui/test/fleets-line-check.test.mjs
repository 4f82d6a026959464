// A value of the reference's line found again on the machines, and the plan
// that changes it across the fleet.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { checkHit, planChange, relativeToReference, valeurDans } from '../src/fleets/line-check-model.js';

// "40." selected in "G0 X40. Z2.".
const check = { search_text: '40.', line: 1, before: 'G0 X', after: ' Z2.' };

test('the value between the same texts, or null', () => {
  assert.equal(valeurDans('G0 X38. Z2.', 'G0 X', ' Z2.'), '38.');
  assert.equal(valeurDans('G0 X40. Z2. M8', 'G0 X', ' Z2.'), null);
  assert.equal(valeurDans('G0 X', 'G0 X', ' Z2.'), null);
  assert.equal(valeurDans('g0 X40. Z2.', 'G0 X', ' Z2.'), null);
});

test('each machine is identical, different, on another line, shorter or absent', () => {
  // The machine's line as the core reads it: null past its last line,
  // undefined when its program could not be read.
  const cases = [
    ['G0 X40. Z2.', 'Identical', '40.'],
    ['G0 X38. Z2.', 'Different', '38.'],
    ['G0 X40. Z2. M8', 'OtherLine', null],
    [null, 'NotFound', null, '(programme plus court)'],
    [undefined, 'NotFound', null, '(programme absent)'],
  ];
  for (const [line, status, found, context] of cases) {
    const hit = checkHit(line, check);
    assert.equal(hit.status, status, String(line));
    assert.equal(hit.found_text, found);
    assert.equal(hit.context_line, context ?? line);
  }
});

test('only programs under the reference machine are checked', () => {
  assert.equal(relativeToReference('/f/', 'M01', '/f/M01/sub/A.MPF'), 'sub/A.MPF');
  assert.equal(relativeToReference('/f', 'M01', '/f/M02/A.MPF'), null);
  assert.equal(relativeToReference('/f', 'M01', '/f/m01/A.MPF'), null);
});

test('the change plan writes line feeds, skips the ones already set and names the ones left', () => {
  const targets = [
    { name: 'modèle', path: '/f/M01/A', text: 'N1\r\nG0 X40. Z2.\r\n' },
    { name: 'M02', path: '/f/M02/A', text: 'N1\nG0 X38. Z2.\n' },
    { name: 'M03', path: '/f/M03/A', text: 'N1\nG0 X45. Z2.\n' },
    { name: 'M04', path: '/f/M04/A', text: 'N1\nG1 X38. Z2.\n' },
    { name: 'M05', path: '/f/M05/A', text: null, error: 'introuvable' },
  ];
  const plan = planChange(targets, check, '45.');
  assert.deepEqual(plan.writes.map((w) => [w.path, w.content]), [['/f/M01/A', 'N1\nG0 X45. Z2.\n'], ['/f/M02/A', 'N1\nG0 X45. Z2.\n']]);
  assert.deepEqual(plan.changes, ['• modèle : 40. → 45.', '• M02 : 38. → 45.']);
  assert.deepEqual(plan.left, ['M04 (ligne différente depuis la vérification)', 'M05 (introuvable)']);
  assert.equal(plan.writes[0].read, targets[0].text);
});
