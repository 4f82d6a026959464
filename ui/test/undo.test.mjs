import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createUndo, sameText, shortPath } from '../src/undo/index.js';

// A file system in memory with snapshots taken on every overwrite that changes bytes.
function memoryCore(files, { failWrite = null, failVersionsAfterWrite = null } = {}) {
  const versions = new Map();
  let next = 1;
  const writtenOnce = new Set();
  return {
    files,
    async checkFile(path) {
      return { exists: files.has(path) };
    },
    async fileVersions(path) {
      if (failVersionsAfterWrite === path && writtenOnce.has(path)) throw 'historique illisible';
      return (versions.get(path) ?? []).map((v) => ({ id: v.id }));
    },
    async writeFile(path, content) {
      if (failWrite === path) throw 'disque plein';
      writtenOnce.add(path);
      if (files.has(path) && files.get(path) !== content) {
        versions.set(path, [{ id: `v${next++}`, text: files.get(path) }, ...(versions.get(path) ?? [])]);
      }
      files.set(path, content);
    },
    async readFile(path) {
      if (!files.has(path)) throw `Impossible de lire ${path} : absent`;
      return files.get(path);
    },
    async restoreFileVersion(path, id) {
      const version = versions.get(path).find((v) => v.id === id);
      files.set(path, version.text);
    },
    async copierFichierNouveau(source, cible) {
      if (files.has(cible)) throw `${cible} existe déjà : rien n'a été copié`;
      files.set(cible, files.get(source));
    },
    async supprimerFichierInchange(path, attendu) {
      assert.equal(files.get(path), attendu);
      files.delete(path);
    },
  };
}

function setup(initial, options) {
  const core = memoryCore(new Map(Object.entries(initial)), options);
  const reports = [];
  const undo = createUndo(core, async (...r) => reports.push(r));
  return { core, reports, ...undo };
}

test('a write then its undo puts every file back', async () => {
  const t = setup({ '/p/M1/A.MPF': 'G0\r\nM30\r\n', '/p/M2/A.MPF': 'G1\n' });
  const result = await t.ecrireAnnulable('Corriger 2 machines', [
    { path: '/p/M1/A.MPF', content: 'G0 X1\nM30\n' },
    { path: '/p/M2/A.MPF', content: 'G1 X1\n' },
  ]);
  assert.deepEqual(result, { ok: 2 });
  assert.deepEqual(t.derniereAction(), { libelle: 'Corriger 2 machines', n: 2 });
  const summary = await t.annulerDerniereAction();
  assert.equal(summary, 'Annulé « Corriger 2 machines » : 2 fichiers remis');
  assert.equal(t.core.files.get('/p/M1/A.MPF'), 'G0\r\nM30\r\n');
  assert.equal(t.core.files.get('/p/M2/A.MPF'), 'G1\n');
  assert.deepEqual(t.reports, [[summary, 'success']]);
  assert.equal(await t.annulerDerniereAction(), 'rien à annuler');
});

test('a write stops at the first failure and names it by its short path', async () => {
  const t = setup({ '/p/M1/A.MPF': 'a\n', '/p/M2/A.MPF': 'b\n', '/p/M3/A.MPF': 'c\n' }, { failWrite: '/p/M2/A.MPF' });
  const result = await t.ecrireAnnulable('x', [
    { path: '/p/M1/A.MPF', content: 'A\n' },
    { path: '/p/M2/A.MPF', content: 'B\n' },
    { path: '/p/M3/A.MPF', content: 'C\n' },
  ]);
  assert.deepEqual(result, { ok: 1, erreur: 'M2/A.MPF : disque plein' });
  assert.equal(t.core.files.get('/p/M3/A.MPF'), 'c\n');
  assert.equal(t.derniereAction().n, 1);
});

test('a file written whose snapshot cannot be read back is counted and named as not undoable', async () => {
  const t = setup({ '/p/M1/A.MPF': 'a\n' }, { failVersionsAfterWrite: '/p/M1/A.MPF' });
  const result = await t.ecrireAnnulable('x', [{ path: '/p/M1/A.MPF', content: 'A\n' }]);
  assert.deepEqual(result, { ok: 1, erreur: 'M1/A.MPF : historique illisible (écrit, non annulable)' });
  assert.equal(t.derniereAction(), null);
});

