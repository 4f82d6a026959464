// The "Modèle" tab of the right panel: the current model's variables (the
// main editor's marks), going to a variable's line, removing one, and saving
// the model as a family file.
import { h, fileText, replaceChildren } from '../dom.js';
import { tr, countWithNoun } from '../i18n.js';
import { appState, update } from '../store.js';
import { save, ask } from '../dialogs.js';
import * as commands from '../commands.js';
import { showToast } from '../notices/toast.js';
import { lastComponent } from '../tabs/paths.js';
import { familyFile } from './family.js';
import { VARIABLE_COLOURS, getEditorVariables, removeVariableEffect } from './variable-marks.js';

const EXTENSION = '.tnxfamily';

// The type shown for a variable: its name, "Selection" for a list of choices.
const typeText = (v) => (typeof v.var_type === 'string' ? v.var_type : 'Selection');

export function updateModelPanel() {
  const inner = document.getElementById('model-panel-inner');
  if (!inner) return;
  const view = appState.editorView;
  const model = appState.currentModel;
  const marks = getEditorVariables(view);
  const variables = marks.length > 0 ? marks : (model?.variables ?? []);
  if (marks.length === 0 && !model) {
    replaceChildren(inner, h('div', { class: 'model-empty' }, tr('Aucune variable.'),
      h('div', { class: 'model-empty-hint' }, `${tr('Sélectionnez du texte dans le code puis')} `, h('b', {}, 'Ctrl+K'),
        ` ${tr('pour créer une variable.')}`)));
    return;
  }
  replaceChildren(inner,
    h('div', { class: 'model-head' }, model ? fileText('span', { class: 'model-name' }, model.name) : h('span', { class: 'model-name' }, tr('Modèle')),
      h('span', { class: 'model-count' }, countWithNoun(variables.length, 'variable'))),
    h('div', { class: 'model-list' }, variables.map((v, i) => row(v, i))),
    h('div', { class: 'model-buttons' },
      h('button', { type: 'button', class: 'model-save', onclick: () => saveModel() }, tr('Sauvegarder modèle (.tnxfamily)')),
      h('button', { type: 'button', class: 'model-family', onclick: () => showToast(tr('Création de famille — bientôt disponible'), 'info') },
        tr('Créer une famille'))),
    h('div', { class: 'model-hint' }, tr('Ctrl+K : créer variable depuis sélection')));
}

function row(v, i) {
  return h('div', { class: 'model-var', dataset: { varId: v.id, line: String(v.line) }, onclick: () => goTo(v) },
    h('span', { class: 'model-dot', style: { background: VARIABLE_COLOURS[i % VARIABLE_COLOURS.length][1] } }),
    h('div', { class: 'model-var-text' },
      fileText('div', { class: 'model-var-name' }, v.name),
      fileText('div', { class: 'model-var-detail' }, `L${v.line + 1}:${v.col_start}-${v.col_end} · ${typeText(v)}`)),
    fileText('code', { class: 'model-var-value', title: v.default_value }, v.default_value),
    h('button', {
      type: 'button', class: 'model-var-remove', title: tr('Supprimer'),
      onclick: (event) => { event.stopPropagation(); removeVariable(v); },
    }, '×'));
}

function goTo(v) {
  const view = appState.editorView;
  if (!view || v.line >= view.state.doc.lines) return;
  const { from } = view.state.doc.line(v.line + 1);
  view.dispatch({ selection: { anchor: from }, scrollIntoView: true });
  view.focus();
}

function removeVariable(v) {
  appState.editorView?.dispatch({ effects: removeVariableEffect.of(v.id) });
  const model = appState.currentModel;
  if (model) update('fleets/model', { currentModel: { ...model, variables: model.variables.filter((x) => x.id !== v.id) } });
  updateModelPanel();
  showToast(tr('Variable supprimée'), 'info');
}

// The path chosen in the save dialog, ending in ".tnxfamily"; when the
// extension was added, a file of that name is replaced only if the user
// agrees (the dialog checked the name as typed). Null to stop.
export async function chooseFamilyPath(name) {
  let path = await save({
    title: 'Sauvegarder le modèle', filters: [{ name: 'Tornivex Famille', extensions: ['tnxfamily'] }],
    defaultPath: `${name}${EXTENSION}`,
  });
  if (typeof path !== 'string' || !path) return null;
  if (path.endsWith(EXTENSION)) return path;
  path += EXTENSION;
  if ((await commands.checkFile(path)).exists
    && !(await ask(`« ${lastComponent(path)} » existe déjà.\nLe remplacer ?`, { title: 'Sauvegarder le modèle', kind: 'warning' }))) {
    return null;
  }
  return path;
}

// Saves the current model with the main editor's marks and text: the file's
// variables are positions in the text it stores.
export async function saveModel() {
  const view = appState.editorView;
  const model = appState.currentModel;
  if (!model || !view) {
    showToast(tr('Aucun modèle à sauvegarder'), 'warning');
    return;
  }
  const variables = getEditorVariables(view);
  update('fleets/model', { currentModel: { ...model, variables } });
  if (variables.length === 0) {
    showToast(tr('Ajoutez au moins une variable avant de sauvegarder'), 'warning');
    return;
  }
  try {
    const path = await chooseFamilyPath(model.name);
    if (!path) return;
    const family = familyFile(appState.currentModel, view.state.doc.toString(), variables, crypto.randomUUID());
    await commands.saveFamilyToFile(path, family);
    update('fleets/model', { currentModel: family.model });
    showToast(tr`Modèle sauvegardé : ${lastComponent(path)}`, 'success');
  } catch (error) {
    console.error('Erreur sauvegarde modèle:', error);
    showToast(tr('Erreur de sauvegarde'), 'error');
  }
}
