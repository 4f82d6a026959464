// The fleets and families workspace: the list of fleets and part families,
// the chosen one's scan, its machine list, views and tool bar. Loaded on the
// first opening; the fleet views are modules of this folder, the part
// families' part comes from their feature (service "familyWorkspace").
import { h, fileText, replaceChildren } from '../dom.js';
import { appState } from '../store.js';
import { tr, countWithNoun } from '../i18n.js';
import { ask, message } from '../dialogs.js';
import { readSetting, writeSetting } from '../storage.js';
import { hasAction, runAction } from '../actions.js';
import { callService, hasService } from '../services.js';
import * as commands from '../commands.js';
import { showToast } from '../notices/toast.js';
import { log } from '../log/log.js';
import {
  FAMILIES_KEY, NOM_EXEMPLE, NOM_EXEMPLE_FANUC, exampleOf, expandFleetTree, joinPath, lastComponent, newEntry, normalizePath,
  parseFamilies, serializeFamilies,
} from './entries.js';
import { renderSubfolderFileList } from './machine-list.js';
import { renderOverview, resumeParc, cablerOngletsParc, resetOverview, attendreProchainRendu } from './overview.js';
import { leaveStepView, ouvrirMachine, ouvrirPremiereMachine, pendingMachine, savePendingMachine } from './step-view.js';
import { closeSideBySide, leaveSideBySide, saveSideBySide, showSideBySide, unsavedSideBySide } from './side-by-side.js';
import { performFamilySearch, renderSearchPanel } from './line-check.js';
import { ouvrirAssistantAjout, ouvrirDansExplorateur, accueil } from './wizard.js';
import * as familyEditor from './editor.js';

const byId = (id) => document.getElementById(id);

const state = {
  list: [],
  activeId: null,
  openFile: null,
  view: 'editor',
  filter: '',
  written: new Set(),
  wired: false,
  welcomeFilled: false,
  scans: new Map(), // entry id → number of its latest scan, so an older answer is dropped
  opening: 0,       // number of the latest program opened from the lists
};

export const getActiveFamily = () => state.list.find((e) => e.id === state.activeId) ?? null;
export const findEntry = (id) => state.list.find((e) => e.id === id) ?? null;
export const currentView = () => state.view;

// Starts a scan of `entry`; answers the test of whether it is still the latest one.
export function scanTicket(entry) {
  const number = (state.scans.get(entry.id) ?? 0) + 1;
  state.scans.set(entry.id, number);
  return () => state.scans.get(entry.id) === number;
}

// Every write of the workspace's views comes here: the tabs check the file
// again on closing, and the program editor shows the text written.
export function trackWrittenFile(path) {
  state.written.add(path);
  familyEditor.followWrittenFile(path);
}

// Writes the status line; a fleet's `name`, put first, stays as written.
export function status(text, name = null) {
  byId('family-status-info').replaceChildren(...(name === null ? [text] : [fileText('span', {}, name), ` — ${text}`]));
}

// ----- Storage -----

function loadFamilies() {
  const parsed = parseFamilies(readSetting(FAMILIES_KEY));
  if (!parsed) return;
  if (parsed.notAList) {
    log('Liste des parcs illisible : la valeur enregistrée n\'est pas une liste', 'error');
    return;
  }
  if (parsed.dropped > 0) log(`Liste des parcs : ${parsed.dropped} entrée(s) sans id ou sans dossier ignorée(s)`, 'error');
  state.list = parsed.entries;
}

export function saveFamilies() {
  writeSetting(FAMILIES_KEY, serializeFamilies(state.list));
}

// ----- Opening and closing -----

// The part families' part of the workspace, given the workspace's callbacks
// once, on the first opening; null without part families.
let families = null;

async function loadFamilyPart() {
  if (families || !hasService('familyWorkspace')) return;
  families = await callService('familyWorkspace', {
    currentView, findEntry, getActiveFamily, openFamilyFile, removeMark: familyEditor.removeMark, renderFamilyList, renderFileList,
    saveFamilies, scanTicket, setupToolbar, showInEditor, status, switchView, trackWrittenFile,
  });
}

