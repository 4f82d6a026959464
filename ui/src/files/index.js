// New, open, save, save as, save all and opening by path. A tab's file state
// (path, title, modified mark, time last seen on disk, last saved text) only
// changes after the core answered success, so a failed write never passes
// for a save and never loses the tab's text.
import { appState, update } from '../store.js';
import { registerActions } from '../actions.js';
import { callService, hasService, provide } from '../services.js';
import { errorMessage, tr } from '../i18n.js';
import { readSetting, writeSetting } from '../storage.js';
import { checkFile, confirmDialog, readFile, writeFile } from '../commands.js';
import { open as openDialog, save as saveDialog } from '../dialogs.js';
import {
  activateTab, activeTab, diskChanged, flashTab, openTab, oublierFormat, refusedName, reloadFromDisk, rememberDiskState,
  renderTabs, replaceTabText, saveCurrentTabContent, updateBreadcrumb, updateFileAlertBar, updateStatusForTab,
} from '../tabs/index.js';
import { journal } from '../tabs/journal.js';
import { folderOf, joinPath, lastComponent, samePath, toLineFeeds } from '../tabs/paths.js';
import { newProgramTitle } from './titles.js';

const PROGRAM_FILTER = { name: 'G-code', extensions: ['mpf', 'spf', 'nc', 'ngc', 'gcode', 'cnc', 'tap'] };
const SAVE_FILTER = { name: 'G-code', extensions: ['mpf', 'spf', 'nc'] };

const byId = (id) => document.getElementById(id);

// Reports a failure: console and activity log at level error (which shows a notice).
function report(context, error) {
  const text = tr`${context} : ${errorMessage(error)}`;
  console.error(text);
  journal(text, 'error');
}

function rememberFolder(path) {
  const folder = folderOf(path);
  update('files/lastDir', { lastUsedDir: folder });
  writeSetting('tornivex_lastDir', folder);
}

// What check_file answers for `path` when the file exists, else null (also when unknown).
async function diskState(path) {
  try {
    const found = await checkFile(path);
    return found.exists ? found : null;
  } catch {
    return null;
  }
}

// The new-program dialog.
export function showNewFileModal() {
  const field = byId('modal-filename-input');
  field.value = '';
  byId('modal-overlay').hidden = false;
  field.focus();
}

// The dialog's field gives the focus back as the dialog goes: its key handler
// would otherwise keep every key from the page's shortcuts.
export function handleModalCancel() {
  byId('modal-overlay').hidden = true;
  byId('modal-filename-input').blur();
}

// The new program's editor takes the focus, so what is typed next lands there.
export async function handleModalCreate() {
  const field = byId('modal-filename-input');
  const typed = field.value;
  if (refusedName(typed.trim())) {
    field.focus();
    return;
  }
  handleModalCancel();
  await openTab(newProgramTitle(typed, appState.tabs), '', null);
  appState.editorView?.focus();
}

// Opens the file at `path` in a tab, or reloads the tab that already shows it
// (asking first when that tab holds unsaved changes). Answers true when the
// tab shows the file's text; a failure is reported and answers false.
export async function openFileFromPath(path, { logOpened = false } = {}) {
  try {
    const existing = appState.tabs.find((tab) => samePath(tab.filePath, path));
    if (existing) {
      if (existing.modified) {
        const yes = await confirmDialog(
          'Ce fichier a des modifications non enregistrées.\nRecharger depuis le disque ? (les modifications seront perdues)',
          'Recharger le fichier');
        if (!yes) {
          await activateTab(existing.id);
          flashTab(existing.id);
          return false;
        }
      }
      await reloadFromDisk(existing);
      if (existing.id !== appState.activeTabId) await activateTab(existing.id);
      renderTabs();
      updateBreadcrumb();
      updateFileAlertBar();
      return true;
    }
    const { text, doc } = await callService('readProgram', path);
    const title = lastComponent(path) || 'Sans titre.mpf';
    const found = await diskState(path);
    const tab = await openTab(title, text, path, doc);
    if (found) rememberDiskState(tab, found);
    if (logOpened) journal(tr`Ouvert : ${title}`, 'info');
    return true;
  } catch (error) {
    report(tr`Ouverture impossible`, error);
    return false;
  }
}

// A dropped file's name and text, opened in a new tab without file.
export async function openDroppedText(name, text) {
  await openTab(name, toLineFeeds(text), null);
  return true;
}

// The open dialog, then the chosen file opened or reloaded.
export async function openFile() {
  const lastDir = appState.lastUsedDir ?? readSetting('tornivex_lastDir');
  const chosen = await openDialog({ multiple: false, filters: [PROGRAM_FILTER], defaultPath: lastDir || undefined });
  const path = Array.isArray(chosen) ? chosen[0] : chosen;
  if (!path) return false;
  rememberFolder(path);
  return openFileFromPath(path, { logOpened: true });
}

// The tab to save: the active one, with the editor's text, or null.
function tabToSave() {
  if (!appState.editorView || appState.showWelcome) return null;
  const tab = activeTab();
  if (!tab) return null;
  saveCurrentTabContent();
  return tab;
}

// After a successful write of `text` to `path`: the tab's marks, time and reference text.
async function markSaved(tab, text) {
  // Keys typed while the write was under way are not in `text`: they keep the tab modified.
  saveCurrentTabContent();
  tab.modified = tab.content !== text;
  tab.savedContent = text;
  tab.fileChangedOnDisk = false;
  tab.fileMissing = false;
  const found = await diskState(tab.filePath);
  if (found) rememberDiskState(tab, found);
  oublierFormat(tab.filePath);
  if (hasService('resetChangeMarkers')) callService('resetChangeMarkers', tab.id);
}

