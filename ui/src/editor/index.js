// The program editor feature: the editor view of the active tab (CodeMirror,
// loaded on first use), the dialect choice, the documentation panel, the
// program checks and the editor commands of the ribbon and shortcuts.
import { appState, defineState, subscribe } from '../store.js';
import { registerActions } from '../actions.js';
import { callService, hasService, provide } from '../services.js';
import { chooseDialect, showDialectStatus } from './dialect-choice.js';
import { saveCodeSystem } from './dialect.js';
import { resetDocPanel } from './docpanel.js';
import { installTestHook } from './testhook.js';
import './editor.css';

let loaded = null;   // the editor module, once loaded
let loading = null;
const extenders = []; // functions answering (a promise of) extensions other features join to the editor

// Joins the extensions `load()` answers to every editor state; `load` runs
// when the editor first loads, so a feature's CodeMirror code loads with it.
export function extendEditor(load) {
  extenders.push(load);
}

function loadEditor() {
  const extras = Promise.all(extenders.map((load) => load()));
  loading ??= Promise.all([import('./view.js'), import('./editing.js'), import('./reading.js'), extras])
    .then(([view, editing, reading, joined]) => {
      view.joinExtensions(joined.flat());
      loaded = { ...view, ...editing, ...reading };
      return loaded;
    });
  return loading;
}

// The view of the active tab and the loaded module, or null without an editor.
function editorAtHand() {
  const view = appState.editorView;
  if (!view || appState.showWelcome || !loaded) return null;
  return { view, editor: loaded };
}

// An action running `command(editor, view)`; without an editor it answers
// false, so a shortcut passes its key on.
function editorAction(command) {
  return () => {
    const at = editorAtHand();
    if (!at) return false;
    const result = command(at.editor, at.view);
    return result && typeof result.then === 'function' ? result : true;
  };
}

// Loads the editor's code ahead of need and draws a short program with it
// once, so opening the first program neither waits for the code nor runs
// it for the first time.
async function prepareEditor() {
  const editor = await loadEditor();
  if (!appState.editorView) await editor.warmUp();
}

// Shows `tab` ({ id, content, … }) in the editor and answers its view.
export async function createEditor(tab) {
  const editor = await loadEditor();
  const view = editor.mountEditor(tab);
  resetDocPanel();
  return view;
}

// The text of the program at `path` for a tab, read with the editor's
// document of it; `current`, the document of a tab showing that file, is
// answered when it holds the same text (reading.js `readProgram`).
export async function readProgram(path, current = null) {
  return (await loadEditor()).readProgram(path, current);
}

// The editor's document of `tab` as it stands, or null (view.js `tabDoc`).
export function tabDoc(tab) {
  return loaded ? loaded.tabDoc(tab) : null;
}

// Keeps the editor's document `doc` of `tab`'s text for when it is shown
// (view.js `keepTabDoc`); the editor is loaded, as `doc` comes from it.
export function keepTabDoc(tab, doc) {
  loaded.keepTabDoc(tab, doc);
}

// Takes the editor down (the tab's state is kept for when it comes back).
export function destroyEditor() {
  loaded?.unmountEditor();
}

// Changes the text of `tab` as one undoable step that keeps its history
// (see `editTabText` of view.js); answers the new text, or null when no
// editor was ever loaded (no tab has a history then).
export function editTabText(tab, changesOf, userEvent, built = null) {
  return loaded ? loaded.editTabText(tab, changesOf, userEvent, built) : null;
}

// The grammar for a dialect, once the editor is loaded.
export async function languageFor(dialect) {
  return (await loadEditor()).languageFor(dialect);
}

// The editor's theme and highlight colours, and the grammar of `dialect` when
// one is given, as extensions, once the editor is loaded.
export async function editorLook(theme, dialect = null) {
  return (await loadEditor()).lookExtensions(theme, dialect);
}

function toolpathOpen() {
  const area = document.getElementById('toolpath-container');
  return Boolean(area) && !area.classList.contains('collapsed');
}

// After a change of dialect or code system: check again at once, read the
// card and plan again, recompute the tool path when its area is open.
function refreshAfterDialect() {
  const at = editorAtHand();
  if (at) at.editor.checkAfterGrammar(at.view);
  if (at && hasService('refreshInsight')) callService('refreshInsight');
  if (toolpathOpen() && at && hasService('computeAndShowToolpath')) callService('computeAndShowToolpath');
}

function wireDialectLists() {
  document.getElementById('select-dialect')?.addEventListener('change', async (event) => {
    await chooseDialect(event.target.value);
    refreshAfterDialect();
  });
  document.getElementById('select-systeme-g')?.addEventListener('change', (event) => {
    saveCodeSystem(event.target.value);
    showDialectStatus();
    refreshAfterDialect();
  });
}

export function install() {
  defineState({ docTimer: null });   // the pending documentation lookup
  provide({ createEditor, destroyEditor, languageFor, editorLook, editTabText, readProgram, tabDoc, keepTabDoc, prepareEditor });
  registerActions({
    'edit.comment': editorAction((e, view) => e.toggleComment(view)),
    'edit.upperCase': editorAction((e, view) => e.upperCase(view)),
    'edit.lowerCase': editorAction((e, view) => e.lowerCase(view)),
    'edit.gotoLine': editorAction((e, view) => e.gotoLine(view)),
    'edit.duplicate': editorAction((e, view) => e.duplicateLines(view)),
    'edit.cut': editorAction((e, view) => e.clipboardCommand(view, 'cut')),
    'edit.copy': editorAction((e, view) => e.clipboardCommand(view, 'copy')),
    'edit.paste': editorAction((e, view) => e.paste(view)),
    'edit.selectAll': editorAction((e, view) => e.selectAll(view)),
    'edit.undo': editorAction((e, view) => e.undoEdit(view)),
    'edit.redo': editorAction((e, view) => e.redoEdit(view)),
    'edit.renumber': editorAction((e, view) => e.renumber(view)),
    'edit.removeLineNumbers': editorAction((e, view) => e.removeNumbers(view)),
  });
  subscribe(['theme'], () => {
    const at = editorAtHand();
    if (at) at.editor.applyEditorTheme(at.view, appState.theme);
  });
  wireDialectLists();
  subscribe(['showWelcome'], showDialectStatus);
  showDialectStatus();
  // The breadcrumb names the active tab's file: when it changes (another tab,
  // saved under a name, renamed), the dialect status follows, and reading the
  // tab's choice carries an imposed dialect to the file's new path.
  const breadcrumb = document.getElementById('breadcrumb');
  if (breadcrumb) {
    new MutationObserver(() => showDialectStatus())
      .observe(breadcrumb, { childList: true, subtree: true, characterData: true, attributes: true });
  }
  installTestHook({ tabOfView: (view) => loaded?.tabOfView(view) ?? null });
}
