// The part families' part of the fleets and families workspace: the folder
// scan, the model program and its variables, the parts list, the table and
// the statistics. The workspace loads it and hands it its callbacks
// (`attach`); the family record itself is described in family.js.
import { h, fileText, replaceChildren } from '../dom.js';
import { tr, countWithNoun, errorMessage } from '../i18n.js';
import * as commands from '../commands.js';
import { showToast } from '../notices/toast.js';
import { log } from '../log/log.js';
import { lastComponent } from '../tabs/paths.js';
import { scanModel, withDefaults } from './family.js';
import { listePieces, toutesLesPieces } from './family-table.js';
import { markVariable, renderVariableList } from './variables.js';
import { getEditorVariables, removeVariableEffect, setVariablesEffect, variableMarks } from './variable-marks.js';
import { alignFamily, renderValueChange } from './value-change.js';

const byId = (id) => document.getElementById(id);
const collator = new Intl.Collator();

// The selected variable's id, of the active family.
let selectedId = null;

// The workspace's callbacks: { currentView, findEntry, getActiveFamily,
// openFamilyFile, removeMark(id), renderFamilyList, renderFileList,
// saveFamilies, scanTicket, setupToolbar, showInEditor, status, switchView,
// trackWrittenFile }.
let workspace = null;
// What the value change and the alignment need of the workspace.
let valueChangeHooks = null;

export function attach(callbacks) {
  workspace = callbacks;
  valueChangeHooks = {
    scanFamily, saveFamilies: callbacks.saveFamilies, showInEditor: callbacks.showInEditor, trackWrittenFile: callbacks.trackWrittenFile,
  };
}

// The variable selected in the right panel, or null.
export function selectedVariable(entry = workspace.getActiveFamily()) {
  return entry?.variables?.find((v) => v.id === selectedId) ?? null;
}

// Scans the family's folder against its model; the model program is read
// again first, so the scan never works on an outdated model.
export async function scanFamily(entry) {
  const latest = workspace.scanTicket(entry);
  workspace.status(tr('Scan en cours…'));
  if (entry.modelFilePath) {
    try {
      const text = await commands.readFile(entry.modelFilePath);
      if (!latest()) return;
      entry.modelSource = text;
      entry.variables = withDefaults(text, entry.variables ?? []);
      workspace.saveFamilies();
    } catch { /* the stored text and values stay */ }
  }
  let result;
  try {
    result = await commands.scanFamilyFolder(entry.path, scanModel(entry));
  } catch {
    if (latest()) workspace.status(tr('Erreur scan'));
    return;
  }
  if (!latest()) return;
  entry.scanResult = result;
  const active = workspace.getActiveFamily() === entry;
  if (active) workspace.setupToolbar();
  if (active && workspace.currentView() === 'table') drawTable();
  workspace.renderFamilyList();
  if (active) {
    workspace.renderFileList();
    drawFamilyPanels();
  }
  const fichiers = familyStatus(entry);
  log(`Scan ${entry.name} : ${fichiers}`, 'success');
}

// Writes the status line of a scanned family; answers its count of files, as words.
export function familyStatus(entry) {
  const fichiers = countWithNoun(entry.scanResult.total_files, 'fichier');
  workspace.status(fichiers, entry.name);
  return fichiers;
}

// The variables marked in the family editor become the family's, on the
// model program `modelFilePath` whose text is `source`.
export async function updateFamilyModel(familyId, modelFilePath, source, variables) {
  const entry = workspace.findEntry(familyId);
  if (!entry) return;
  entry.modelFilePath = modelFilePath;
  entry.modelSource = source;
  entry.variables = withDefaults(source, variables);
  workspace.saveFamilies();
  if (workspace.getActiveFamily() === entry) drawFamilyPanels();
  await scanFamily(entry);
}