export async function openFamilyEnvironment() {
  // An open comparison closes first; it stays open when one of its saves failed.
  if (hasService('closeComparison') && !(await callService('closeComparison'))) return;
  const unsavedTabs = appState.tabs.filter((t) => t.modified).length;
  if (unsavedTabs > 0) {
    const save = await ask(`${countWithNoun(unsavedTabs, 'onglet')} avec des modifications non enregistrées.\nSauvegarder avant de passer à l'environnement Famille ?`,
      { title: 'Modifications non sauvegardées', kind: 'warning' });
    if (save && hasAction('file.saveAll')) await runAction('file.saveAll');
  }
  await loadFamilyPart();
  loadFamilies();
  // The model server is looked for at each opening: one started since the window is found.
  const aiCheck = hasService('checkOllamaAvailable') ? Promise.resolve(callService('checkOllamaAvailable')).catch(() => false) : null;
  if (hasAction('find.hide')) runAction('find.hide');
  byId('workspace-editor').classList.add('hidden');
  byId('workspace-family').classList.remove('hidden');
  log('Environnement Famille ouvert', 'info');
  state.written.clear();
  state.openFile = null;
  if (!state.wired) wireControls();
  state.wired = true;
  switchView('editor');
  refreshFamilyView();
  familyEditor.clearEditor();
  setupToolbar();
  const active = getActiveFamily();
  if (!active) {
    status(tr('Sélectionnez ou ajoutez une famille'));
    const on = await aiCheck;
    if (aiCheck && !getActiveFamily()) status(`${on ? tr('🧠 IA locale active') : tr('⚡ Mode algorithmique')} — ${tr('Sélectionnez ou ajoutez une famille')}`);
    return;
  }
  status(tr('Rescan en cours…'));
  await rescanFamily(active);
  if (active.mode === 'subfolder' && getActiveFamily() === active) {
    setupToolbar();
    switchView('compare');
  }
}

export async function closeFamilyEnvironment() {
  if (!(await familyEditor.leaveEditor()) || !(await leaveCompareViews())) return false;
  familyEditor.clearEditor();
  byId('workspace-family').classList.add('hidden');
  byId('workspace-editor').classList.remove('hidden');
  // Tabs showing a file this workspace wrote check it against the disk again.
  const wrote = appState.tabs.some((tab) => tab.filePath && state.written.has(tab.filePath));
  state.written.clear();
  if (wrote && hasService('checkAllOpenFiles')) await callService('checkAllOpenFiles');
  return true;
}

// The edits the workspace holds that are in no file yet, for the close of
// the window: [{ name, save () → whether written }].
export function heldEdits() {
  const held = [];
  const editor = familyEditor.openEditor();
  if (editor && familyEditor.isEditorModified()) {
    held.push({ name: tr`Parcs & familles : ${lastComponent(editor.path)}`, save: familyEditor.enregistrerFichierOuvert });
  }
  const compared = unsavedSideBySide();
  if (compared) held.push({ name: tr`Parcs & familles : ${lastComponent(compared)}`, save: saveSideBySide });
  const machine = pendingMachine();
  if (machine) held.push({ name: tr`Parcs & familles : ${machine}`, save: savePendingMachine });
  return held;
}

// ----- The list -----

function itemCount(entry) {
  if (entry.mode === 'subfolder') return entry.subfolderScan ? countWithNoun(entry.subfolderScan.total_variants + 1, 'machine') : '…';
  return entry.scanResult ? countWithNoun(entry.scanResult.total_files, 'pièce') : '…';
}

function listItem(entry) {
  const remove = h('button', {
    type: 'button', class: 'family-item-remove', title: tr('Retirer de la liste (les fichiers ne sont pas supprimés)'),
    onclick: (event) => { event.stopPropagation(); removeFamily(entry); },
  }, '×');
  const item = h('div', {
    class: ['family-item', entry.id === state.activeId && 'active'], dataset: { id: entry.id },
  },
  h('span', { class: 'family-item-icon' }, entry.mode === 'subfolder' ? '🏭' : '⚙'),
  fileText('span', { class: 'family-item-name', title: entry.path }, entry.name),
  h('span', { class: 'family-item-count' }, itemCount(entry)),
  remove);
  wireDrag(item, entry);
  return item;
}

