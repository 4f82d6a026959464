import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  exampleOf, expandFleetTree, joinPath, newEntry, normalizePath, parseFamilies, serializeFamilies,
} from '../src/fleets/entries.js';
import { allFleetRequests, verdict } from '../src/fleets/wizard-verdict.js';
import { machineGroups, machineRows } from '../src/fleets/machine-list.js';

test('paths compare exactly, lose their trailing "/" and join with "/"', () => {
  assert.equal(normalizePath('/data/Parc//'), '/data/Parc');
  assert.equal(normalizePath('/'), '/');
  assert.equal(joinPath('/data/Parc/', 'M01'), '/data/Parc/M01');
  assert.equal(exampleOf('/m/Exemples/Parc axe Ø12/'), 'siemens840d');
  assert.equal(exampleOf('/m/Exemples/Parc axe Ø12 (Fanuc)'), 'fanuc');
  assert.equal(exampleOf('/m/exemples/parc axe ø12'), null);
});

test('the compact tree of a fleet gives back every program\'s paths and name', () => {
  const whole = { relative_path: 'P.nc', absolute_path: '/f/M1//P.nc', filename: 'P.nc' };
  const tree = {
    folder: '/f', model_subfolder: 'M1', model_folder: '/f/M1', model_tree: ['P.nc', 'sous/Q.nc', whole],
    variants: [{ name: 'M2', path: '/f/M2', files: ['sous/Q.nc'], missing: ['P.nc'], extra: [], status: 'Partiel', total_files: 1 }],
    orphans: [{ path: '/f/O.nc', filename: 'O.nc' }], total_variants: 1, total_model_files: 3,
  };
  assert.deepEqual(expandFleetTree(tree), {
    folder: '/f', model_subfolder: 'M1',
    model_tree: [
      { relative_path: 'P.nc', absolute_path: '/f/M1/P.nc', filename: 'P.nc' },
      { relative_path: 'sous/Q.nc', absolute_path: '/f/M1/sous/Q.nc', filename: 'Q.nc' },
      whole,
    ],
    variants: [{
      name: 'M2', path: '/f/M2', files: [{ relative_path: 'sous/Q.nc', absolute_path: '/f/M2/sous/Q.nc', filename: 'Q.nc' }],
      missing: ['P.nc'], extra: [], status: 'Partiel', total_files: 1,
    }],
    orphans: [{ path: '/f/O.nc', filename: 'O.nc' }], total_variants: 1, total_model_files: 3,
  });
});

test('stored lists that cannot be used never reach the workspace', () => {
  const cases = [
    [null, null],
    ['not json', null],
    ['null', { entries: null, dropped: 0, notAList: true }],
    ['{}', { entries: null, dropped: 0, notAList: true }],
  ];
  for (const [text, expected] of cases) assert.deepEqual(parseFamilies(text), expected, String(text));
  const parsed = parseFamilies('[{"name":"x","path":"/p"}, 3, {"id":"a","path":"/q","name":"Q"}]');
  assert.equal(parsed.dropped, 2);
  assert.deepEqual(parsed.entries, [{
    id: 'a', path: '/q', name: 'Q', scanResult: null, subfolderScan: null, mode: 'flat', modelSubfolder: null,
    variablesByFile: {}, variables: [],
  }]);
});

test('entries are stored with their keys in order and without their scans', () => {
  const entry = { ...newEntry({ type: 'parc', nom: 'P', chemin: '/m/P', modele: 'M01' }, 'id-1'), subfolderScan: { total_model_files: 3 } };
  assert.equal(serializeFamilies([entry]),
    '[{"id":"id-1","name":"P","path":"/m/P","mode":"subfolder","modelSource":null,"modelFilePath":null,"variables":[],"modelSubfolder":"M01","variablesByFile":{},"_cachedFileCount":3}]');
});

const machine = (nom, programmes = ['A.MPF']) => ({ nom, programmes });
const analysis = (fields) => ({ dans_maitre: true, est_maitre: false, machines: [], communs: [], programmes_racine: [], parcs: [], ...fields });

