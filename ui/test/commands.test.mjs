import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import * as shell from './support/fake-shell.mjs';
import * as commands from '../src/commands.js';

beforeEach(() => shell.reset());

const model = { id: 'm1', variables: [] };
const family = { name: 'F', model, variants: [] };

// Answers of the commands whose wrapper reads them; null for the others.
const ANSWERS = { list_directory_columns: { folders: [], files: [], extensions: [] } };

// export, arguments, command, payload
const WRAPPERS = [
  ['fichiersAuLancement', [], 'fichiers_au_lancement', {}],
  ['journalEcrire', ['info', 'x'], 'journal_ecrire', { niveau: 'info', message: 'x' }],
  ['journalChemin', [], 'journal_chemin', {}],
  ['parseGcode', ['G1 X1', 'siemens840d', null], 'parse_gcode', { source: 'G1 X1', dialect: 'siemens840d', chemin: null }],
  ['detectDialect', ['G1', '/p/a.nc'], 'detect_dialect', { source: 'G1', chemin: '/p/a.nc' }],
  ['getDoc', ['G1', 'fanuc'], 'get_doc', { code: 'G1', dialect: 'fanuc' }],
  ['validateCode', ['G1', 'fanuc', '/p/a.nc'], 'validate', { source: 'G1', dialect: 'fanuc', chemin: '/p/a.nc' }],
  ['validateCompactKept', ['t2', 't1', 3, 4, 'G1', 'fanuc', null], 'validate_compact_kept',
    { texte: 't2', base: 't1', first: 3, last: 4, source: 'G1', dialect: 'fanuc', chemin: null }],
  ['computeToolpath', ['G1', 'fanuc', null, 'B'], 'compute_toolpath', { source: 'G1', dialect: 'fanuc', chemin: null, systeme: 'B' }],
  ['computeToolpathCompact', ['G1', 'fanuc', null, 'B'], 'compute_toolpath_compact',
    { source: 'G1', dialect: 'fanuc', chemin: null, systeme: 'B' }],
  ['computeToolpathCompactKept', ['t2', 't1', 3, 4, 'G1', 'fanuc', null, 'B'], 'compute_toolpath_compact_kept',
    { texte: 't2', base: 't1', first: 3, last: 4, source: 'G1', dialect: 'fanuc', chemin: null, systeme: 'B' }],
  ['copierFichierNouveau', ['/p/a.nc', '/q/a.nc'], 'copier_fichier_nouveau', { source: '/p/a.nc', cible: '/q/a.nc' }],
  ['supprimerFichierInchange', ['/q/a.nc', 'G0'], 'supprimer_fichier_inchange', { path: '/q/a.nc', attendu: 'G0' }],
  ['nettoyerBackups', [['tab-1']], 'nettoyer_backups', { garder: ['tab-1'] }],
  ['ouvrirDossier', ['/f'], 'ouvrir_dossier', { chemin: '/f' }],
  ['manuelsEtat', [], 'manuels_etat', {}],
  ['manuelsLirePdf', ['/m/a.pdf'], 'manuels_lire_pdf', { chemin: '/m/a.pdf' }],
  ['manuelsIndexer', ['/m/a.pdf', ['p1'], 'nomic'], 'manuels_indexer', { chemin: '/m/a.pdf', pages: ['p1'], modele: 'nomic' }],
  ['manuelsChercher', ['G96', 'nomic', 8], 'manuels_chercher', { question: 'G96', extension: 'nomic', k: 8 }],
  ['ollama', ['/api/tags', null, 1500], 'ollama', { chemin: '/api/tags', corps: null, delaiMs: 1500 }],
  ['renumberLines', ['G1', 10, 5], 'renumber_lines', { source: 'G1', start: 10, step: 5 }],
  ['removeLineNumbers', ['N10 G1'], 'remove_line_numbers', { source: 'N10 G1' }],
  ['checkFile', ['/p/a.nc'], 'check_file', { path: '/p/a.nc' }],
  ['readFile', ['/p/a.nc'], 'read_file', { path: '/p/a.nc' }],
  ['readFileKept', ['/p/a.nc', 't1'], 'read_file_kept', { path: '/p/a.nc', texte: 't1' }],
  ['fileHoldsKept', ['/p/a.nc', 't1'], 'file_holds_kept', { path: '/p/a.nc', texte: 't1' }],
  ['readFileLine', ['/p/a.nc', 7], 'read_file_line', { path: '/p/a.nc', line: 7 }],
  ['fileFormat', ['/p/a.nc'], 'file_format', { path: '/p/a.nc' }],
  ['fileVersions', ['/p/a.nc'], 'file_versions', { path: '/p/a.nc' }],
  ['listDirectory', ['/p'], 'list_directory_columns', { path: '/p' }],
  ['loadFamilyFromFile', ['/p/f.tnxfamily'], 'load_family_cmd', { path: '/p/f.tnxfamily' }],
  ['writeFile', ['/p/a.nc', 'G0'], 'write_file', { path: '/p/a.nc', content: 'G0' }],
  ['restoreFileVersion', ['/p/a.nc', 'v1'], 'restore_file_version', { path: '/p/a.nc', id: 'v1' }],
  ['renameFile', ['/p/a.nc', '/p/b.nc'], 'rename_file', { oldPath: '/p/a.nc', newPath: '/p/b.nc' }],
  ['writeBackup', ['session.json', '{}'], 'write_backup', { filename: 'session.json', content: '{}' }],
  ['writeBackupKept', ['tab-1.txt', 't2', 't2', 0, 0, ''], 'write_backup_kept',
    { filename: 'tab-1.txt', texte: 't2', base: 't2', first: 0, last: 0, source: '' }],
  ['readBackup', ['session.json'], 'read_backup', { filename: 'session.json' }],
  ['listBackups', [], 'list_backups', {}],
  ['clearBackups', [], 'clear_backups', {}],
  ['scanFamilyFolder', ['/f', model], 'scan_family_folder_cmd', { folder: '/f', model }],
  ['scanSubfolderFamily', ['/f', 'T1', { 'a.nc': [] }], 'scan_subfolder_family_cmd',
    { folder: '/f', modelSubfolder: 'T1', variablesByFile: { 'a.nc': [] } }],
  ['scanSubfolderTree', ['/f', 'T1'], 'scan_subfolder_tree_cmd', { folder: '/f', modelSubfolder: 'T1' }],
  ['searchTextInFamily', ['/f', 'T1', 'a.nc', 'X5', 3, 1, 4], 'search_text_in_family_cmd',
    { folder: '/f', modelSubfolder: 'T1', relativeFile: 'a.nc', searchText: 'X5', line: 3, colStart: 1, colEnd: 4 }],
  ['createModel', ['G1', [], 'M'], 'create_model_cmd', { source: 'G1', variables: [], name: 'M' }],
  ['validateModel', [model], 'validate_model_cmd', { model }],
  ['generateVariant', [model, { D: '12' }, 'V'], 'generate_variant_cmd', { model, values: { D: '12' }, name: 'V' }],
  ['retrofitFamily', [family, 'D', '14', ['V']], 'retrofit_family_cmd',
    { family, varName: 'D', newDefault: '14', applyTo: ['V'] }],
  ['saveFamilyToFile', ['/f/x.tnxfamily', family], 'save_family_cmd', { path: '/f/x.tnxfamily', family }],
  ['dossierMaitre', [], 'dossier_maitre', {}],
  ['analyserDossier', ['/f'], 'analyser_dossier', { chemin: '/f' }],
  ['installerExemple', [], 'installer_exemple', { langage: 'siemens840d' }],
  ['installerExemple', ['Fanuc'], 'installer_exemple', { langage: 'Fanuc' }],
];

