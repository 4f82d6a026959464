// Every program the user works on lives in a tab: creating, activating and
// closing tabs, the breadcrumb, the file alert bar and the check of the open
// files against the disk. The editor of a tab comes from the editor feature
// (`createEditor`); the welcome screen from the start-up feature.
import './tabs.css';
import { appState, update } from '../store.js';
import { registerActions } from '../actions.js';
import { callService, hasService, provide } from '../services.js';
import { countWithNoun, nounForCount, tr } from '../i18n.js';
import { writeSetting } from '../storage.js';
import { checkFile } from '../commands.js';
import { showWelcomeScreen } from '../startup/welcome.js';
import { newTabId, smartTruncatePath } from './paths.js';
import {
  cancelTabRename, commitTabRename, flashTab, refusedName, renameCancel, renameConfirm, renameCopy, renderTabs,
  setTabBarHooks, startTabRename,
} from './tab-bar.js';
import { majBarreEtat, majEnregistrement, oublierFormat } from './status-bar.js';
import { journal } from './journal.js';
import { textOf } from '../editor/dialect.js';

export { flashTab, refusedName, renderTabs, oublierFormat };

const byId = (id) => document.getElementById(id);

// The editor's document last copied into each tab, and which tab the shown
// editor belongs to: a copy is taken only from the active tab's own editor,
// and only when its document changed.
const copiedDocs = new Map();
let editorOwner = null;

export const findTab = (id) => appState.tabs.find((tab) => tab.id === id) ?? null;

// The active tab, or null on the welcome screen.
export function activeTab() {
  return findTab(appState.activeTabId);
}

// Copies the editor's text into the active tab.
export function saveCurrentTabContent() {
  const view = appState.editorView;
  const tab = activeTab();
  if (!view || appState.showWelcome || !tab || editorOwner !== tab.id) return;
  const doc = view.state.doc;
  if (copiedDocs.get(tab.id) === doc) return;
  tab.content = textOf(doc);
  copiedDocs.set(tab.id, doc);
}

// Called by the editor when a change of its text (not while a tab is
// reloaded) turns the tab's modified mark: `modified` tells whether the text
// now differs from the last saved one, which the editor compares without
// joining the text. `previousText()` gives the text before the change: the
// saved text of a tab that had none.
export function markTabModified(modified, previousText) {
  const tab = activeTab();
  if (!tab || appState._reloadingTab) return;
  if (!tab.modified && tab.savedContent === undefined) tab.savedContent = previousText();
  if (tab.modified === modified) return;
  tab.modified = modified;
  renderTabs();
  updateBreadcrumb();
}

// Notes the state of `tab`'s file as check_file answered it (`found` exists):
// the file the tab has just read or written.
export function rememberDiskState(tab, found) {
  tab.lastKnownModifiedAt = found.modified_at;
  tab.lastKnownFile = found;
}

// Whether the file, as check_file answers `found`, is no longer the one the
// tab last read or wrote: another time to the nanosecond (an older one too,
// as a copy that keeps times gives) or another size. False while the tab has
// not seen its file.
export function diskChanged(tab, found) {
  if (!found.exists || !(tab.lastKnownModifiedAt > 0)) return false;
  if (found.modified_at !== tab.lastKnownModifiedAt) return true;
  const seen = tab.lastKnownFile;
  // The finer details count only when they were noted with that time.
  return seen?.modified_at === found.modified_at && (seen.modified_ns !== found.modified_ns || seen.size !== found.size);
}

// Appends a tab record to the tab bar, without activating it.
export function appendTab(title, content, filePath = null) {
  const tab = {
    id: newTabId(),
    title,
    content,
    modified: false,
    filePath,
    lastKnownModifiedAt: 0,
    lastKnownFile: null,
    fileMissing: false,
    fileChangedOnDisk: false,
    savedContent: filePath ? content : undefined,
    dialecteChoisi: undefined,
  };
  update('tabs/create', { tabs: [...appState.tabs, tab] });
  renderTabs();
  return tab;
}