function redrawAfterSave(tab) {
  if (tab.id === appState.activeTabId) updateStatusForTab(tab);
  renderTabs();
  updateBreadcrumb();
  updateFileAlertBar();
}

// Whether the file's text is no longer the one `tab` last read or wrote.
async function textChangedOnDisk(tab) {
  if (typeof tab.savedContent !== 'string') return false;
  try {
    return toLineFeeds(await readFile(tab.filePath)) !== tab.savedContent;
  } catch {
    // Unreadable: the write reports why.
    return false;
  }
}

// Whether `tab` may be written over the file at its path: asks first when the
// tab never read the file standing there, or when the file changed since the
// tab read or wrote it (its time, its size or its text).
async function mayOverwrite(tab) {
  const found = await diskState(tab.filePath);
  if (!found) return true;
  if (!(tab.lastKnownModifiedAt > 0)) {
    return confirmDialog(
      `« ${tab.title} » existe déjà sur le disque.\n\n`
      + 'Le remplacer ? La version du disque sera gardée dans les versions précédentes (Ctrl+Maj+H).',
      'Fichier existant');
  }
  if (!diskChanged(tab, found) && !(await textChangedOnDisk(tab))) return true;
  return confirmDialog(
    `« ${tab.title} » a été modifié sur le disque depuis que vous l'avez ouvert.\n\n`
    + 'Enregistrer quand même ? La version du disque sera gardée dans les versions précédentes (Ctrl+Maj+H).',
    'Fichier modifié ailleurs');
}

// Saves the active tab, asking first when its file is not the one the tab
// read. Answers whether the file was written.
export async function saveFile() {
  const tab = tabToSave();
  if (!tab) return false;
  if (!tab.filePath || tab.fileMissing) return saveFileAs();
  if (!(await mayOverwrite(tab))) return false;
  const text = tab.content;
  try {
    await writeFile(tab.filePath, text);
  } catch (error) {
    report(tr`Enregistrement impossible`, error);
    return false;
  }
  await markSaved(tab, text);
  journal(tr`Sauvegardé : ${tab.title}`, 'success');
  redrawAfterSave(tab);
  return true;
}

// Saves the active tab under a name chosen in the save dialog. Answers whether it was written.
export async function saveFileAs() {
  const tab = tabToSave();
  if (!tab) return false;
  const lastDir = appState.lastUsedDir ?? readSetting('tornivex_lastDir');
  const path = await saveDialog({ filters: [SAVE_FILTER], defaultPath: lastDir ? joinPath(lastDir, tab.title) : tab.title });
  if (!path || refusedName(lastComponent(path))) return false;
  const text = tab.content;
  try {
    await writeFile(path, text);
  } catch (error) {
    report(tr`Enregistrement impossible`, error);
    return false;
  }
  rememberFolder(path);
  tab.filePath = path;
  tab.title = lastComponent(path);
  await markSaved(tab, text);
  journal(tr`Enregistré sous : ${tab.title}`, 'success');
  redrawAfterSave(tab);
  return true;
}

// Saves every modified tab: files directly (asking as a save does when a file
// is not the one its tab read), new programs through the save dialog. Logs
// how many were really written.
export async function saveAllFiles() {
  saveCurrentTabContent();
  const startId = appState.activeTabId;
  let count = 0;
  for (const tab of [...appState.tabs]) {
    if (!tab.modified) continue;
    if (tab.filePath && !tab.fileMissing) {
      if (!(await mayOverwrite(tab))) continue;
      const text = tab.content;
      try {
        await writeFile(tab.filePath, text);
      } catch (error) {
        report(tr`Enregistrement impossible (${tab.title})`, error);
        continue;
      }
      await markSaved(tab, text);
      count += 1;
    } else {
      await activateTab(tab.id);
      if (await saveFileAs()) count += 1;
    }
  }
  if (appState.activeTabId !== startId) await activateTab(startId);
  if (count > 0) journal(tr`Tout enregistré : ${`${count} fichier${count > 1 ? 's' : ''}`}`, 'success');
  renderTabs();
  updateBreadcrumb();
  return count;
}

// Writes `text` to `path` and refreshes the tab of that path: time, reference
// text, modified mark. With `intoTab` the tab also takes `text` as its own
// (its editor too, without marking it modified). Rejects with the core's
// error when the write fails.
export async function writeFileAndRefreshTab(path, text, { intoTab = false } = {}) {
  await writeFile(path, text);
  const tab = appState.tabs.find((t) => samePath(t.filePath, path));
  if (tab) {
    saveCurrentTabContent();
    if (intoTab) replaceTabText(tab, text);
    await markSaved(tab, text);
    redrawAfterSave(tab);
  }
}

export function install() {
  registerActions({
    'file.new': showNewFileModal,
    'file.createFromDialog': handleModalCreate,
    'file.cancelNewDialog': handleModalCancel,
    'file.open': openFile,
    'file.save': saveFile,
    'file.saveAll': saveAllFiles,
  });
  const overlay = byId('modal-overlay');
  overlay?.addEventListener('click', (event) => {
    if (event.target === overlay) handleModalCancel();
  });
  byId('modal-filename-input')?.addEventListener('keydown', (event) => {
    event.stopPropagation();
    // The key is the dialog's alone: it must not reach the editor that takes the focus.
    if (event.key === 'Enter' || event.key === 'Escape') event.preventDefault();
    if (event.key === 'Enter') handleModalCreate().catch((error) => console.error('new program:', error));
    else if (event.key === 'Escape') handleModalCancel();
  });
  provide({
    openFileFromPath: (path) => openFileFromPath(path),
    openDroppedText,
    saveFile,
    writeFileAndRefreshTab,
  });
  update('files/lastDir', { lastUsedDir: readSetting('tornivex_lastDir') });
}

