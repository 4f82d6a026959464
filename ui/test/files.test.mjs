import { test } from 'node:test';
import assert from 'node:assert/strict';
import { deduplicateTitle, getNextTitle, newProgramTitle } from '../src/files/titles.js';

const tabs = (...titles) => titles.map((title) => ({ title, filePath: null }));

test('new program titles: numbered from 2 with the gaps reused', () => {
  assert.equal(getNextTitle('Sans titre', []), 'Sans titre.mpf');
  assert.equal(getNextTitle('Sans titre', tabs('Sans titre.mpf')), 'Sans titre 2.mpf');
  assert.equal(getNextTitle('Sans titre', tabs('Sans titre.mpf', 'Sans titre 2.mpf')), 'Sans titre 3.mpf');
  assert.equal(getNextTitle('Sans titre', tabs('Sans titre.mpf', 'Sans titre 3.mpf')), 'Sans titre 2.mpf');
  assert.equal(getNextTitle('Sans titre', tabs('Sans titre 2.mpf')), 'Sans titre 3.mpf');
});

test('typed names get .mpf and a number only against an unsaved tab of that name', () => {
  assert.equal(newProgramTitle('  ', []), 'Sans titre.mpf');
  assert.equal(newProgramTitle('piece', []), 'piece.mpf');
  assert.equal(newProgramTitle('piece.MPF', []), 'piece.MPF');
  assert.equal(newProgramTitle('piece', tabs('piece.mpf')), 'piece 2.mpf');
  assert.equal(newProgramTitle('Piece', tabs('piece.mpf', 'PIECE 2.mpf')), 'Piece 3.mpf');
  assert.equal(newProgramTitle('piece', [{ title: 'piece.mpf', filePath: '/p/piece.mpf' }]), 'piece.mpf');
  assert.equal(deduplicateTitle('autre.mpf', tabs('piece.mpf')), 'autre.mpf');
});