test('the wizard judges a folder by the analysis', () => {
  const known = new Set(['/m/P2']);
  const cases = [
    ['parc', analysis({ machines: [machine('M01'), machine('M02')], communs: ['A.MPF'] }), true, '2 machines trouvées'],
    ['parc', analysis({ machines: [machine('M01')] }), false, 'Pas assez de machines dans ce dossier'],
    ['parc', analysis({ programmes_racine: ['A.MPF', 'B.MPF'] }), false, 'Ce dossier ressemble à une famille de pièces'],
    ['pieces', analysis({ programmes_racine: ['A.MPF', 'B.MPF'] }), true, '2 programmes trouvés'],
    ['parc', analysis({ dans_maitre: false, machines: [machine('M01'), machine('M02')] }), false, 'Ce dossier est en dehors du dossier Tornivex'],
  ];
  for (const [kind, a, acceptable, title] of cases) {
    const v = verdict({ kind, folder: '/m/P1', analysis: a, error: null, master: '/m', known });
    assert.equal(v.acceptable, acceptable, title);
    assert.equal(v.title, title);
  }
  assert.equal(verdict({ kind: 'parc', folder: '/m/P2/', analysis: analysis({}), error: null, master: '/m', known }).title,
    'Ce dossier est déjà dans la liste');
  // Paths differing only in case are two folders.
  assert.notEqual(verdict({ kind: 'parc', folder: '/m/p2', analysis: analysis({}), error: null, master: '/m', known }).title,
    'Ce dossier est déjà dans la liste');
  assert.equal(verdict({ kind: 'parc', folder: '/m/x', analysis: null, error: 'Dossier introuvable : /m/x', master: '/m', known }).lines[0],
    'Dossier introuvable : /m/x');
});

test('a folder of fleets offers each fleet not yet in the list', () => {
  const a = analysis({
    parcs: [
      { nom: 'P1', chemin: '/m/P1', machines: ['M01', 'M02', 'M03'] },
      { nom: 'sous/P2', chemin: '/m/sous/P2', machines: ['A', 'B'] },
      { nom: 'P3', chemin: '/m/P3', machines: ['X', 'Y'] },
    ],
  });
  const known = new Set(['/m/P3']);
  const v = verdict({ kind: 'parc', folder: '/m', analysis: a, error: null, master: '/m', known });
  assert.equal(v.lines[0], 'Ses dossiers contiennent eux-mêmes des dossiers de machines (M01, M02…).');
  assert.deepEqual(v.buttons.map((b) => b.label),
    ['P1 — 3 machines (M01 à M03)', 'sous/P2 — 2 machines (A à B)', 'P3 — déjà dans la liste', 'Ajouter les 2 parcs']);
  assert.deepEqual(allFleetRequests(a, known), [
    { type: 'parc', nom: 'P1', chemin: '/m/P1', modele: 'M01' },
    { type: 'parc', nom: 'P2', chemin: '/m/sous/P2', modele: 'A' },
  ]);
});

test('machine rows and groups never hide a member\'s missing program', () => {
  const scan = {
    model_subfolder: 'M01',
    model_tree: [{ relative_path: 'A.MPF' }, { relative_path: 'B.MPF' }],
    variants: [
      { name: 'M02', missing: [], extra: [] },
      { name: 'M03', missing: ['OP10.mpf', 'OP20.mpf', 'OP30.mpf'], extra: [] },
      { name: 'M04', missing: [], extra: ['X.MPF'] },
      { name: 'M05', missing: [], extra: [] },
    ],
  };
  const summary = {
    machines: { M02: { ecarts: 1, gardes: 0 }, M03: { ecarts: 1, gardes: 0 }, M04: { ecarts: 0, gardes: 1 }, M05: { ecarts: 1, gardes: 0 } },
    groupes: [['M02', 'M03', 'M05']], deplies: [],
  };
  const rows = machineRows(scan, summary);
  assert.deepEqual(rows.map((r) => [r.nom, r.couleur, r.etat, r.raison]), [
    ['M01', 'ref', 'modèle', 'machine de référence'],
    ['M02', 'mod', '1 écart à traiter', ''],
    ['M03', 'abs', '3 programmes absents', 'OP10.mpf, OP20.mpf… introuvable'],
    ['M04', 'ok', '1 écart gardé', 'compensation propre à la machine · 1 programme en plus'],
    ['M05', 'mod', '1 écart à traiter', ''],
  ]);
  assert.deepEqual(machineGroups(rows, summary), [{ members: ['M02', 'M05'], opener: 'M02' }]);
  assert.equal(machineRows(scan, null)[1].etat, 'à comparer');
});
