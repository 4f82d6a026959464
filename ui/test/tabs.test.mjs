import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  FOLDER_COLORS, folderOf, getDirectoryFromPath, getFolderColor, isPlainName, joinPath, lastComponent, renamedTitle, samePath,
  smartTruncatePath, tabIconKind, toLineFeeds,
} from '../src/tabs/paths.js';
import { guessFamily, parseFamilies } from '../src/tabs/family-guess.js';

test('paths are Linux paths: exact identity, "/" only', () => {
  assert.equal(samePath('/p/Prog.nc', '/p/prog.nc'), false);
  assert.equal(samePath('/p/prog.nc', '/p/prog.nc'), true);
  assert.equal(samePath(null, null), false);
  assert.equal(getDirectoryFromPath('/home/a/p.nc'), '/home/a/');
  assert.equal(getDirectoryFromPath('p.nc'), '');
  assert.equal(folderOf('/home/a/p.nc'), '/home/a');
  assert.equal(folderOf('/p.nc'), '/');
  assert.equal(lastComponent('/home/a/back\\slash.nc'), 'back\\slash.nc');
  assert.equal(joinPath('/home/a', 'b.mpf'), '/home/a/b.mpf');
  assert.equal(joinPath('/', 'b.mpf'), '/b.mpf');
  assert.equal(joinPath(null, 'b.mpf'), 'b.mpf');
});

test('folder colours: one per folder, none without path', () => {
  assert.equal(getFolderColor(null), null);
  assert.equal(getFolderColor('/a/x.nc'), getFolderColor('/a/y.mpf'));
  assert.ok(FOLDER_COLORS.includes(getFolderColor('/a/x.nc')));
});

test('long paths keep their first two parts and the file name', () => {
  const path = `/home/${'d'.repeat(51)}/atelier/programmes/p.nc`;
  assert.equal(path.length, 81);
  assert.equal(smartTruncatePath(path), `/home/…/p.nc`);
  assert.equal(smartTruncatePath(path.slice(1)), path.slice(1));
});

test('renamed titles keep the old extension; nothing for empty or equal names', () => {
  assert.equal(renamedTitle('prog.mpf', 'essai'), 'essai.mpf');
  assert.equal(renamedTitle('prog.nc', ' essai.spf '), 'essai.spf');
  assert.equal(renamedTitle('Sans titre', 'x'), 'x.mpf');
  assert.equal(renamedTitle('prog.mpf', '  '), null);
  assert.equal(renamedTitle('prog.mpf', 'prog'), null);
});

test('a name stays in its folder: no "/", no "..", no NUL', () => {
  for (const name of ['essai.mpf', 'O1000.', '.cache.nc', 'a b.nc', 'x\\y.nc']) assert.equal(isPlainName(name), true, name);
  for (const name of ['../evade.mpf', 'sous/p.nc', '/p.nc', '...mpf', 'a..b.nc', 'p\0.nc']) assert.equal(isPlainName(name), false, name);
});

test('tab icons and line feeds', () => {
  assert.equal(tabIconKind(null), 'home');
  assert.equal(tabIconKind({ filePath: null }), 'plain');
  assert.equal(tabIconKind({ filePath: '/a/P.MPF' }), 'program');
  assert.equal(tabIconKind({ filePath: '/a/m.tnxmodel' }), 'model');
  assert.equal(tabIconKind({ filePath: '/a/notes.txt' }), 'plain');
  assert.equal(toLineFeeds('a\r\nb\rc\n'), 'a\nb\nc\n');
});

test('the machine is guessed from the family folder', () => {
  const families = parseFamilies(JSON.stringify([
    { name: 'F1', path: '/pieces/F1/', mode: 'subfolder', modelSubfolder: 'Tour1' },
    { name: 'F2', path: '/pieces/F2', mode: 'flat', modelFilePath: '/pieces/F2/m.nc' },
  ]));
  assert.deepEqual(parseFamilies('nope'), []);
  const tour2 = guessFamily('/pieces/F1/Tour2/p.nc', families);
  assert.equal(tour2.machine, 'Tour2');
  assert.equal(tour2.isModel, false);
  assert.equal(guessFamily('/pieces/F1/Tour1/p.nc', families).isModel, true);
  assert.equal(guessFamily('/pieces/F2/m.nc', families).isModel, true);
  assert.equal(guessFamily('/pieces/f1/Tour2/p.nc', families), null);
});
