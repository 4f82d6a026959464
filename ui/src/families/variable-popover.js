// The popover of the main editor that turns the selected text into a
// variable of the current model (Ctrl+K while the editor workspace is shown).
import { h, fileText } from '../dom.js';
import { tr } from '../i18n.js';
import { appState, update } from '../store.js';
import { showToast } from '../notices/toast.js';
import { VARIABLE_NAME, guessType, newVariable, nowText, proposeName } from './family.js';
import { addVariableEffect } from './variable-marks.js';
import { updateModelPanel } from './model-panel.js';
import { oneLineSelection } from '../diff/lines.js';

let open = null; // { element, stopWatch }

export function closePopover() {
  if (!open) return;
  open.element.remove();
  open.stopWatch();
  open = null;
  appState.editorView?.focus();
}

// Where the popover goes: 4 px under (x, y), kept inside the window.
function place(element, x, y) {
  let left = x;
  let top = y + 4;
  const { width, height } = element.getBoundingClientRect();
  if (left + width > window.innerWidth) left = window.innerWidth - width - 8;
  if (top + height > window.innerHeight) top -= height + 30;
  element.style.left = `${Math.max(4, left)}px`;
  element.style.top = `${Math.max(4, top)}px`;
}

export function openVariablePopover() {
  const view = appState.editorView;
  if (!view) return;
  const selection = view.state.selection.main;
  if (selection.empty) {
    showToast(tr('Sélectionnez du texte pour créer une variable'), 'warning');
    return;
  }
  const picked = oneLineSelection(view.state);
  if (!picked) {
    showToast(tr('Les variables multi-lignes ne sont pas encore supportées'), 'warning');
    return;
  }
  const coords = view.coordsAtPos(selection.from);
  if (!coords) return;
  const { line, colStart, colEnd, text } = picked;
  const pending = { line, colStart, colEnd, text };
  let type = guessType(text);

  closePopover();
  const nom = h('input', { type: 'text', class: 'var-pop-nom', spellcheck: 'false', autocomplete: 'off', value: proposeName(text, line) });
  const desc = h('input', { type: 'text', class: 'var-pop-desc', placeholder: tr('(optionnel)') });
  const typeButton = (value, label) => h('button', {
    type: 'button', class: ['var-pop-type', type === value && 'active'], dataset: { type: value },
    onclick: (event) => {
      type = value;
      for (const b of element.querySelectorAll('.var-pop-type')) b.classList.toggle('active', b === event.currentTarget);
    },
  }, label);
  const create = () => {
    const name = nom.value.trim();
    if (!name) { nom.focus(); return; }
    if (!VARIABLE_NAME.test(name)) { nom.style.borderColor = '#F44747'; return; }
    createVariable(view, pending, name, type, desc.value.trim());
    closePopover();
  };
  const element = h('div', { class: 'var-popover', role: 'dialog' },
    h('div', { class: 'var-pop-title' }, tr('Créer une variable')),
    fileText('code', { class: 'var-pop-preview' }, text),
    h('label', { class: 'var-pop-row' }, h('span', {}, tr('Nom')), nom),
    h('div', { class: 'var-pop-row' }, h('span', {}, tr('Type')), typeButton('Numeric', tr('Nombre')), typeButton('Text', tr('Texte'))),
    h('label', { class: 'var-pop-row' }, h('span', {}, tr('Desc.')), desc),
    h('div', { class: 'var-pop-actions' },
      h('button', { type: 'button', class: 'pc-btn', onclick: () => closePopover() }, tr('Annuler')),
      h('button', { type: 'button', class: 'pc-btn pc-prim var-pop-ok', onclick: create }, tr('Créer (Entrée)'))));
  element.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') { event.preventDefault(); create(); }
    if (event.key === 'Escape') { event.preventDefault(); event.stopPropagation(); closePopover(); }
  });
  document.body.append(element);
  place(element, coords.left, coords.bottom);
  const outside = (event) => { if (!element.contains(event.target)) closePopover(); };
  const watch = setTimeout(() => document.addEventListener('mousedown', outside, true), 50);
  open = {
    element,
    stopWatch: () => { clearTimeout(watch); document.removeEventListener('mousedown', outside, true); },
  };
  setTimeout(() => { nom.focus(); nom.select(); }, 10);
}

function createVariable(view, pending, name, type, description) {
  const variable = newVariable({
    id: crypto.randomUUID(), name, text: pending.text, description, line: pending.line,
    colStart: pending.colStart, colEnd: pending.colEnd, type,
  });
  view.dispatch({ effects: addVariableEffect.of(variable) });
  const model = appState.currentModel;
  const now = nowText();
  update('fleets/model', {
    currentModel: model
      ? { ...model, variables: [...(model.variables ?? []), variable], updated_at: now }
      : {
        id: crypto.randomUUID(), name: activeTabTitle() ?? 'Sans nom', description: null, source: view.state.doc.toString(),
        variables: [variable], created_at: now, updated_at: now,
      },
  });
  showToast(tr`Variable "${name}" créée`, 'success');
  updateModelPanel();
}

const activeTabTitle = () => appState.tabs.find((t) => t.id === appState.activeTabId)?.title ?? null;