function exampleItem(langage) {
  return h('div', {
    class: 'family-item family-example', dataset: { example: langage },
    title: tr('Installé dans Documents/Tornivex/Exemples (jamais écrasé)'),
    onclick: () => installExample(langage),
  },
  h('span', { class: 'family-item-icon' }, '🏭'),
  h('span', { class: 'family-item-name' }, tr(langage === 'fanuc' ? NOM_EXEMPLE_FANUC : NOM_EXEMPLE)),
  h('span', { class: 'family-item-count' }, tr('4 machines')));
}

function section(title, addTitle, kind, entries, emptyText) {
  return [
    h('div', { class: 'family-list-header' }, h('span', {}, title),
      h('button', { type: 'button', class: 'family-list-add', title: addTitle, onclick: () => openAddWizard(kind) }, '+')),
    entries.length ? entries.map(listItem) : h('div', { class: 'family-list-empty' }, emptyText),
  ];
}

export function renderFamilyList() {
  const fleets = state.list.filter((e) => e.mode === 'subfolder');
  const families = state.list.filter((e) => e.mode !== 'subfolder');
  const present = new Set(state.list.map((e) => exampleOf(e.path)));
  const examples = ['siemens840d', 'fanuc'].filter((l) => !present.has(l));
  replaceChildren(byId('family-list'),
    section(tr('Parcs machines'), tr('Ajouter un parc machines'), 'parc', fleets, tr('Aucun parc pour l\'instant')),
    section(tr('Familles de pièces'), tr('Ajouter une famille de pièces'), 'pieces', families, tr('Aucune famille pour l\'instant')),
    examples.length ? [h('div', { class: 'family-list-header' }, tr('Exemple fourni')), examples.map(exampleItem)] : null);
  showWelcome();
}

// Drag to reorder: past 5 pixels a press becomes a drag; released over another
// entry, the dragged one takes its place.
function wireDrag(item, entry) {
  item.addEventListener('mousedown', (down) => {
    if (down.button !== 0 || down.target.closest('.family-item-remove')) return;
    let dragging = false;
    const move = (event) => {
      if (!dragging && Math.abs(event.clientY - down.clientY) > 5) {
        dragging = true;
        item.classList.add('dragging');
      }
      if (!dragging) return;
      for (const other of document.querySelectorAll('#family-list .drag-over')) other.classList.remove('drag-over');
      const over = document.elementFromPoint(event.clientX, event.clientY)?.closest('.family-item[data-id]');
      if (over && over !== item) over.classList.add('drag-over');
    };
    const up = (event) => {
      document.removeEventListener('mousemove', move);
      document.removeEventListener('mouseup', up, true);
      if (!dragging) {
        if (!(event.target instanceof Element && event.target.closest('.family-item-remove'))) selectFamily(entry);
        return;
      }
      event.stopPropagation();
      item.classList.remove('dragging');
      const over = document.elementFromPoint(event.clientX, event.clientY)?.closest('.family-item[data-id]');
      if (!over || over === item) { renderFamilyList(); return; }
      const from = state.list.indexOf(entry);
      const to = state.list.findIndex((e) => e.id === over.dataset.id);
      state.list.splice(from, 1);
      state.list.splice(to, 0, entry);
      saveFamilies();
      renderFamilyList();
    };
    document.addEventListener('mousemove', move);
    document.addEventListener('mouseup', up, true);
  });
}

