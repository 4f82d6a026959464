// "Comparer 2 programmes": the choice of two tabs, then their texts side by
// side in place of the program editor until the comparison is closed. The
// comparison view and its editors load on first use.
import { appState, subscribe } from '../store.js';
import { registerActions } from '../actions.js';
import { callService, hasService, provide } from '../services.js';
import { fileText } from '../dom.js';
import { ask, message } from '../dialogs.js';
import { tr } from '../i18n.js';
import { currentDialect } from '../editor/dialect.js';

const byId = (id) => document.getElementById(id);

let viewer = null; // the comparison view, once loaded
let dialect = null; // the grammar of the open comparison

// What the view needs from the rest of the page.
const hooks = {
  save: (path, text) => callService('writeFileAndRefreshTab', path, text, { intoTab: true }),
  keepInTab,
  ask,
  toast: (text, kind) => callService('showToast', text, kind),
};

// A side without a file gives its text back to its tab as an unsaved edit.
function keepInTab(tabId, text) {
  const tab = appState.tabs.find((t) => t.id === tabId);
  if (!tab) return;
  const view = appState.editorView;
  if (tab.id === appState.activeTabId && view) {
    view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
    return;
  }
  tab.content = text;
  tab.modified = true;
  callService('renderTabs');
}

async function openDialog() {
  if (hasService('saveCurrentTabContent')) callService('saveCurrentTabContent');
  const { tabs } = appState;
  if (tabs.length < 2) {
    await message('Il faut au moins 2 onglets ouverts pour comparer.');
    return true;
  }
  const first = tabs.find((t) => t.id === appState.activeTabId) ?? tabs[0];
  const second = tabs.find((t) => t !== first);
  for (const [id, chosen] of [['diff-select-a', first], ['diff-select-b', second]]) {
    byId(id).replaceChildren(...tabs.map((tab) => fileText('option', { value: tab.id, selected: tab === chosen }, tab.title)));
  }
  byId('modal-diff-overlay').hidden = false;
  return true;
}

function closeDialog() {
  byId('modal-diff-overlay').hidden = true;
  return true;
}

function side(tab) {
  return { text: tab.content, title: tab.title, path: tab.filePath ?? null, tabId: tab.id };
}

async function compare() {
  const [idA, idB] = [byId('diff-select-a').value, byId('diff-select-b').value];
  if (idA === idB) {
    await message('Sélectionnez deux onglets différents.');
    return true;
  }
  const [left, right] = [idA, idB].map((id) => appState.tabs.find((t) => t.id === id));
  if (!left || !right) return closeDialog();
  closeDialog();
  if (!(await closeComparison())) return true;
  dialect = currentDialect();
  const [{ DiffViewer }, look] = await Promise.all([
    import('./viewer.js'),
    callService('editorLook', appState.theme, dialect),
  ]);
  viewer ??= new DiffViewer(byId('diff-container'), hooks);
  byId('editor-container').hidden = true;
  viewer.open(side(left), side(right), look);
  return true;
}

// Closes an open comparison (asking about unsaved edits) and shows the
// program editor again. Answers false when the comparison stays open.
async function closeComparison() {
  if (!viewer?.isOpen()) return true;
  if (!(await viewer.close())) return false;
  byId('editor-container').hidden = false;
  appState.editorView?.requestMeasure();
  return true;
}

// Ctrl+S while the comparison is shown: its edited sides that have a file
// are saved as their own buttons save them; an edited side without a file,
// or no edit at all, is told, so nothing passes for saved that was not.
function saveFromKeys() {
  return viewer?.isOpen() ? saveEditedSides() : false;
}

async function saveEditedSides() {
  const edited = viewer.editedSides();
  for (const key of edited) {
    const { path, title } = viewer.sides[key];
    if (!path) hooks.toast(tr`Rien n'a été sauvegardé pour « ${title} » : ce programme n'a pas de fichier.`, 'info');
    else if (!(await viewer.save(key))) return true;
  }
  if (edited.length === 0) hooks.toast(tr`Rien n'a été sauvegardé : la comparaison ne contient aucune modification.`, 'info');
  return true;
}

// The comparison's edited sides, for the close of the window: a side with a
// file is saved as its button saves it; one without gives its text back to
// its tab, whose backup then keeps it.
function heldComparisonEdits() {
  if (!viewer?.isOpen()) return [];
  return viewer.editedSides().map((key) => {
    const { path, title, tabId, view } = viewer.sides[key];
    const save = async () => {
      if (path) return viewer.save(key);
      keepInTab(tabId, view.state.doc.toString());
      return true;
    };
    return { name: tr`Comparaison côte à côte : ${title}`, save };
  });
}

const whenOpen = (act) => (detail) => {
  if (!viewer?.isOpen()) return false;
  act(detail?.target?.dataset ?? {});
  return true;
};

export function install() {
  registerActions({
    'diff.openDialog': openDialog,
    'diff.closeDialog': closeDialog,
    'diff.compare': compare,
    'diff.close': closeComparison,
    'diff.saveEdited': saveFromKeys,
    'diff.save': (detail) => (viewer?.isOpen() ? viewer.save(detail?.target?.dataset.side) : false),
    'diff.copyAll': whenOpen(({ direction }) => viewer.copyAll(direction)),
    'diff.arrow': whenOpen((dataset) => viewer.arrow(dataset)),
  });
  const overlay = byId('modal-diff-overlay');
  overlay?.addEventListener('click', (event) => {
    if (event.target === overlay) closeDialog();
  });
  provide({ closeComparison, heldComparisonEdits });
  // An open comparison takes the page's theme like the other editors.
  subscribe(['theme'], async ({ theme }) => {
    if (!viewer?.isOpen()) return;
    const look = await callService('editorLook', theme, dialect);
    if (appState.theme === theme) viewer.restyle(look);
  });
  // Under automation the tests reach the two editors.
  if (globalThis.navigator?.webdriver) {
    globalThis.__TORNIVEX_TEST_COMPARE__ = {
      views: () => (viewer?.isOpen() ? { a: viewer.sides.a.view, b: viewer.sides.b.view } : null),
      hunks: () => viewer?.hunks ?? [],
      // The last edit is compared and its arrows are drawn.
      settled: () => Boolean(viewer?.isOpen() && viewer.timer === null && viewer.drawn === viewer.generation),
    };
  }
}