// Makes the program `path` the family's model; its variables go, after the
// user agreed, since they point into the former model.
export async function changeModelProgram(entry, path) {
  const name = lastComponent(path);
  const n = entry.variables.length;
  if (n > 0) {
    const names = entry.variables.map((v) => v.name).join(', ');
    const removed = n === 1 ? tr('sera retirée') : tr('seront retirées');
    const yes = await commands.confirmDialog(`${tr`Prendre « ${name} » comme programme modèle ?`}\n\n`
      + `${tr`Les ${countWithNoun(n, 'variable')} du modèle actuel (${names})`} ${tr`${removed} : elles désignent des endroits de l'ancien modèle.`}`,
    'Programme modèle');
    if (!yes) {
      byId('family-model-select').value = entry.modelFilePath ?? '';
      return;
    }
  }
  let text;
  try {
    text = await commands.readFile(path);
  } catch (error) {
    showToast(tr`Programme illisible : ${errorMessage(error)}`, 'error');
    return;
  }
  Object.assign(entry, { modelSource: text, modelFilePath: path, variables: [] });
  selectedId = null;
  workspace.saveFamilies();
  log(`${entry.name} : programme modèle = ${name}`, 'success');
  await scanFamily(entry);
  workspace.setupToolbar();
  if (await workspace.showInEditor(path, text) && workspace.currentView() !== 'editor') workspace.switchView('editor');
}

// The model selector's options: every part, the model selected; "— à choisir —" first without a model.
export function modelOptions(entry) {
  const files = [...(entry.scanResult?.files ?? [])].sort((a, b) => collator.compare(a.relative_path, b.relative_path));
  return [
    entry.modelFilePath ? null : h('option', { value: '', selected: true }, tr('— à choisir —')),
    files.map((file) => fileText('option', { value: file.path, selected: file.path === entry.modelFilePath }, file.relative_path)),
  ];
}

// The right panel of the active family: its variables and the change of a value.
export function drawFamilyPanels() {
  const entry = workspace.getActiveFamily();
  if (!entry || entry.mode === 'subfolder') return;
  if (!entry.variables.some((v) => v.id === selectedId)) selectedId = null;
  renderVariableList(entry, selectedId, {
    select: (v) => { selectedId = v.id; drawFamilyPanels(); },
    remove: (v) => removeVariable(entry, v),
  });
  renderValueChange(entry, selectedVariable(entry), valueChangeHooks);
}

// Aligns the active family's parts on the model.
export function alignParts() {
  const entry = workspace.getActiveFamily();
  return entry && entry.mode !== 'subfolder' ? alignFamily(entry, valueChangeHooks) : undefined;
}

// Takes a variable off the family (the program is not changed).
function removeVariable(entry, variable) {
  entry.variables = entry.variables.filter((v) => v.id !== variable.id);
  if (selectedId === variable.id) selectedId = null;
  workspace.removeMark(variable.id);
  workspace.saveFamilies();
  drawFamilyPanels();
  if (entry.scanResult) scanFamily(entry);
}

// The parts of the left column.
export function drawFamilyFiles(entry, openPath, filter) {
  const header = byId('family-file-list-header');
  const list = byId('family-file-list');
  if (!entry.scanResult) {
    header.textContent = tr('Fichiers');
    list.replaceChildren();
    byId('family-file-stats').replaceChildren();
    return;
  }
  header.textContent = tr`Pièces de la famille · ${entry.scanResult.total_files}`;
  replaceChildren(list, listePieces(entry, openPath, filter, (path) => workspace.openFamilyFile(path)));
  const stats = entry.scanResult;
  byId('family-file-stats').textContent = `✅ ${stats.compatible} \u00a0 ⚠️ ${stats.quasi_compatible} \u00a0 ❌ ${stats.incompatible}`;
}

// The table of the parts, in the table view.
export function drawTable() {
  const entry = workspace.getActiveFamily();
  const container = byId('family-table-container');
  if (!entry?.scanResult) { container.replaceChildren(); return; }
  replaceChildren(container, toutesLesPieces(entry, (path) => workspace.openFamilyFile(path)));
}

// What the workspace's program editor needs to show a family's variables and mark new ones.
export const editorPart = {
  extension: variableMarks,
  set: (variables) => setVariablesEffect.of(variables),
  remove: (id) => removeVariableEffect.of(id),
  variables: getEditorVariables,
  markVariable,
  updateFamilyModel,
};
