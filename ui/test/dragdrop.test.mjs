import { test } from 'node:test';
import assert from 'node:assert/strict';
import { baseName, dropNotices, extensionOf, failureText, isAcceptedFile, openDropped } from '../src/dragdrop/dragdrop.js';
import { createI18n } from '../src/i18n.js';

test('accepted names by extension, in any case, the whole name without a point', () => {
  const cases = [
    ['a.mpf', true], ['c.NC', true], ['x.GCode', true], ['model.tnxmodel', true], ['TAP', true],
    ['b.txt', false], ['prog', false], ['archive.nc.bak', false], ['.spf', true], ['dossier', false],
  ];
  for (const [name, accepted] of cases) assert.equal(isAcceptedFile(name), accepted, name);
  assert.equal(extensionOf('A.B.MPF'), 'mpf');
  assert.equal(extensionOf('TAP'), 'tap');
});

test('the name of a dropped path is its last component on either separator', () => {
  assert.equal(baseName('/home/u/prog/a.mpf'), 'a.mpf');
  assert.equal(baseName('C:\\prog\\b.txt'), 'b.txt');
  assert.equal(baseName('/home/u/dir.nc/x'), 'x');
});

test('a drop opens the accepted files in order and counts the others', async () => {
  const opened = [];
  const counts = await openDropped(['/p/a.mpf', '/p/b.txt', '/q/c.NC'], baseName, async (path) => {
    await new Promise((resolve) => setTimeout(resolve, path === '/p/a.mpf' ? 5 : 0));
    opened.push(path);
    return true;
  });
  assert.deepEqual(opened, ['/p/a.mpf', '/q/c.NC'], 'each opening is awaited before the next');
  assert.deepEqual(counts, { opened: 2, failed: [], ignored: 1 });
});

test('only what really opened counts; a failure of the opening itself is kept with its reason', async () => {
  // opener answer per file, expected counts
  const cases = [
    ['refused or reported by the opener', async () => false, { opened: 0, failed: [], ignored: 1 }],
    ['no answer', async () => undefined, { opened: 0, failed: [], ignored: 1 }],
    ['no opener', async () => { throw new Error('service openFileFromPath is not available'); },
      { opened: 0, failed: [['a.mpf', 'service openFileFromPath is not available'], ['c.NC', 'service openFileFromPath is not available']], ignored: 1 }],
    ['one of two', async (path) => path.endsWith('c.NC'), { opened: 1, failed: [], ignored: 1 }],
    ['unreadable text', async (path) => { if (path.endsWith('a.mpf')) throw 'lecture refusée'; return true; },
      { opened: 1, failed: [['a.mpf', 'lecture refusée']], ignored: 1 }],
  ];
  for (const [name, open, expected] of cases) {
    assert.deepEqual(await openDropped(['/p/a.mpf', '/p/b.txt', '/q/c.NC'], baseName, open), expected, name);
  }
  assert.equal(failureText('a.mpf', 'lecture refusée'), 'Ouverture impossible : a.mpf : lecture refusée');
});

test('the notices of a drop, ignored first', () => {
  assert.deepEqual(dropNotices(2, 1), [
    ['1 fichier ignoré — formats acceptés : gcode, nc, ngc, mpf, spf, cnc, tap, tnxmodel', 'warning'],
    ['2 fichiers ouverts', 'success'],
  ]);
  assert.deepEqual(dropNotices(1, 3).map(([m]) => m.split(' —')[0]), ['3 fichiers ignorés', '1 fichier ouvert']);
  assert.deepEqual(dropNotices(0, 0), []);
});

test('English texts of a drop', () => {
  const en = createI18n({ language: 'en', warn: () => {} });
  assert.equal(`${en.countWithNoun(3, 'fichier')} ${en.nounForCount(3, 'ignoré')}`, '3 files ignored');
  assert.equal(en.translateMessage(failureText('a.mpf', 'lecture refusée')), 'Could not open a.mpf: lecture refusée');
});