async function removeFamily(entry) {
  const yes = await ask(`Retirer la famille "${entry.name}" ?\n\nLes fichiers sur le disque ne seront pas supprimés.`,
    { title: 'Retirer la famille', kind: 'warning' });
  if (!yes) return;
  // Another entry goes from the list only: the views of the active one, and
  // the edits they hold, stay as they are.
  if (entry.id !== state.activeId) {
    state.list = state.list.filter((e) => e !== entry);
    saveFamilies();
    renderFamilyList();
    return;
  }
  if (!(await familyEditor.leaveEditor()) || !(await leaveCompareViews())) return;
  state.list = state.list.filter((e) => e !== entry);
  state.activeId = state.list[0]?.id ?? null;
  state.openFile = null;
  familyEditor.clearEditor();
  saveFamilies();
  refreshFamilyView();
}

// ----- Adding, selecting, examples -----

export async function addFamily(request) {
  const entry = newEntry(request, crypto.randomUUID());
  if (entry.mode === 'flat' && request.modele) {
    const modelPath = joinPath(request.chemin, request.modele);
    try {
      entry.modelSource = await commands.readFile(modelPath);
      entry.modelFilePath = modelPath;
    } catch { /* added without a model */ }
  }
  state.list.push(entry);
  saveFamilies();
  log(entry.mode === 'subfolder'
    ? `Parc ajouté : ${entry.name} (modèle : ${request.modele ?? '—'})`
    : `Famille ajoutée : ${entry.name} (programme modèle : ${request.modele ?? '—'})`, 'success');
  await selectFamily(entry);
}

export async function selectFamily(entry) {
  if (entry.id !== state.activeId && (!(await familyEditor.leaveEditor()) || !(await leaveCompareViews()))) return;
  state.activeId = entry.id;
  state.openFile = null;
  renderFamilyList();
  familyEditor.clearEditor();
  // An entry already scanned shows what its scan found on the status line.
  if (entry.mode === 'subfolder') {
    setupToolbar();
    switchView('compare');
    if (entry.subfolderScan) {
      renderFileList();
      fleetStatus(entry);
    } else {
      await scanFleet(entry);
    }
  } else {
    setupToolbar();
    switchView('editor');
    renderFileList();
    families?.drawFamilyPanels();
    // The scan reads the model again: the editor then shows its text as it is on disk.
    if (!entry.scanResult) await families?.scanFamily(entry);
    else families?.familyStatus(entry);
    if (getActiveFamily() === entry && entry.modelFilePath && entry.modelSource !== null) {
      await showInEditor(entry.modelFilePath, entry.modelSource);
    }
  }
}

async function installExample(langage = 'siemens840d') {
  try {
    const path = await commands.installerExemple(langage);
    const known = state.list.find((e) => normalizePath(e.path) === normalizePath(path));
    if (known) { await selectFamily(known); return; }
    await addFamily({ type: 'parc', nom: langage === 'fanuc' ? NOM_EXEMPLE_FANUC : NOM_EXEMPLE, chemin: path, modele: 'M01' });
  } catch (error) {
    const text = `Exemple indisponible : ${error}`;
    showToast(text, 'error');
    log(text, 'error');
  }
}

function openAddWizard(kind = 'parc') {
  return ouvrirAssistantAjout(kind, state.list.map((e) => e.path), addFamily);
}

function showWelcome() {
  const welcome = !getActiveFamily();
  byId('family-main').classList.toggle('mode-accueil', welcome);
  byId('family-accueil').hidden = !welcome;
  if (!welcome || state.welcomeFilled) return;
  state.welcomeFilled = true;
  accueil(byId('family-accueil'), {
    parc: () => openAddWizard('parc'),
    pieces: () => openAddWizard('pieces'),
    exemple: () => installExample('siemens840d'),
    'exemple-fanuc': () => installExample('fanuc'),
    dossier: () => ouvrirDansExplorateur(),
  });
}

// ----- Scans -----

function refreshFamilyView() {
  renderFamilyList();
  renderSearchPanel(null);
  setupToolbar();
  if (getActiveFamily()) renderFileList();
  families?.drawFamilyPanels();
  if (state.view === 'table') families?.drawTable();
  if (state.view === 'compare') drawCompare();
}

async function rescanFamily(entry = getActiveFamily()) {
  if (!entry) return;
  if (entry.mode === 'subfolder') await scanFleet(entry);
  else await families?.scanFamily(entry);
}

