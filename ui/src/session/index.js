// The session in the page: the backup of the open tabs every 10 s and their
// restore at the next start.
import { appState, defineState, update } from '../store.js';
import { readBackup, writeBackup, writeBackupKept, checkFile, readFile } from '../commands.js';
import { readSetting } from '../storage.js';
import { callService } from '../services.js';
import { activateTab, appendTab, checkAllOpenFiles, renderTabs, saveCurrentTabContent } from '../tabs/index.js';
import { journal } from '../tabs/journal.js';
import { toLineFeeds } from '../tabs/paths.js';
import { textOf } from '../editor/dialect.js';
import { sendKept } from '../editor/kept.js';
import { tr } from '../i18n.js';
import { SessionBackup } from './backup.js';
import { backupSeconds, restoredModified, restoredTab, tabToActivate } from './restore.js';

const CONFLICT_NOTICE_MS = 12000;
const CHECK_AFTER_RESTORE_MS = 500;

// Yields to the window until its next frame (or a moment, when hidden).
const nextFrame = () => new Promise((resolve) => {
  let done = false;
  const go = () => { if (!done) { done = true; resolve(); } };
  requestAnimationFrame(go);
  setTimeout(go, 50);
});

// A tab's text given as the editor's document crosses to the core once;
// afterwards only its changed lines do.
function writeBackupText(name, text, doc) {
  if (!doc) return writeBackup(name, text);
  return sendKept(doc, ({ texte, base, first, last, source }) => writeBackupKept(name, texte, base, first, last, source));
}

// The pause in the editor's changes a periodic backup waits for, and the
// longest it waits: typing that never pauses is still saved.
const TYPING_PAUSE_MS = 300;
const LONGEST_WAIT_MS = 5000;

// Resolves once the editor's text has stayed the same for TYPING_PAUSE_MS,
// or after LONGEST_WAIT_MS.
async function typingPaused() {
  const until = performance.now() + LONGEST_WAIT_MS;
  let doc;
  do {
    doc = appState.editorView?.state.doc;
    await new Promise((resolve) => setTimeout(resolve, TYPING_PAUSE_MS));
  } while (appState.editorView?.state.doc !== doc && performance.now() < until);
}

defineState({
  backupManager: new SessionBackup({ write: writeBackupText, read: readBackup, pause: nextFrame, quiet: typingPaused }),
});

// The open tabs and their texts, the editor's text copied into the active tab
// first; the editor's document of the tab whose text it is.
export function collectSessionSnapshot() {
  saveCurrentTabContent();
  const tabs = appState.tabs.map(({ id, title, filePath, modified }) => ({ id, title, filePath, modified }));
  const contents = new Map(appState.tabs.map((tab) => [tab.id, tab.content]));
  const docs = new Map();
  const doc = appState.showWelcome ? null : appState.editorView?.state.doc;
  const active = appState.activeTabId;
  if (doc && contents.has(active) && textOf(doc) === contents.get(active)) docs.set(active, doc);
  return { tabs, contents, docs };
}

// Backs the open tabs up at once (before the page reloads); rejects when it could not.
export function backupSessionNow() {
  return appState.backupManager.flush(collectSessionSnapshot);
}

export function startSessionBackup() {
  appState.backupManager.start(collectSessionSnapshot);
}

// Rebuilds the tabs of the last session, warns about unsaved work that differs
// from the disk, activates the tab last used; the backup starts in every case.
export async function restoreSession() {
  try {
    const session = await appState.backupManager.restore();
    if (session && session.tabs.length > 0) await rebuild(session);
  } catch (error) {
    console.warn('Session restore failed:', error);
  } finally {
    update('session/restore', { _restoring: false });
    startSessionBackup();
  }
}

async function rebuild(session) {
  update('session/restore', { _restoring: true });
  const seconds = backupSeconds(session.timestamp);
  const conflicts = [];
  for (const saved of session.tabs) {
    const restored = await restoredTab(saved, session.contents.get(saved.id), seconds, { check: checkFile, read: readFile });
    const tab = appendTab(String(saved.title ?? ''), toLineFeeds(restored.text), saved.filePath || null);
    if (restored.fileTime !== 0) tab.lastKnownModifiedAt = restored.fileTime;
    tab.savedContent = restored.savedContent;
    tab.modified = restoredModified(saved, restored);
    if (restored.conflict) conflicts.push(tab.title);
  }
  update('session/restore', { _restoring: false });
  renderTabs();
  if (conflicts.length > 0) {
    const names = conflicts.join(', ');
    journal(`${tr`Travail non enregistré retrouvé : ${names}.`} ${tr`Ctrl+S pour l'enregistrer, ou fermer l'onglet sans enregistrer pour revenir au fichier du disque.`}`, 'info');
    callService('showToast', tr`Travail non enregistré retrouvé : ${names} (onglet marqué ●)`, 'warning', CONFLICT_NOTICE_MS);
  }
  const last = tabToActivate(appState.tabs, readSetting('tornivex_activeTabPath'), readSetting('tornivex_activeTabTitle'));
  await activateTab((last ?? appState.tabs.at(-1)).id);
  setTimeout(() => checkAllOpenFiles(), CHECK_AFTER_RESTORE_MS);
}
