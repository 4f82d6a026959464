// The "Doc" tab of the right panel: the documentation of the code under the
// cursor with the user's note on that code, and the status bar's cursor
// position and check counts.
import { appState, update } from '../store.js';
import { FILE_TEXT_ATTRIBUTE, h, fileText, replaceChildren } from '../dom.js';
import { countWithNoun, tr, translateText } from '../i18n.js';
import { readSetting, writeSetting } from '../storage.js';
import { getDoc } from '../commands.js';
import { currentDialect } from './dialect.js';
import { codeAtCursor } from './lookup.js';

const DOC_DELAY = 300;
const NOTE_DELAY = 500;
export const NOTES_PREFIX = 'tornivex_notes_';
export const NOTES_HEIGHT_KEY = 'tornivex_notes_height';

// Requests sent and activations: an answer older than the latest of them is dropped.
let requestNumber = 0;

const byId = (id) => document.getElementById(id);

// "Ln {line}, Col {column}" of the main cursor, the column in UTF-16 units from 1.
export function showCursorPosition(state) {
  const element = byId('status-position');
  if (!element) return;
  const head = state.selection.main.head;
  const line = state.doc.lineAt(head);
  element.textContent = `Ln ${line.number}, Col ${head - line.from + 1}`;
  element.classList.remove('vide');
}

// Documents the code at `pos` (the main cursor when not given: a pointer
// resting over the text gives its own) 300 ms after the last move.
export function scheduleDocLookup(view, pos = null) {
  clearTimeout(appState.docTimer);
  update('editor/docTimer', { docTimer: setTimeout(() => documentCodeAt(view, pos), DOC_DELAY) });
}

async function documentCodeAt(view, pos) {
  if (appState.editorView !== view) return;
  const { state } = view;
  const at = Math.min(pos ?? state.selection.main.head, state.doc.length);
  const line = state.doc.lineAt(at);
  const code = codeAtCursor(line.text, at - line.from);
  if (!code) return;
  const doc = state.doc;
  const dialect = currentDialect();
  const number = ++requestNumber;
  let entry;
  try {
    entry = await getDoc(code, dialect);
  } catch {
    return;
  }
  // Another request or a tab switch came meanwhile, or the text changed.
  if (number !== requestNumber || appState.editorView !== view || view.state.doc !== doc) return;
  if (entry) showEntry(entry);
  else if (dialect === 'fanuc') showNoEntry();
}

// Puts the panel back to its placeholder (a tab was shown), dropping the
// lookup waiting and the answers still on the way.
export function resetDocPanel() {
  requestNumber++;
  clearTimeout(appState.docTimer);
  const content = byId('doc-content');
  if (content) replaceChildren(content, h('div', { class: 'placeholder' }, tr('Survolez un code G/M pour voir la documentation')));
}

function showNoEntry() {
  const content = byId('doc-content');
  if (!content) return;
  replaceChildren(content, h('p', { class: 'doc-vide' },
    tr("Pas d'aide pour ce code en Fanuc : il est peut-être propre au constructeur de la machine (voir son manuel).")));
}

// The stored note of `code`, or "".
export function noteOf(code) {
  return readSetting(NOTES_PREFIX + code) ?? '';
}

// Stores the note of `code`, trimmed; an empty note removes its key.
export function storeNote(code, text) {
  const note = text.trim();
  try {
    if (note) globalThis.localStorage.setItem(NOTES_PREFIX + code, note);
    else globalThis.localStorage.removeItem(NOTES_PREFIX + code);
  } catch {
    // Ignored: the note is simply not remembered.
  }
}

function noteBox(code) {
  // The note is the user's own text: never translated.
  const box = h('textarea', {
    class: 'doc-notes-textarea', rows: '4', placeholder: tr`Vos notes sur ${code}...`, [FILE_TEXT_ATTRIBUTE]: true,
  });
  box.value = noteOf(code);
  const height = readSetting(NOTES_HEIGHT_KEY);
  if (height) box.style.height = height;
  // The timer keeps the code it was started for.
  let timer = null;
  box.addEventListener('input', () => {
    clearTimeout(timer);
    timer = setTimeout(() => storeNote(code, box.value), NOTE_DELAY);
  });
  box.addEventListener('keydown', (event) => event.stopPropagation());
  if (typeof ResizeObserver === 'function') {
    new ResizeObserver(() => {
      if (box.isConnected && box.style.height) writeSetting(NOTES_HEIGHT_KEY, box.style.height);
    }).observe(box);
  }
  return box;
}

// Shows a documentation entry ({ code, title, syntax, description, parameters }).
// The entry goes in whether or not the panel is open; a folded panel stays folded.
export function showEntry(entry) {
  const content = byId('doc-content');
  if (!content) return;
  const params = entry.parameters ?? [];
  replaceChildren(content,
    h('h3', {}, fileText('span', {}, entry.code), ' — ', translateText(entry.title ?? '')),
    fileText('div', { class: 'doc-syntax' }, entry.syntax ?? ''),
    h('div', { class: 'doc-description' }, translateText(entry.description ?? '')),
    params.length > 0 && [
      h('h4', {}, tr('Paramètres')),
      h('ul', { class: 'doc-params' }, params.map((p) => h('li', {},
        fileText('span', { class: 'doc-param-name' }, p.name),
        p.required && h('span', { class: 'doc-param-required' }, tr('requis')),
        ' — ', translateText(p.description ?? '')))),
    ],
    h('div', { class: 'doc-notes' },
      h('h4', { class: 'doc-notes-title' }, '✎ ', tr('Mes notes')),
      noteBox(entry.code)));
}

// The counts of the last check in the status bar. `simplified`, when the
// core's check could not run, names why; the field then says a simplified
// check ran, so its counts never read as the full check's.
export function updateDiagnosticCounts(errors, warnings, simplified = null) {
  const element = byId('status-diagnostics');
  if (!element) return;
  const errorText = countWithNoun(errors, 'erreur');
  const warningText = countWithNoun(warnings, 'avertissement');
  const parts = [];
  if (simplified !== null) parts.push(h('span', { class: 'diag-simplified' }, tr('Contrôle simplifié'), ' · '));
  if (errors > 0) {
    parts.push(h('span', { class: 'diag-error' }, `✕ ${errorText}`), ' · ',
      h('span', { class: warnings > 0 ? 'diag-warning' : '' }, warningText));
  } else if (warnings > 0) {
    parts.push(h('span', { class: 'diag-warning' }, `⚠ ${errorText} · ${warningText}`));
  } else {
    parts.push(h('span', { class: 'diag-ok' }, `✓ ${errorText} · ${warningText}`));
  }
  replaceChildren(element, parts);
  element.classList.remove('vide');
}
