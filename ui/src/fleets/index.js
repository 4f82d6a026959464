// The fleets and families workspace: the button and Ctrl+Shift+F open it; its
// modules load on that first opening.
import { registerActions } from '../actions.js';

const loadWorkspace = () => import('./workspace.js');

// Runs `name` of the workspace's actions once the workspace is loaded.
const workspaceAction = (name) => async (detail) => (await loadWorkspace()).actions[name](detail);

export function install() {
  registerActions({
    // Acts only while the workspace is hidden, so the key reaches the workspace otherwise.
    'family.open': () => {
      if (!document.getElementById('workspace-family').classList.contains('hidden')) return false;
      return loadWorkspace().then((workspace) => workspace.openFamilyEnvironment());
    },
    'family.back': workspaceAction('back'),
    'family.view': workspaceAction('view'),
    'family.rescan': workspaceAction('rescan'),
    'family.openFolder': workspaceAction('openFolder'),
    'family.help': workspaceAction('help'),
  });
}