async function scanFleet(entry) {
  if (!entry.modelSubfolder) {
    status(tr('Sélectionnez un sous-dossier modèle'));
    return;
  }
  status(tr('Scan sous-dossiers en cours…'));
  const latest = scanTicket(entry);
  let scan;
  try {
    scan = expandFleetTree(await commands.scanSubfolderTree(entry.path, entry.modelSubfolder));
  } catch (error) {
    if (!latest()) return;
    log(`Erreur scan : ${error}`, 'error');
    status(tr('Erreur scan sous-dossiers'));
    return;
  }
  if (!latest()) return;
  entry.subfolderScan = scan;
  if (getActiveFamily() !== entry) { renderFamilyList(); return; }
  refreshFamilyView();
  setupToolbar();
  const { machines, programmes } = fleetStatus(entry);
  log(`Parc ${entry.name} relu : ${machines}, ${programmes}`, 'success');
}

// Writes the status line of a scanned fleet; answers its counts of machines
// and of programs per machine, as words.
function fleetStatus(entry) {
  const scan = entry.subfolderScan;
  const machines = countWithNoun(scan.total_variants + 1, 'machine');
  const programmes = countWithNoun(scan.total_model_files, 'programme');
  status(tr`${machines}, ${programmes} par machine`, entry.name);
  return { machines, programmes };
}

// ----- Tool bar and views -----

// The views each kind shows, with their labels ("table" of a family counts its parts).
const FLEET_VIEWS = { compare: 'Écarts', machine: 'Machine par machine', editor: 'Programme' };
const FAMILY_VIEWS = { editor: 'Programme modèle', table: 'Toutes les pièces', compare: 'Comparer' };

export function setupToolbar() {
  const entry = getActiveFamily();
  const fleet = entry?.mode === 'subfolder';
  const order = fleet ? ['compare', 'machine', 'editor', 'table'] : ['editor', 'table', 'compare', 'machine'];
  const group = document.querySelector('#family-toolbar .seg');
  for (const view of order) group.append(group.querySelector(`[data-view="${view}"]`));
  // Fleets show their differences and their programs; families their model, their parts and a part beside the model.
  const labels = fleet ? FLEET_VIEWS : FAMILY_VIEWS;
  for (const button of document.querySelectorAll('#family-toolbar [data-view]')) {
    const view = button.dataset.view;
    button.hidden = !entry || !(view in labels);
    if (view in labels) button.textContent = tr(labels[view]);
    if (!fleet && view === 'table' && entry?.scanResult) button.textContent = tr`Toutes les pièces · ${entry.scanResult.total_files}`;
  }
  const right = byId('family-panel-right');
  right.classList.toggle('mode-parc', fleet);
  right.classList.toggle('mode-famille', Boolean(entry) && !fleet);
  byId('parc-panel').hidden = !fleet;
  if (fleet) cablerOngletsParc();
  const wrap = byId('family-model-wrap');
  wrap.hidden = !(entry?.subfolderScan || entry?.scanResult);
  if (entry?.scanResult && !fleet && families) replaceChildren(byId('family-model-select'), families.modelOptions(entry));
  if (fleet && entry.subfolderScan) {
    const names = [entry.subfolderScan.model_subfolder, ...entry.subfolderScan.variants.map((v) => v.name)]
      .sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
    replaceChildren(byId('family-model-select'),
      names.map((name) => fileText('option', { value: name, selected: name === entry.modelSubfolder }, name)));
  }
}

function markViewButton(view) {
  for (const button of document.querySelectorAll('#family-toolbar [data-view]')) {
    button.classList.toggle('active', button.dataset.view === view);
  }
}

export function switchView(view) {
  const entry = getActiveFamily();
  if (view === 'table' && entry?.mode === 'subfolder') view = 'compare';
  state.view = view;
  byId('family-panel-right').classList.toggle('vue-comparer', view === 'compare');
  markViewButton(view);
  for (const name of ['editor', 'table', 'compare']) byId(`family-view-${name}`).classList.toggle('active', name === view);
  if (view === 'table') families?.drawTable();
  if (view === 'compare') drawCompare();
}