test('content holding a carriage return is refused before anything is written', async () => {
  const t = setup({ '/p/M1/A.MPF': 'a\n' });
  const result = await t.ecrireAnnulable('x', [{ path: '/p/M1/A.MPF', content: 'A\r\n' }]);
  assert.equal(result.ok, 0);
  assert.match(result.erreur, /^M1\/A\.MPF : /);
  assert.equal(t.core.files.get('/p/M1/A.MPF'), 'a\n');
});

test('a write that changes nothing is not remembered and keeps the earlier action', async () => {
  const t = setup({ '/p/M1/A.MPF': 'a\n', '/p/M2/A.MPF': 'b\n' });
  await t.ecrireAnnulable('first', [{ path: '/p/M1/A.MPF', content: 'A\n' }]);
  assert.deepEqual(await t.ecrireAnnulable('second', [{ path: '/p/M2/A.MPF', content: 'b\n' }]), { ok: 0 });
  assert.equal(t.derniereAction().libelle, 'first');
});

test('an undo leaves a file edited since, and puts back the others', async () => {
  const t = setup({ '/p/M1/A.MPF': 'a\n', '/p/M2/A.MPF': 'b\n' });
  await t.ecrireAnnulable('Fix', [{ path: '/p/M1/A.MPF', content: 'A\n' }, { path: '/p/M2/A.MPF', content: 'B\n' }]);
  t.core.files.set('/p/M2/A.MPF', 'edited\n');
  const summary = await t.annulerDerniereAction();
  assert.equal(summary, 'Annulé « Fix » : 1 fichier remis — laissés : M2/A.MPF (modifié depuis)');
  assert.equal(t.core.files.get('/p/M1/A.MPF'), 'a\n');
  assert.equal(t.core.files.get('/p/M2/A.MPF'), 'edited\n');
  assert.deepEqual(t.reports[0].slice(1), ['error']);
});

test('a write that creates a file and writes one path twice is undone in reverse order', async () => {
  const t = setup({ '/p/M1/A.MPF': 'a\n', '/p/M2/A.MPF': 'b\n' });
  const result = await t.ecrireAnnulable('Famille', [
    { path: '/p/M1/A.MPF', content: 'A1\n' },
    { path: '/p/M3/A.MPF', content: 'neuf\n' },
    { path: '/p/M2/A.MPF', content: 'B\n' },
    { path: '/p/M1/A.MPF', content: 'A2\n' },
  ]);
  assert.deepEqual(result, { ok: 4 });
  assert.equal(await t.annulerDerniereAction(), 'Annulé « Famille » : 4 fichiers remis');
  assert.deepEqual(Object.fromEntries(t.core.files), { '/p/M1/A.MPF': 'a\n', '/p/M2/A.MPF': 'b\n' });
});

test('a copy is undone by deleting the created file; an existing target is refused', async () => {
  const t = setup({ '/p/M1/A.MPF': 'a\r\n', '/p/M3/A.MPF': 'x\n' });
  assert.deepEqual(await t.copierAnnulable('Copier', [{ source: '/p/M1/A.MPF', cible: '/p/M2/A.MPF' }]), { ok: 1 });
  assert.equal(t.core.files.get('/p/M2/A.MPF'), 'a\r\n');
  assert.equal(await t.annulerDerniereAction(), 'Annulé « Copier » : 1 fichier remis');
  assert.equal(t.core.files.has('/p/M2/A.MPF'), false);
  const refused = await t.copierAnnulable('Copier', [{ source: '/p/M1/A.MPF', cible: '/p/M3/A.MPF' }]);
  assert.deepEqual(refused, { ok: 0, erreur: "M3/A.MPF : /p/M3/A.MPF existe déjà : rien n'a été copié" });
});

test('texts compare with CR LF and CR as LF; short paths keep two components', () => {
  assert.ok(sameText('a\r\nb\rc', 'a\nb\nc'));
  assert.ok(!sameText('a\n', 'a'));
  assert.equal(shortPath('/data/parc/M01/AXE.MPF'), 'M01/AXE.MPF');
});