// Appends a tab and resolves once it is shown. `doc`, when given, is the
// editor's document of `content`, already built (a program read from its file).
export async function openTab(title, content, filePath = null, doc = null) {
  const tab = appendTab(title, content, filePath);
  if (doc) callService('keepTabDoc', tab, doc);
  await activateTab(tab.id);
  return tab;
}

// Appends a tab, activates it and answers its id.
export function createTab(title, content, filePath = null) {
  const tab = appendTab(title, content, filePath);
  activateTab(tab.id).catch((error) => console.error('activate tab:', error));
  return tab.id;
}

function markExplorerItem(path) {
  for (const item of document.querySelectorAll('#file-browser .file-item.active')) item.classList.remove('active');
  if (!path) return;
  for (const item of document.querySelectorAll('#file-browser .file-item.file')) {
    if (item.dataset.path === path) item.classList.add('active');
  }
}

let activation = 0;

// Shows a tab, or the welcome screen for "welcome".
export async function activateTab(id) {
  if (id === 'welcome') {
    saveCurrentTabContent();
    editorOwner = null;
    update('tabs/welcome', { activeTabId: 'welcome' });
    showWelcomeScreen();
    renderTabs();
    updateBreadcrumb();
    updateFileAlertBar();
    majBarreEtat(null);
    return;
  }
  const tab = findTab(id);
  if (!tab) return;
  if (!appState._reloadingTab) saveCurrentTabContent();
  const mine = ++activation;
  editorOwner = null;
  update('tabs/activate', { activeTabId: id, showWelcome: false });
  if (!appState._restoring) {
    writeSetting('tornivex_activeTabPath', tab.filePath ?? '');
    writeSetting('tornivex_activeTabTitle', tab.title);
  }
  byId('welcome-screen')?.remove();
  renderTabs();
  updateBreadcrumb();
  updateFileAlertBar();
  majBarreEtat(tab);
  markExplorerItem(tab.filePath);
  if (hasService('createEditor')) {
    await callService('createEditor', tab);
    if (mine !== activation || appState.activeTabId !== id) return;
    editorOwner = id;
    copiedDocs.set(id, appState.editorView?.state.doc);
  }
  requestAnimationFrame(() => {
    byId('tab-bar')?.querySelector('.tab.active')?.scrollIntoView({ behavior: 'smooth', inline: 'center', block: 'nearest' });
  });
  const toolpathOpen = !byId('toolpath-container')?.classList.contains('collapsed');
  if (toolpathOpen && hasService('computeAndShowToolpath')) {
    setTimeout(() => callService('computeAndShowToolpath'), 100);
  }
}

// Replaces the text of `tab` by `text` read from its file, as one undoable
// change in the tab's editor state (the shown one or the one kept while the
// tab is inactive), so Ctrl+Z brings the user's text back. The tab is then
// unmodified against that text. `doc`, when given, is the editor's document
// of `text`, already built.
export function replaceTabText(tab, text, doc = null) {
  update('tabs/reload', { _reloadingTab: true });
  try {
    if (hasService('editTabText')) {
      callService('editTabText', tab, (old) => ({ from: 0, to: old.length, insert: doc ?? text }), 'input.reload',
        doc ? { text, doc } : null);
    }
    const view = appState.editorView;
    if (view && editorOwner === tab.id) copiedDocs.set(tab.id, view.state.doc);
  } finally {
    update('tabs/reload', { _reloadingTab: false });
  }
  tab.content = text;
  tab.savedContent = text;
  tab.modified = false;
  if (hasService('resetChangeMarkers')) callService('resetChangeMarkers', tab.id);
}

// Removes a tab without asking.
export function closeTab(id) {
  const at = appState.tabs.findIndex((tab) => tab.id === id);
  if (at < 0) return;
  const wasActive = appState.activeTabId === id;
  const tabs = appState.tabs.filter((tab) => tab.id !== id);
  copiedDocs.delete(id);
  update('tabs/close', { tabs });
  if (wasActive) {
    if (tabs.length === 0) activateTab('welcome');
    else activateTab(tabs[Math.min(at, tabs.length - 1)].id).catch((error) => console.error('activate tab:', error));
  }
  renderTabs();
}