function drawCompare() {
  const entry = getActiveFamily();
  closeSideBySide();
  const container = byId('family-compare-container');
  if (entry?.mode === 'subfolder' && entry.subfolderScan && entry.modelSubfolder) {
    renderOverview(container, entry, {
      onWrite: trackWrittenFile,
      rescan: () => rescanFamily(entry),
      openMachine: (v, lineNum) => ouvrirMachine(v, lineNum, stepHooks(entry)),
    });
  } else {
    resetOverview();
    replaceChildren(container, h('div', { class: 'family-placeholder' },
      h('div', {}, tr('Comparaison côte à côte')),
      h('div', {}, tr('Cliquez sur un fichier dans l\'arborescence à gauche')),
      h('div', {}, tr('pour le comparer au modèle.'))));
  }
}

// What the step view of a machine needs of the workspace.
const stepHooks = (entry) => ({
  onWrite: trackWrittenFile,
  back: () => {
    markViewButton('compare');
    return rescanFamily(entry);
  },
});

// The "machine" view: the fleet view drawn, then its first machine with differences.
async function showMachineView() {
  const entry = getActiveFamily();
  if (entry?.mode !== 'subfolder') return;
  const drawn = attendreProchainRendu();
  switchView('compare');
  await drawn;
  if (getActiveFamily() !== entry || state.view !== 'compare') return;
  await ouvrirPremiereMachine(stepHooks(entry));
  markViewButton('machine');
}

// Before the compare container shows something else: its pending edits are
// saved or dropped as the user answers; answers whether it may change.
const leaveCompareViews = async () => (await leaveStepView()) && leaveSideBySide();

// ----- File list, statistics, opening a program -----

export function renderFileList() {
  const entry = getActiveFamily();
  if (!entry) return;
  if (entry.mode === 'subfolder') {
    renderSubfolderFileList(byId('family-file-list'), byId('family-file-list-header'), entry, state.openFile,
      state.filter, (path) => openFamilyFile(path), (name) => changeReferenceMachine(entry, name));
    renderFileStats();
  } else {
    families?.drawFamilyFiles(entry, state.openFile, state.filter);
  }
}

function renderFileStats() {
  const entry = getActiveFamily();
  const scan = entry?.subfolderScan;
  if (!scan) return;
  const n = scan.variants.length + 1;
  const summary = resumeParc();
  const lines = [];
  lines.push(summary
    ? h('span', {}, `${tr('Programme comparé :')} `, fileText('b', {}, summary.fichier))
    : tr`${countWithNoun(scan.total_model_files, 'programme')} par machine`);
  const missing = scan.variants.filter((v) => v.missing.length > 0).length;
  lines.push(missing > 0 ? tr`${countWithNoun(missing, 'machine')} sans tous les programmes`
    : tr`Tous les programmes sont présents sur les ${n} machines.`);
  const extra = scan.variants.filter((v) => v.extra.length > 0).length;
  if (extra > 0) lines.push(tr`${countWithNoun(extra, 'machine')} avec des programmes en plus`);
  if (scan.orphans.length > 0) lines.push(tr`${countWithNoun(scan.orphans.length, 'programme')} hors dossier machine`);
  replaceChildren(byId('family-file-stats'), lines.map((line) => h('div', {}, line)));
}

export async function openFamilyFile(path) {
  // Clicks in quick succession: the last program clicked is the one shown.
  const number = ++state.opening;
  let text;
  try {
    text = await commands.readFile(path);
  } catch (error) {
    if (number === state.opening) showToast(String(error), 'error');
    return;
  }
  if (number !== state.opening) return;
  if (state.view === 'compare') {
    if (!(await leaveStepView())) return;
    const entry = getActiveFamily();
    await showSideBySide(path, text, {
      entry,
      container: byId('family-compare-container'),
      onWrite: trackWrittenFile,
      rescan: () => rescanFamily(entry),
      opened: (opened) => { state.openFile = opened; renderFileList(); },
    });
    return;
  }
  if (!(await showInEditor(path, text))) return;
  if (state.view !== 'editor') switchView('editor');
}

