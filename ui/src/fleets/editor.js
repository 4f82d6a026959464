// The workspace's program editor: one program at a time, read-only until
// editing is turned on, saved with a check that the file did not change on
// disk meanwhile. CodeMirror is loaded on the first opening.
import { h, fileText, replaceChildren } from '../dom.js';
import { tr } from '../i18n.js';
import { ask } from '../dialogs.js';
import * as commands from '../commands.js';
import { callService, hasService } from '../services.js';
import { appState, subscribe } from '../store.js';
import { showToast } from '../notices/toast.js';
import { toLineFeeds } from '../tabs/paths.js';
import { sameText } from '../undo/index.js';
import { spanChange } from '../diff/line-diff.js';
import { lastComponent } from './entries.js';

let codemirror = null;
// The workspace's callbacks: { trackWrittenFile(path), verifier(), family },
// `family` showing and marking a part family's variables (null without part families).
let hooks = { trackWrittenFile: () => {}, verifier: () => {}, family: null };

// The one current editor: { view, path, family, reference, editing, modifiedMark, language, readOnly }.
let current = null;

export function setWorkspaceHooks(workspace) {
  hooks = workspace;
}

async function loadCodeMirror() {
  if (!codemirror) {
    const [view, state, commandsModule, language] = await Promise.all([
      import('@codemirror/view'), import('@codemirror/state'), import('@codemirror/commands'), import('@codemirror/language'),
    ]);
    codemirror = { ...view, ...state, ...commandsModule, ...language };
  }
  return codemirror;
}

const byId = (id) => document.getElementById(id);

// The open program's editor view and path, or null.
export const openEditor = () => (current ? { view: current.view, path: current.path } : null);

// The editor's text has line feeds only: a CR LF file left untouched is not modified.
export function isEditorModified() {
  return Boolean(current) && !sameText(current.view.state.doc.toString(), current.reference);
}

function writeTitle() {
  const title = byId('family-editor-title');
  if (!current) { title.textContent = tr('Aucun fichier ouvert'); return; }
  const isModel = current.family?.modelFilePath === current.path;
  replaceChildren(title, current.modifiedMark ? '● ' : '', fileText('span', {}, lastComponent(current.path)),
    isModel ? h('span', { class: 'mc-chip' }, tr('modèle')) : null);
}

function headerButtons() {
  const header = byId('family-editor-header');
  let toggle = byId('family-edit-toggle');
  if (!toggle) {
    // A press on the button leaves the editor's selection where it is.
    header.append(h('button', {
      type: 'button', id: 'family-var-mark', class: 'family-toolbar-btn pc-prim family-var-mark',
      title: tr('Sélectionnez une cote dans le programme modèle, puis cliquez (ou Ctrl+K)'),
      onmousedown: (event) => event.preventDefault(), onclick: () => marquerCommeVariable(),
    }, tr('Marquer comme variable (Ctrl+K)')));
    toggle = h('button', { type: 'button', id: 'family-edit-toggle', class: 'family-toolbar-btn', onclick: () => toggleEditing() });
    const save = h('button', { type: 'button', id: 'family-save-btn', class: 'family-toolbar-btn pc-prim', onclick: () => enregistrerFichierOuvert() },
      tr('Sauver (Ctrl+S)'));
    header.append(save, toggle);
  }
  const editing = Boolean(current?.editing);
  toggle.hidden = !current;
  toggle.classList.toggle('on', editing);
  toggle.textContent = editing ? tr('✏️ Édition active') : tr('🔒 Lecture seule (Ctrl+E)');
  byId('family-save-btn').hidden = !editing;
  byId('family-var-mark').hidden = !current || current.family?.mode === 'subfolder' || !isModelFile(current);
}

const isModelFile = (editor) => Boolean(editor.family?.modelFilePath) && editor.family.modelFilePath === editor.path;

function toggleEditing() {
  if (!current) return true;
  const { EditorState } = codemirror;
  current.editing = !current.editing;
  current.view.dispatch({ effects: current.readOnly.reconfigure(EditorState.readOnly.of(!current.editing)) });
  headerButtons();
  showToast(current.editing ? tr('Mode édition activé') : tr('Mode lecture seule'), 'info');
  return true;
}

// Shows `content` of the file `path` in `container`, read-only.
export async function createFamilyEditor(container, content, family, path) {
  const cm = await loadCodeMirror();
  destroyEditor();
  replaceChildren(container);
  const { EditorView, EditorState, Compartment, keymap, lineNumbers, highlightActiveLine, history, historyKeymap,
    defaultKeymap, bracketMatching } = cm;
  const language = new Compartment();
  const readOnly = new Compartment();
  const look = new Compartment();
  const editor = { path, family, reference: content, editing: false, modifiedMark: false, language, readOnly, look };
  const view = new EditorView({
    parent: container,
    state: EditorState.create({
      doc: content,
      extensions: [
        lineNumbers(), highlightActiveLine(), history(), bracketMatching(),
        keymap.of([...defaultKeymap, ...historyKeymap]),
        language.of([]),
        hooks.family ? hooks.family.extension() : [],
        look.of([]),
        readOnly.of(EditorState.readOnly.of(true)),
        keymap.of([
          { key: 'Mod-k', run: () => { marquerCommeVariable(); return true; } },
          { key: 'Mod-s', run: () => { enregistrerFichierOuvert(); return true; } },
          { key: 'Mod-e', run: () => toggleEditing() },
          { key: 'Mod-Shift-f', run: () => { hooks.verifier?.(); return true; } },
        ]),
        EditorView.updateListener.of((update) => {
          if (update.docChanged && current === editor && editor.editing && !editor.modifiedMark) {
            editor.modifiedMark = true;
            writeTitle();
          }
        }),
        EditorView.lineWrapping,
      ],
    }),
  });
  editor.view = view;
  current = editor;
  // The family's variables are positions in its model: drawn on the model's text only.
  const variables = family?.variables ?? [];
  if (hooks.family && variables.length > 0 && (isModelFile(editor) || sameText(content, family.modelSource))) {
    view.dispatch({ effects: hooks.family.set(variables) });
  }
  writeTitle();
  headerButtons();
  applyLanguage(editor, content, path);
  applyLook(editor);
  return view;
}