// The breadcrumb above the editor: the active tab's path and state.
export function updateBreadcrumb() {
  const path = byId('breadcrumb-path');
  const crumb = byId('breadcrumb');
  if (!path || !crumb) return;
  const tab = appState.showWelcome ? null : activeTab();
  let text = '';
  let tooltip = '';
  if (tab?.filePath) {
    const short = smartTruncatePath(tab.filePath);
    if (tab.fileMissing) text = tr`⚠ ${short} (introuvable)`;
    else if (tab.fileChangedOnDisk) text = tr`↻ ${short} (modifié sur le disque)`;
    else if (tab.modified) text = tr`● ${short} — modifié, non sauvegardé`;
    else text = short;
    tooltip = tab.filePath;
  } else if (tab) {
    text = tab.modified ? tr`● ${tab.title} — nouveau, non enregistré` : tr`${tab.title} (nouveau)`;
  }
  path.textContent = text;
  path.setAttribute('data-i18n-non', '');
  crumb.title = tooltip || tr`Cliquer pour copier le chemin`;
}

async function copyPath() {
  const tab = activeTab();
  if (!tab?.filePath) return;
  await navigator.clipboard.writeText(tab.filePath);
  const copied = byId('breadcrumb-copied');
  copied.hidden = false;
  setTimeout(() => { copied.hidden = true; }, 1500);
}

// Tabs whose file is missing and that hold no unsaved change.
export function ongletsIntrouvablesAFermer() {
  return appState.tabs.filter((tab) => tab.fileMissing && !tab.modified).map((tab) => tab.id);
}

// The file alert bar for the active tab: file missing, or changed on disk.
export function updateFileAlertBar() {
  const alertBar = byId('file-alert-bar');
  if (!alertBar) return;
  const tab = appState.showWelcome ? null : activeTab();
  alertBar.classList.remove('alert-missing', 'alert-changed');
  const closeButton = byId('file-alert-close-missing');
  closeButton.hidden = true;
  const message = byId('file-alert-message');
  if (tab?.fileMissing) {
    message.textContent = tr`Le fichier "${tab.title}" n'existe plus sur le disque. Le contenu est préservé en mémoire.`;
    alertBar.classList.add('alert-missing');
    byId('file-alert-reload').hidden = true;
    const count = ongletsIntrouvablesAFermer().length;
    if (count > 0) {
      closeButton.hidden = false;
      closeButton.textContent = count === 1 ? tr`Fermer cet onglet` : tr`Fermer les ${count} onglets introuvables`;
    }
    alertBar.hidden = false;
  } else if (tab?.fileChangedOnDisk) {
    const count = appState.tabs.filter((t) => t.fileChangedOnDisk).length;
    message.textContent = count > 1
      ? tr`${count} fichiers ont été modifiés sur le disque (dont "${tab.title}"). Recharger met à jour tous les onglets concernés.`
      : tr`Le fichier "${tab.title}" a été modifié sur le disque.`;
    alertBar.classList.add('alert-changed');
    byId('file-alert-reload').hidden = false;
    alertBar.hidden = false;
  } else {
    alertBar.hidden = true;
  }
}

// Compares every open file with the disk and marks the tabs whose file
// vanished or was written by another program.
export async function checkAllOpenFiles() {
  let changed = false;
  for (const tab of [...appState.tabs]) {
    if (!tab.filePath) continue;
    let found;
    try {
      found = await checkFile(tab.filePath);
    } catch {
      continue;
    }
    if (!found.exists) {
      if (!tab.fileMissing) {
        tab.fileMissing = true;
        tab.fileChangedOnDisk = false;
        changed = true;
      }
      continue;
    }
    if (tab.fileMissing) {
      tab.fileMissing = false;
      changed = true;
    }
    if (diskChanged(tab, found) && !tab.fileChangedOnDisk) {
      tab.fileChangedOnDisk = true;
      changed = true;
    }
  }
  if (changed) {
    renderTabs();
    updateBreadcrumb();
  }
  updateFileAlertBar();
}