test('every wrapper sends its command with exactly its keys', async () => {
  for (const [name, args, command, payload] of WRAPPERS) {
    shell.reset();
    shell.answerWith(async (command) => ANSWERS[command] ?? null);
    await commands[name](...args);
    assert.deepEqual(shell.calls, [{ name: command, args: payload }], name);
  }
  // Every command of the core has its wrapper.
  assert.equal(new Set(WRAPPERS.map(([, , command]) => command)).size, 51);
});

test('listDirectory gives the entries of the columns, folders first, with their paths', async () => {
  shell.answerWith(async () => ({ folders: ['Sous'], files: ['O1.MPF', 'O2'], extensions: ['mpf', null] }));
  const expected = (folder) => [
    { name: 'Sous', path: `${folder}/Sous`, is_dir: true, extension: null },
    { name: 'O1.MPF', path: `${folder}/O1.MPF`, is_dir: false, extension: 'mpf' },
    { name: 'O2', path: `${folder}/O2`, is_dir: false, extension: null },
  ];
  assert.deepEqual(await commands.listDirectory('/p'), expected('/p'));
  assert.deepEqual(await commands.listDirectory('/p/'), expected('/p'));
  assert.deepEqual(await commands.listDirectory('/'), expected(''));
});

test('answers and rejections pass through unchanged', async () => {
  shell.answerWith(async (name) => (name === 'read_file' ? 'N10 G0' : Promise.reject('Fichier introuvable : /x')));
  assert.equal(await commands.readFile('/p/a.nc'), 'N10 G0');
  await assert.rejects(commands.checkFile('/x'), (e) => e === 'Fichier introuvable : /x');
});

test('confirmDialog asks a warning question titled Confirmation by default', async () => {
  shell.answerWith(async () => true);
  assert.equal(await commands.confirmDialog('Fermer quand même ?'), true);
  await commands.confirmDialog('Fermer quand même ?', "Fermer l'onglet");
  assert.deepEqual(shell.calls.map((c) => c.args), [
    ['Fermer quand même ?', { okLabel: 'Oui', cancelLabel: 'Non', title: 'Confirmation', kind: 'warning' }],
    ['Fermer quand même ?', { okLabel: 'Oui', cancelLabel: 'Non', title: "Fermer l'onglet", kind: 'warning' }],
  ]);
});

test('libelleOutil', () => {
  assert.equal(commands.libelleOutil(3), 'T3');
  assert.equal(commands.libelleOutil(3, null), 'T3');
  assert.equal(commands.libelleOutil(3, 'FINITION'), '"FINITION"');
});
