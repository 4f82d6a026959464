// The fleets and families workspace: the button and Ctrl+Shift+F open it; its
// modules load on that first opening. Part families bring their own part of
// it (families/); Ctrl+K outside the workspace is theirs too.
import { registerActions } from '../actions.js';
import { callService, hasService } from '../services.js';

let workspace = null; // the workspace module, once loaded
const loadWorkspace = () => import('./workspace.js').then((module) => {
  workspace = module;
  return module;
});

// Runs `name` of the workspace's actions once the workspace is loaded.
const workspaceAction = (name) => async (detail) => (await loadWorkspace()).actions[name](detail);

const workspaceShown = () => !document.getElementById('workspace-family').classList.contains('hidden');

// Ctrl+K: in the workspace, marks a variable in its program editor (unless
// that editor took the key); in the editor workspace, opens the popover.
async function markVariable({ event } = {}) {
  if (workspaceShown()) {
    if (event?.defaultPrevented) return;
    (await import('./editor.js')).marquerCommeVariable();
    return;
  }
  if (hasService('openVariablePopover')) await callService('openVariablePopover');
}

export function install({ provide }) {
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