// The main editor's theme and highlight colours, following the page's theme.
async function applyLook(editor) {
  if (!hasService('editorLook')) return;
  try {
    const extensions = await callService('editorLook', appState.theme);
    if (current === editor) editor.view.dispatch({ effects: editor.look.reconfigure(extensions) });
  } catch { /* shown with the default colours */ }
}

subscribe(['theme'], () => {
  if (current) applyLook(current);
});

// The grammar of the program's dialect, when the editor feature offers one.
async function applyLanguage(editor, content, path) {
  if (!hasService('languageFor')) return;
  let dialect = 'siemens840d';
  try {
    dialect = (await commands.detectDialect(content, path)) === 'fanuc' ? 'fanuc' : 'siemens840d';
  } catch { /* Siemens 840D by default */ }
  if (current !== editor) return;
  try {
    const support = await callService('languageFor', dialect);
    if (current === editor && support) editor.view.dispatch({ effects: editor.language.reconfigure(support) });
  } catch { /* shown without a grammar */ }
}

function destroyEditor() {
  if (!current) return;
  current.view.destroy();
  current = null;
}

// Empties the editor view.
export function clearEditor() {
  destroyEditor();
  const container = byId('family-editor-container');
  if (container) replaceChildren(container, h('div', { class: 'family-placeholder' }, tr('Cliquez sur un fichier pour l\'ouvrir')));
  writeTitle();
  headerButtons();
}

// Saves the open program; answers whether its text is now the file's.
export async function enregistrerFichierOuvert() {
  if (!current) return true;
  const editor = current;
  const text = editor.view.state.doc.toString();
  const name = lastComponent(editor.path);
  let disk = null;
  try {
    disk = await commands.readFile(editor.path);
  } catch { /* no disk text: nothing to compare */ }
  try {
    if (disk !== null && toLineFeeds(disk) !== toLineFeeds(editor.reference)) {
      const yes = await commands.confirmDialog(`« ${name} » a été modifié sur le disque depuis que vous l'avez ouvert.\n\nEnregistrer quand même ? La version du disque sera gardée dans les versions précédentes (Ctrl+Maj+H).`,
        'Fichier modifié ailleurs');
      if (!yes) return false;
    }
    await commands.writeFile(editor.path, text);
  } catch (error) {
    console.error('Erreur sauvegarde:', error);
    showToast(`${tr('Erreur de sauvegarde')} : ${error}`, 'error');
    return false;
  }
  editor.reference = text;
  editor.modifiedMark = false;
  hooks.trackWrittenFile(editor.path);
  if (current === editor) writeTitle();
  showToast(tr('Fichier sauvegardé'), 'success');
  // The model's variables moved with the edits: the family takes them with the saved text.
  const family = editor.family;
  if (hooks.family && family?.mode !== 'subfolder' && isModelFile(editor) && family.variables.length > 0) {
    await hooks.family.updateFamilyModel(family.id, editor.path, text, hooks.family.variables(editor.view));
  }
  return true;
}

// The workspace wrote the file `path`: an unmodified editor showing it takes
// the text written, as one undoable step, so that a later save starts from
// that text instead of writing the former one back over it. Edits not saved
// yet are left alone; their save then asks about the change on disk.
export async function followWrittenFile(path) {
  const editor = current;
  if (editor?.path !== path) return;
  let written;
  try {
    written = await commands.readFile(path);
  } catch {
    return;
  }
  if (current !== editor || isEditorModified() || sameText(written, editor.reference)) return;
  const { view } = editor;
  view.dispatch({
    changes: spanChange(view.state.doc.toString(), toLineFeeds(written)),
    annotations: codemirror.isolateHistory.of('full'),
  });
  editor.reference = written;
  editor.modifiedMark = false;
  writeTitle();
}

// Marks the selection of the open program as a variable of its family.
export async function marquerCommeVariable() {
  const editor = current;
  if (!editor?.family || !editor.path || !hooks.family) return;
  const variables = await hooks.family.markVariable(editor, { modified: isEditorModified(), stillCurrent: () => current === editor });
  if (!variables) return;
  await hooks.family.updateFamilyModel(editor.family.id, editor.path, editor.view.state.doc.toString(), variables);
  if (current !== editor) return;
  writeTitle();
  headerButtons();
}

// Takes the variable `id` off the open program's marks.
export function removeMark(id) {
  if (current && hooks.family) current.view.dispatch({ effects: hooks.family.remove(id) });
}

// Before the open program is left: a modified one is saved, dropped, or kept
// open, as the user answers. Answers whether it may be left.
export async function leaveEditor() {
  if (!isEditorModified()) return true;
  const name = lastComponent(current.path);
  if (await ask(`Enregistrer les modifications de « ${name} » ?`, { title: 'Modifications non sauvegardées', kind: 'warning' })) {
    return enregistrerFichierOuvert();
  }
  return ask(`Abandonner les modifications de « ${name} » ?`, { title: 'Modifications non sauvegardées', kind: 'warning' });
}