// The file of `tab` holds the text its editor holds: the tab takes it as
// its saved text, its editor (cursor, history) left as it is.
function takeAsSaved(tab) {
  if (tab.id === appState.activeTabId) saveCurrentTabContent();
  tab.savedContent = tab.content;
  tab.modified = false;
  if (hasService('resetChangeMarkers')) callService('resetChangeMarkers', tab.id);
}

// Reads `tab`'s file again, a slice at a time between frames: its time and
// marks come from the disk, and its text unless the tab holds it already.
export async function reloadFromDisk(tab) {
  const current = callService('tabDoc', tab);
  const { text, doc } = await callService('readProgram', tab.filePath, current);
  try {
    const found = await checkFile(tab.filePath);
    if (found.exists) rememberDiskState(tab, found);
  } catch {
    // what the tab knew of its file stays as it was
  }
  tab.fileChangedOnDisk = false;
  tab.fileMissing = false;
  oublierFormat(tab.filePath);
  // A text typed in while the file was read is replaced by the file's too.
  if (doc === current && callService('tabDoc', tab) === current) takeAsSaved(tab);
  else replaceTabText(tab, text ?? textOf(doc), doc);
}

// "Recharger": every tab changed on disk takes its file's text again.
async function reloadChanged() {
  const tabs = appState.tabs.filter((tab) => tab.fileChangedOnDisk && tab.filePath);
  if (tabs.length === 0) return;
  let count = 0;
  for (const tab of tabs) {
    try {
      await reloadFromDisk(tab);
      count += 1;
    } catch (error) {
      console.error(`Erreur rechargement ${tab.title}:`, error);
    }
  }
  renderTabs();
  updateBreadcrumb();
  updateFileAlertBar();
  if (count > 0) callService('showToast', `${countWithNoun(count, 'fichier')} ${nounForCount(count, 'rechargé')}`, 'success');
}

// "Fermer": closes the tabs of missing files that hold no unsaved change.
function closeMissing() {
  const ids = ongletsIntrouvablesAFermer();
  for (const id of ids) closeTab(id);
  updateFileAlertBar();
  if (ids.length > 0) {
    const s = ids.length > 1 ? 's' : '';
    journal(tr`${ids.length} onglet${s} vers des fichiers introuvables fermé${s}`, 'info');
  }
}

// "Ignorer": the active tab's changed mark goes; a missing mark stays.
function dismissAlert() {
  const tab = activeTab();
  if (tab) tab.fileChangedOnDisk = false;
  byId('file-alert-bar').hidden = true;
  renderTabs();
  updateBreadcrumb();
}

export function install() {
  setTabBarHooks({
    activateTab,
    closeTab,
    updateBreadcrumb,
    updateStatus: () => majEnregistrement(activeTab()),
  });
  registerActions({
    'tabs.renameCancel': renameCancel,
    'tabs.renameCopy': renameCopy,
    'tabs.renameConfirm': renameConfirm,
    'tabs.copyPath': copyPath,
    'tabs.reloadChanged': reloadChanged,
    'tabs.closeMissing': closeMissing,
    'tabs.dismissAlert': dismissAlert,
  });
  byId('modal-rename-overlay')?.addEventListener('click', (event) => {
    if (event.target === event.currentTarget) renameCancel();
  });
  provide({
    createTab,
    activateTab,
    closeTab,
    activeTab,
    saveCurrentTabContent,
    markTabModified,
    renderTabs,
    updateStatusForTab: majBarreEtat,
    checkAllOpenFiles,
    showWelcomeScreen,
  });
}

export { cancelTabRename, commitTabRename, startTabRename, majBarreEtat as updateStatusForTab };
