// The tab bar: drawing, reordering by drag, renaming in place and the rename
// dialog. Titles and paths are file-derived text: they go in as text, never
// translated.
import { appState, update } from '../store.js';
import { fileText, h, replaceChildren } from '../dom.js';
import { errorMessage, tr } from '../i18n.js';
import { confirmDialog, renameFile } from '../commands.js';
import { getFolderColor, isPlainName, joinPath, folderOf, renamedTitle, tabIconKind, titleWithoutExtension } from './paths.js';
import { journal } from './journal.js';

const DRAG_THRESHOLD_PX = 5;
const ICONS = { home: '⌂', plain: '🗋', program: '🗎', model: '🗎' };

// What the tab bar needs from the rest of the tabs feature.
let hooks = null;

// `{ activateTab, closeTab, updateBreadcrumb, updateStatus }`.
export function setTabBarHooks(given) {
  hooks = given;
}

const bar = () => document.getElementById('tab-bar');

function tabTooltip(tab) {
  if (tab.fileChangedOnDisk) return tr`Le fichier a été modifié par un autre programme`;
  if (tab.fileMissing) return tr`Le fichier source n'existe plus sur le disque`;
  if (tab.modified) return tr`Fichier modifié — non sauvegardé (Ctrl+S)`;
  return null;
}

function tabPrefix(tab) {
  if (tab.fileMissing) return '⚠ ';
  if (tab.fileChangedOnDisk) return '↻ ';
  return '';
}

function icon(kind) {
  return h('span', { class: ['tab-icon', `tab-icon-${kind}`] }, ICONS[kind]);
}

function welcomeTab() {
  return h('div', {
    class: ['tab', appState.activeTabId === 'welcome' && 'active'],
    dataset: { tab: 'welcome' },
    onclick: () => hooks.activateTab('welcome'),
  }, icon('home'), h('span', { class: 'tab-title' }, tr`Accueil`));
}

async function askAndClose(tab) {
  if (tab.modified) {
    const yes = await confirmDialog('Ce programme a des modifications non enregistrées.\nFermer quand même ?', 'Fermer l\'onglet');
    if (!yes) return;
  }
  hooks.closeTab(tab.id);
}

function tabElement(tab) {
  const color = tab.fileMissing ? 'var(--error)' : getFolderColor(tab.filePath);
  const element = h('div', {
    class: ['tab', tab.id === appState.activeTabId && 'active', tab.modified && 'modified',
      tab.fileMissing && 'tab-missing', tab.fileChangedOnDisk && 'tab-changed-on-disk'],
    dataset: { tab: tab.id },
    title: tabTooltip(tab),
    style: color ? { borderLeft: `3px solid ${color}` } : {},
  });
  const title = tab.id === appState.renamingTabId
    ? renameField(tab)
    : fileText('span', { class: 'tab-title', ondblclick: () => startTabRename(tab.id, element) }, tabPrefix(tab) + tab.title);
  const close = h('span', { class: 'tab-close', title: tr`Fermer` }, '×');
  close.addEventListener('click', (event) => {
    event.stopPropagation();
    askAndClose(tab).catch((error) => console.error('close tab:', error));
  });
  element.addEventListener('click', () => {
    if (tab.id !== appState.activeTabId) hooks.activateTab(tab.id);
  });
  element.addEventListener('pointerdown', (event) => startDrag(event, tab, element));
  element.append(icon(tabIconKind(tab)), title, close);
  return element;
}

// Redraws the tab bar from `appState.tabs`.
export function renderTabs() {
  const element = bar();
  if (!element) return;
  const showHome = appState.tabs.length === 0 || appState.showWelcome;
  replaceChildren(element, showHome && welcomeTab(), appState.tabs.map(tabElement));
  hooks?.updateStatus();
  const field = element.querySelector('.tab-rename-input');
  if (field && document.activeElement !== field) {
    field.focus();
    field.select();
  }
}

// Redraws, then gives the tab a short flash.
export function flashTab(id) {
  renderTabs();
  const element = bar()?.querySelector(`[data-tab="${CSS.escape(id)}"]`);
  if (!element) return;
  element.classList.add('tab-flash');
  setTimeout(() => element.classList.remove('tab-flash'), 1000);
}

// Drag to reorder: nothing happens before a 5 px horizontal move.
function startDrag(event, tab, element) {
  if (event.button !== 0 || event.target.closest('.tab-close, .tab-rename-input')) return;
  const startX = event.clientX;
  let dragging = false;
  let mark = null;
  const clearMarks = () => {
    for (const other of bar().querySelectorAll('.tab-drop-before, .tab-drop-after')) {
      other.classList.remove('tab-drop-before', 'tab-drop-after');
    }
  };
  const move = (moveEvent) => {
    if (!dragging) {
      if (Math.abs(moveEvent.clientX - startX) < DRAG_THRESHOLD_PX) return;
      dragging = true;
      element.classList.add('tab-dragging');
    }
    clearMarks();
    mark = null;
    const under = document.elementFromPoint(moveEvent.clientX, moveEvent.clientY)?.closest('#tab-bar .tab');
    if (!under || under === element || under.dataset.tab === 'welcome') return;
    const box = under.getBoundingClientRect();
    const after = moveEvent.clientX > box.left + box.width / 2;
    under.classList.add(after ? 'tab-drop-after' : 'tab-drop-before');
    mark = { id: under.dataset.tab, after };
  };
  const release = () => {
    document.removeEventListener('pointermove', move);
    document.removeEventListener('pointerup', release);
    if (!dragging) return;
    element.classList.remove('tab-dragging');
    clearMarks();
    // The click that follows the release is not an activation. WebKit fires
    // none when press and release fall on different elements, so the next
    // press takes the blocker away: the user's next click acts.
    const block = (click) => click.stopPropagation();
    document.addEventListener('click', block, { capture: true, once: true });
    document.addEventListener('pointerdown', () => document.removeEventListener('click', block, { capture: true }),
      { capture: true, once: true });
    if (mark) moveTab(tab.id, mark.id, mark.after);
  };
  document.addEventListener('pointermove', move);
  document.addEventListener('pointerup', release);
}

