// Variables of a part family in the workspace: the list of the right panel,
// the inline form asking a new variable's name, and the marking of a
// selection of the family editor as a variable.
import { h, fileText, replaceChildren } from '../dom.js';
import { tr } from '../i18n.js';
import { callService, hasService } from '../services.js';
import { showToast } from '../notices/toast.js';
import { VARIABLE_NAME, newVariable, proposeName } from './family.js';
import { addVariableEffect, getEditorVariables } from './variable-marks.js';
import { oneLineSelection } from '../diff/lines.js';

const byId = (id) => document.getElementById(id);

let cancelForm = () => {}; // answers the form shown, if any, as cancelled

// Draws the family's variables into the right panel; `on.select(v)` and
// `on.remove(v)` run on a click of an item and of its "×".
export function renderVariableList(entry, selectedId, on) {
  const variables = entry.variables ?? [];
  byId('family-var-header').textContent = tr`Variables (${variables.length})`;
  const list = byId('family-var-list');
  if (variables.length === 0) {
    replaceChildren(list, h('div', { class: 'family-var-empty' },
      `${tr('Sélectionnez une cote dans le programme modèle, puis')} `, h('b', {}, tr('Marquer comme variable')), ' (Ctrl+K)'));
    return;
  }
  replaceChildren(list, variables.map((v) => h('div', {
    class: ['family-var-item', v.id === selectedId && 'selected'], dataset: { varId: v.id }, onclick: () => on.select(v),
  },
  h('div', { class: 'family-var-top' },
    fileText('span', { class: 'family-var-name' }, v.name),
    fileText('span', { class: 'family-var-value' }, v.default_value),
    h('button', {
      type: 'button', class: 'family-var-remove', title: tr('Retirer la variable (le programme n\'est pas modifié)'),
      onclick: (event) => { event.stopPropagation(); on.remove(v); },
    }, '×')),
  h('div', { class: 'family-var-detail' },
    v.description ? [fileText('span', {}, v.description), ' · '] : null, tr`ligne ${v.line + 1}`))));
}

// The inline form asking the name of a new variable, above the variable
// list; resolves to { nom, description } or null when cancelled. A name
// `suggestion` (a promise) arriving while the proposed name is untouched
// takes its place.
export function demanderNomVariable(selectedText, line, proposedName, suggestion) {
  const list = byId('family-var-list');
  if (!list) return Promise.resolve(null);
  cancelForm();
  return new Promise((resolve) => {
    const nom = h('input', { type: 'text', id: 'var-form-nom', spellcheck: 'false', value: proposedName });
    const desc = h('input', { type: 'text', id: 'var-form-desc', placeholder: tr('ex. longueur de la pièce (facultatif)') });
    const error = h('div', { id: 'var-form-err', class: 'var-form-err' });
    const finish = (answer) => {
      cancelForm = () => {};
      form.remove();
      resolve(answer);
    };
    cancelForm = () => finish(null);
    const ok = () => {
      const name = nom.value.trim();
      if (!VARIABLE_NAME.test(name)) {
        error.textContent = tr('Nom : lettres, chiffres et _ (sans espace, ne commence pas par un chiffre).');
        return;
      }
      finish({ nom: name, description: desc.value.trim() || null });
    };
    const form = h('div', { class: 'var-form' },
      h('div', { class: 'var-form-titre' }, `${tr('Nouvelle variable :')} `, fileText('code', {}, selectedText), ` ${tr`· ligne ${line + 1}`}`),
      h('label', {}, tr('Nom'), nom),
      h('label', {}, tr('Description'), desc),
      error,
      h('div', { class: 'var-form-actions' },
        h('button', { type: 'button', id: 'var-form-ok', class: 'pc-btn pc-prim', onclick: ok }, tr('Créer la variable')),
        h('button', { type: 'button', id: 'var-form-annuler', class: 'pc-btn', onclick: () => finish(null) }, tr('Annuler'))));
    form.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') { event.preventDefault(); ok(); }
      if (event.key === 'Escape') { event.preventDefault(); event.stopPropagation(); finish(null); }
    });
    list.before(form);
    nom.focus();
    nom.select();
    suggestion?.then((name) => {
      if (!name || !form.isConnected || nom.value !== proposedName) return;
      nom.value = name;
      if (document.activeElement === nom) nom.select();
    });
  });
}

// The language model's name for the value, when the local server is there;
// null otherwise or when its answer is not a name.
async function suggestName(text, value, lineText, line) {
  try {
    if (!hasService('isOllamaAvailable') || !callService('isOllamaAvailable')) return null;
    const name = await callService('suggestVariableName', text, value, lineText, line);
    return typeof name === 'string' && VARIABLE_NAME.test(name) ? name : null;
  } catch {
    return null;
  }
}

// Marks the selection of the family editor `editor` ({ view, path, family })
// as a variable of its family, following the rules of marking. Resolves to
// the editor's variables once one was added, else null.
export async function markVariable(editor, { modified, stillCurrent }) {
  const { view, path, family } = editor;
  const selection = view.state.selection.main;
  if (selection.empty) {
    showToast(tr('Sélectionnez une cote dans le programme modèle, puis « Marquer comme variable »'), 'warning');
    return null;
  }
  // A fleet's programs are compared machine by machine: their variables are not marked here.
  if (family.mode === 'subfolder') {
    showToast(tr('Les variables se marquent sur le programme modèle d\'une famille de pièces.'), 'info');
    return null;
  }
  if (family.modelFilePath && family.modelFilePath !== path) {
    showToast(tr('Les variables se marquent sur le programme modèle. Pour prendre ce programme comme modèle : « Modèle : … » en haut.'), 'warning', 8000);
    return null;
  }
  const picked = oneLineSelection(view.state);
  if (!picked) {
    showToast(tr('Variables multi-lignes pas encore supportées'), 'warning');
    return null;
  }
  // The family's variables point into the program as saved: marking over unsaved edits would not.
  if (modified) {
    showToast(tr('Enregistrez d\'abord le programme (Ctrl+S)'), 'warning');
    return null;
  }
  const { line, colStart, colEnd, text } = picked;
  const suggestion = suggestName(view.state.doc.toString(), text, picked.lineText, line);
  const answer = await demanderNomVariable(text, line, proposeName(text, line), suggestion);
  if (!answer || !stillCurrent()) return null;
  if ((family.variables ?? []).some((v) => v.name === answer.nom)) {
    showToast(tr`Une variable « ${answer.nom} » existe déjà`, 'warning');
    return null;
  }
  view.dispatch({
    effects: addVariableEffect.of(newVariable({
      id: crypto.randomUUID(), name: answer.nom, text, description: answer.description,
      line, colStart, colEnd,
    })),
  });
  showToast(tr`Variable "${answer.nom}" créée`, 'success');
  return getEditorVariables(view);
}
