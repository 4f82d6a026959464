import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import * as shell from './support/fake-shell.mjs';
import * as commands from '../src/commands.js';
import { appState } from '../src/state.js';
import { setCurrentDialect } from '../src/dialect.js';

beforeEach(() => {
  shell.reset();
  setCurrentDialect('siemens840d');
  appState.tabs = [];
  appState.activeTabId = 'welcome';
});

const model = { id: 'm1', variables: [] };
const family = { name: 'F', model, variants: [] };

// export, arguments, command, payload (on the welcome screen, Siemens 840D, no stored G-code system)
const WRAPPERS = [
  ['parseGcode', ['G1 X1'], 'parse_gcode', { source: 'G1 X1', dialect: 'siemens840d', chemin: null }],
  ['getDoc', ['G1'], 'get_doc', { code: 'G1', dialect: 'siemens840d' }],
  ['validateCode', ['G1'], 'validate', { source: 'G1', dialect: 'siemens840d', chemin: null }],
  ['computeToolpath', ['G1'], 'compute_toolpath', { source: 'G1', dialect: 'siemens840d', chemin: null, systeme: 'A' }],
  ['renumberLines', ['G1', 10, 5], 'renumber_lines', { source: 'G1', start: 10, step: 5 }],
  ['removeLineNumbers', ['N10 G1'], 'remove_line_numbers', { source: 'N10 G1' }],
  ['checkFile', ['/p/a.nc'], 'check_file', { path: '/p/a.nc' }],
  ['readFile', ['/p/a.nc'], 'read_file', { path: '/p/a.nc' }],
  ['fileFormat', ['/p/a.nc'], 'file_format', { path: '/p/a.nc' }],
  ['fileVersions', ['/p/a.nc'], 'file_versions', { path: '/p/a.nc' }],
  ['listDirectory', ['/p'], 'list_directory', { path: '/p' }],
  ['loadFamilyFromFile', ['/p/f.tnxfamily'], 'load_family_cmd', { path: '/p/f.tnxfamily' }],
  ['writeFile', ['/p/a.nc', 'G0'], 'write_file', { path: '/p/a.nc', content: 'G0' }],
  ['restoreFileVersion', ['/p/a.nc', 'v1'], 'restore_file_version', { path: '/p/a.nc', id: 'v1' }],
  ['renameFile', ['/p/a.nc', '/p/b.nc'], 'rename_file', { oldPath: '/p/a.nc', newPath: '/p/b.nc' }],
  ['writeBackup', ['session.json', '{}'], 'write_backup', { filename: 'session.json', content: '{}' }],
  ['readBackup', ['session.json'], 'read_backup', { filename: 'session.json' }],
  ['listBackups', [], 'list_backups', {}],
  ['clearBackups', [], 'clear_backups', {}],
  ['scanFamilyFolder', ['/f', model], 'scan_family_folder_cmd', { folder: '/f', model }],
  ['scanSubfolderFamily', ['/f', 'T1', { 'a.nc': [] }], 'scan_subfolder_family_cmd',
    { folder: '/f', modelSubfolder: 'T1', variablesByFile: { 'a.nc': [] } }],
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
    await commands[name](...args);
    assert.deepEqual(shell.calls, [{ name: command, args: payload }], name);
  }
  const exported = new Set(WRAPPERS.map(([name]) => name));
  assert.equal(exported.size, 30);
});

test('dialect, file path and G-code system come from the page state', async () => {
  setCurrentDialect('fanuc');
  appState.tabs = [{ id: 'tab-1', filePath: '/p/a.nc' }, { id: 'tab-2', filePath: null }];
  appState.activeTabId = 'tab-1';
  await commands.computeToolpath('G1');
  appState.activeTabId = 'tab-2';
  await commands.validateCode('G1');
  assert.deepEqual(shell.calls.map((c) => c.args), [
    { source: 'G1', dialect: 'fanuc', chemin: '/p/a.nc', systeme: 'A' },
    { source: 'G1', dialect: 'fanuc', chemin: null },
  ]);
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
    ['Fermer quand même ?', { title: 'Confirmation', kind: 'warning' }],
    ['Fermer quand même ?', { title: "Fermer l'onglet", kind: 'warning' }],
  ]);
});

test('libelleOutil', () => {
  assert.equal(commands.libelleOutil(3), 'T3');
  assert.equal(commands.libelleOutil(3, null), 'T3');
  assert.equal(commands.libelleOutil(3, 'FINITION'), '"FINITION"');
});