// Puts the tab `id` just before or just after the tab `targetId`.
export function moveTab(id, targetId, after) {
  const tabs = appState.tabs.filter((tab) => tab.id !== id);
  const moved = appState.tabs.find((tab) => tab.id === id);
  const at = tabs.findIndex((tab) => tab.id === targetId);
  if (!moved || at < 0) return;
  tabs.splice(after ? at + 1 : at, 0, moved);
  update('tabs/move', { tabs });
  renderTabs();
}

function renameField(tab) {
  const field = h('input', {
    type: 'text',
    class: 'tab-rename-input',
    value: titleWithoutExtension(tab.title),
    spellcheck: 'false',
  });
  field.addEventListener('keydown', (event) => {
    event.stopPropagation();
    if (event.key === 'Enter') commitTabRename(tab.id, field.value);
    else if (event.key === 'Escape') cancelTabRename();
  });
  field.addEventListener('blur', () => {
    if (appState.renamingTabId === tab.id) commitTabRename(tab.id, field.value);
  });
  field.addEventListener('click', (event) => event.stopPropagation());
  field.addEventListener('dblclick', (event) => event.stopPropagation());
  return field;
}

// Puts a text field in place of the tab's title.
export async function startTabRename(id) {
  if (appState.renamingTabId !== null) return;
  if (appState.activeTabId !== id) await hooks.activateTab(id);
  update('tabs/rename', { renamingTabId: id });
  renderTabs();
}

export function cancelTabRename() {
  update('tabs/rename', { renamingTabId: null });
  renderTabs();
}

// Whether the typed `name` is refused as a file name; a refused one is reported.
export function refusedName(name) {
  if (isPlainName(name)) return false;
  journal(tr`Nom refusé : « ${name} ». Un nom de programme ne peut contenir ni « / », ni « .. », ni caractère nul.`, 'error');
  return true;
}

const renameOverlay = () => document.getElementById('modal-rename-overlay');

function showRenameMessage(lines) {
  replaceChildren(document.getElementById('modal-rename-message'), ...lines);
}

// Ends the rename of `id` with the typed `text`. A tab with a file waits for
// the rename dialog: rename the file, keep it and make a copy, or cancel.
export function commitTabRename(id, text) {
  if (appState.renamingTabId !== id) return;
  update('tabs/rename', { renamingTabId: null });
  const tab = appState.tabs.find((t) => t.id === id);
  const title = tab && renamedTitle(tab.title, text);
  if (!title || refusedName(title)) {
    renderTabs();
    return;
  }
  if (!tab.filePath) {
    tab.title = title;
    renderTabs();
    hooks.updateBreadcrumb();
    return;
  }
  update('tabs/rename', { pendingRename: { tabId: id, oldTitle: tab.title, newTitle: title, oldPath: tab.filePath } });
  showRenameMessage([
    tr`Le fichier "${tab.title}" est enregistré sur le disque à :`, '\n',
    fileText('span', { class: 'mono' }, tab.filePath), '\n\n',
    tr`Que souhaitez-vous faire ?`,
  ]);
  renameOverlay().hidden = false;
  renderTabs();
}

function endRename() {
  renameOverlay().hidden = true;
  update('tabs/rename', { pendingRename: null });
  renderTabs();
  hooks.updateBreadcrumb();
}

// "Annuler" or a click beside the dialog: the tab keeps its name.
export function renameCancel() {
  if (appState.pendingRename) endRename();
}

// "Copie": the tab takes the new name in the same folder and is modified,
// so the next save writes a new file and leaves the old one.
export function renameCopy() {
  const pending = appState.pendingRename;
  const tab = pending && appState.tabs.find((t) => t.id === pending.tabId);
  if (tab) {
    tab.title = pending.newTitle;
    tab.filePath = joinPath(folderOf(pending.oldPath), pending.newTitle);
    tab.modified = true;
    tab.savedContent = undefined;
    tab.lastKnownModifiedAt = 0;
    tab.fileMissing = false;
    tab.fileChangedOnDisk = false;
  }
  if (pending) endRename();
}

// "Renommer": the file is renamed on disk; a refusal stays in the dialog.
export async function renameConfirm() {
  const pending = appState.pendingRename;
  if (!pending) return;
  const newPath = joinPath(folderOf(pending.oldPath), pending.newTitle);
  try {
    await renameFile(pending.oldPath, newPath);
  } catch (error) {
    showRenameMessage([tr`Erreur : ${errorMessage(error)}`]);
    return;
  }
  const tab = appState.tabs.find((t) => t.id === pending.tabId);
  if (tab) {
    tab.title = pending.newTitle;
    tab.filePath = newPath;
  }
  endRename();
}
