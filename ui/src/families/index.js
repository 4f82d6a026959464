// Part families: the current model of the main editor (its variable marks,
// the "Modèle" tab and the Ctrl+K popover), and the families' part of the
// fleets and families workspace, which the workspace loads through the
// service "familyWorkspace".
import { appState, defineState, subscribe } from '../store.js';
import { extendEditor } from '../editor/index.js';
import './families.css';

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
  provide({
    // Ctrl+K in the main editor.
    openVariablePopover: async () => (await import('./variable-popover.js')).openVariablePopover(),
    // The families' part of the workspace, given the workspace's callbacks.
    familyWorkspace: async (workspace) => {
      const part = await import('./families.js');
      part.attach(workspace);
      return part;
    },
  });
}
