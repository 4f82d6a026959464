// Closing the window: the shell asks the page first. Every tab's text goes to
// the session backup, so the next start finds what was typed up to the
// close. Edits held outside the tabs (the side-by-side comparison, the
// fleets and families workspace) have no backup: the close asks whether to
// save them, drop them, or keep the window open.
import { appState } from '../store.js';
import { registerActions } from '../actions.js';
import { callService, hasService } from '../services.js';
import { tr } from '../i18n.js';
import { fileText } from '../dom.js';
import { ask } from '../dialogs.js';
import { onCloseRequested } from '../shell.js';
import { backupSessionNow } from './index.js';

// The services of the features that hold edits outside the tabs; each answers
// a list of { name (shown), save () → whether it was written }.
const HOLDERS = ['heldComparisonEdits', 'heldWorkspaceEdits'];

const byId = (id) => document.getElementById(id);

function heldEdits() {
  return HOLDERS.filter((name) => hasService(name)).flatMap((name) => callService(name));
}

let answer = null; // resolves the question shown: "save", "discard" or "cancel"

// Shows the question naming `held`; resolves to the user's choice.
function choose(held) {
  byId('modal-close-list').replaceChildren(...held.map(({ name }) => fileText('li', {}, name)));
  byId('modal-close-overlay').hidden = false;
  byId('modal-close-save').focus();
  return new Promise((resolve) => { answer = resolve; });
}

function chosen(choice) {
  byId('modal-close-overlay').hidden = true;
  answer?.(choice);
  answer = null;
  return true;
}

// Answers whether the window may close.
async function beforeClose() {
  const held = heldEdits();
  if (held.length > 0) {
    const choice = await choose(held);
    if (choice === 'cancel') return false;
    if (choice === 'save') {
      for (const item of held) if (!(await item.save())) return false;
    }
  }
  try {
    await backupSessionNow();
  } catch (error) {
    if (!appState.tabs.some((tab) => tab.modified)) return true;
    return ask(`${tr`La copie de secours des onglets n'a pas pu être écrite : ${error?.message ?? error}`}\n${tr`Fermer quand même ? Les modifications non enregistrées seront perdues.`}`,
      { title: tr`Modifications non sauvegardées`, kind: 'warning' }).catch(() => false);
  }
  return true;
}

export function installCloseGuard() {
  registerActions({
    'session.closeSave': () => chosen('save'),
    'session.closeDiscard': () => chosen('discard'),
    'session.closeCancel': () => chosen('cancel'),
  });
  onCloseRequested(async () => {
    try {
      return await beforeClose();
    } catch (error) {
      console.error('close:', error);
      return true;
    }
  }).catch(() => {});
}
