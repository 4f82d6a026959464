// The fleets and families workspace: the button and Ctrl+Shift+F open it; its
// modules load on that first opening. Also the current model of the main
// editor: its variable marks, the "Modèle" tab and Ctrl+K.
import { registerActions } from '../actions.js';
import { appState, defineState, subscribe } from '../store.js';
import { extendEditor } from '../editor/index.js';
import './families.css';

let workspace = null; // the workspace module, once loaded
const loadWorkspace = () => import('./workspace.js').then((module) => {
  workspace = module;
  return module;
});

// Runs `name` of the workspace's actions once the workspace is loaded.
const workspaceAction = (name) => async (detail) => (await loadWorkspace()).actions[name](detail);

const workspaceShown = () => !document.getElementById('workspace-family').classList.contains('hidden');

// Ctrl+K: in the workspace, marks a variable in the family editor (unless
// that editor took the key); in the editor workspace, opens the popover.
async function markVariable({ event } = {}) {
  if (workspaceShown()) {
    if (event?.defaultPrevented) return;
    (await import('./editor.js')).marquerCommeVariable();
    return;
  }
  (await import('./variable-popover.js')).openVariablePopover();
}

// The main editor shows the current model's marks when it shows the model's text.
async function applyModelMarks() {
  const view = appState.editorView;
  const model = appState.currentModel;
  if (!view || !(model?.variables?.length > 0)) return;
  const [{ setVariablesEffect }, { sameText }] = await Promise.all([import('./variable-marks.js'), import('../undo/index.js')]);
  if (appState.editorView !== view || appState.currentModel !== model) return;
  if (sameText(view.state.doc.toString(), model.source)) view.dispatch({ effects: setVariablesEffect.of(model.variables) });
}

export function install({ provide }) {
  defineState({
    currentModel: null,  // the model being built in the main editor, or loaded from a family file
    currentFamily: null, // the family file opened from the explorer
  });
  extendEditor(async () => (await import('./variable-marks.js')).variableMarks());
  subscribe(['editorView', 'currentModel'], () => {
    applyModelMarks().catch((error) => console.error('variable marks:', error));
  });
  subscribe(['rightTab', 'currentModel', 'editorView'], () => {
    if (appState.rightTab === 'model') import('./model-panel.js').then((panel) => panel.updateModelPanel());
  });
  // The close of the window asks about the edits the workspace holds.
  provide({ heldWorkspaceEdits: () => workspace?.heldEdits() ?? [] });
  registerActions({
    // Acts only while the workspace is hidden, so the key reaches the workspace otherwise.
    'family.open': () => {
      if (workspaceShown()) return false;
      return loadWorkspace().then((workspace) => workspace.openFamilyEnvironment());
    },
    'family.markVariable': markVariable,
    'family.back': workspaceAction('back'),
    'family.view': workspaceAction('view'),
    'family.rescan': workspaceAction('rescan'),
    'family.openFolder': workspaceAction('openFolder'),
    'family.help': workspaceAction('help'),
    'family.align': workspaceAction('align'),
  });
}