export async function showInEditor(path, text) {
  if (!(await familyEditor.leaveEditor())) return false;
  state.openFile = path;
  await familyEditor.createFamilyEditor(byId('family-editor-container'), text, getActiveFamily(), path);
  renderFileList();
  return true;
}

async function changeReferenceMachine(entry, name) {
  entry.modelSubfolder = name;
  saveFamilies();
  await scanFleet(entry);
}

// The value check of the selection in the open program, across a fleet.
function verifier() {
  const entry = getActiveFamily();
  const editor = familyEditor.openEditor();
  if (!entry || !editor) {
    showToast(tr('Ouvrez un fichier modèle et sélectionnez du texte'), 'warning');
    return undefined;
  }
  if (entry.mode !== 'subfolder' || !entry.modelSubfolder) {
    showToast(tr('« Vérifier une ligne » sert à un parc machines'), 'info');
    return undefined;
  }
  return performFamilySearch(editor.view, entry, editor.path, {
    onWrite: trackWrittenFile,
    rescan: () => rescanFamily(entry),
    openMachineProgram: (path) => {
      switchView('compare');
      setTimeout(() => {
        state.openFile = path;
        renderFileList();
        openFamilyFile(path);
      }, 100);
    },
  });
}

// ----- Controls -----

const HELP = [
  'Parc machines : le même programme sur plusieurs machines.',
  'Écarts : garder (compensation), corriger ou étendre à tout le parc.',
  '',
  'Famille de pièces : des programmes jumeaux.',
  'Programme modèle : sélectionnez une cote, puis « Marquer comme variable » (Ctrl+K).',
  'Toutes les pièces : les valeurs de chaque pièce.',
  'Changer une valeur : choisissez une variable à droite, tapez la nouvelle valeur ;',
  'les pièces concernées s\'affichent avant d\'appliquer.',
  '',
  'Toute écriture montre la liste des fichiers et peut être annulée.',
].join('\n');

let filterTimer = null;
const running = new Set();

// Runs `work` unless the same work is still running: a second click is ignored.
async function busy(name, work) {
  if (running.has(name)) return;
  running.add(name);
  try {
    await work();
  } finally {
    running.delete(name);
  }
}

function wireControls() {
  byId('family-model-select').addEventListener('change', (event) => {
    const entry = getActiveFamily();
    if (entry?.mode === 'subfolder' && event.target.value !== entry.modelSubfolder) {
      changeReferenceMachine(entry, event.target.value);
    } else if (entry && entry.mode !== 'subfolder' && event.target.value && event.target.value !== entry.modelFilePath) {
      families?.changeModelProgram(entry, event.target.value);
    }
  });
  byId('family-file-filter').addEventListener('input', (event) => {
    clearTimeout(filterTimer);
    filterTimer = setTimeout(() => {
      state.filter = event.target.value;
      renderFileList();
    }, 150);
  });
  window.addEventListener('tornivex:resume-parc', () => {
    if (getActiveFamily()?.mode === 'subfolder') renderFileList();
  });
  familyEditor.setWorkspaceHooks({ trackWrittenFile, verifier, family: families?.editorPart ?? null });
  byId('family-btn-search-family').addEventListener('click', () => verifier());
}

// The actions of the workspace's buttons, registered by the feature's install.
export const actions = {
  back: () => closeFamilyEnvironment(),
  view: async ({ target }) => {
    if (!(await leaveCompareViews())) return;
    if (target.dataset.view === 'machine') await showMachineView();
    else switchView(target.dataset.view);
  },
  rescan: () => busy('rescan', async () => {
    if (await leaveCompareViews()) await rescanFamily();
  }),
  openFolder: () => ouvrirDansExplorateur(getActiveFamily()?.path),
  align: () => busy('align', () => families?.alignParts()),
  help: () => message(HELP, { title: 'Parcs & familles — Aide', kind: 'info' }),
};

