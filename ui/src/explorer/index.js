// The explorer: the tree of folders and files of a root folder the user picks,
// in the left panel. Folders are listed when first opened; the root and the
// open folders are remembered across starts. Names and paths are text.
import './explorer.css';
import { appState, update } from '../store.js';
import { fileText, h, replaceChildren } from '../dom.js';
import { tr } from '../i18n.js';
import { callService } from '../services.js';
import { forgetSetting, readSetting, writeSetting } from '../storage.js';
import { listDirectory, loadFamilyFromFile } from '../commands.js';
import { open as openDialog } from '../dialogs.js';
import { lastComponent } from '../tabs/paths.js';
import { iconFor, isRecognised } from './entries.js';

const ROOT_KEY = 'tornivex_explorerDir';
const EXPANDED_KEY = 'tornivex_explorerExpanded';

const container = () => document.getElementById('file-browser');

function indent(depth) {
  return h('span', { class: ['file-indent', depth > 0 && `level-${Math.min(depth, 3)}`] });
}

function entryElements(entries, depth) {
  return entries.map((entry) => {
    if (entry.is_dir) {
      return [
        h('div', { class: 'file-item folder', dataset: { path: entry.path, depth: String(depth) } },
          indent(depth), iconFor('chevron-right'), iconFor('folder'), fileText('span', { class: 'file-name' }, entry.name)),
        h('div', { class: 'file-children', dataset: { parent: entry.path } }),
      ];
    }
    const extension = entry.extension ?? '';
    return h('div', {
      class: ['file-item file', !isRecognised(extension) && 'disabled', entry.path === activePath() && 'active'],
      dataset: { path: entry.path, ext: extension },
    }, indent(depth), h('span', { class: 'explorer-spacer' }), iconFor(extension),
    fileText('span', { class: 'file-name' }, entry.name));
  });
}

function activePath() {
  return appState.tabs.find((tab) => tab.id === appState.activeTabId)?.filePath ?? null;
}

function showEmpty() {
  const box = container();
  box.classList.add('explorateur-vide');
  const lastDir = appState.lastUsedDir ?? readSetting('tornivex_lastDir');
  replaceChildren(box, h('div', { class: 'vide-une-ligne' },
    tr`Aucun dossier ouvert.`, ' ',
    h('button', { type: 'button', id: 'explorer-open-initial', class: 'vide-action', onclick: chooseRoot }, tr`Ouvrir un dossier…`),
    lastDir && h('a', { id: 'explorer-reopen', class: 'vide-lien', title: lastDir, href: '#', onclick: (event) => {
      event.preventDefault();
      reopenLast(lastDir);
    } }, tr`Ouvrir :`, ' ', fileText('span', {}, lastDir))));
}

function showTree(root, entries) {
  const box = container();
  box.classList.remove('explorateur-vide');
  replaceChildren(box,
    h('div', { class: 'explorer-root' },
      fileText('span', { class: 'explorer-root-path', title: root }, lastComponent(root) || root),
      h('button', { type: 'button', id: 'explorer-refresh-btn', title: tr`Rafraîchir`, onclick: refresh }, '↻')),
    h('div', { class: 'file-tree', onclick: onTreeClick }, entryElements(entries, 0)),
    h('button', { type: 'button', id: 'explorer-change-folder', class: 'explorer-open-btn', onclick: chooseRoot },
      tr`Changer de dossier...`));
}

async function setRoot(root) {
  const entries = await listDirectory(root);
  update('explorer/root', { explorerRootDir: root });
  writeSetting(ROOT_KEY, root);
  showTree(root, entries);
}

async function reopenLast(folder) {
  try {
    await setRoot(folder);
  } catch {
    callService('showToast', tr`Dossier introuvable : ${folder}`, 'warning');
  }
}

async function chooseRoot() {
  try {
    const start = appState.explorerRootDir ?? appState.lastUsedDir ?? readSetting('tornivex_lastDir');
    const chosen = await openDialog({ directory: true, multiple: false, defaultPath: start || undefined });
    const folder = Array.isArray(chosen) ? chosen[0] : chosen;
    if (folder) await setRoot(folder);
  } catch (error) {
    console.error('explorer:', error);
  }
}

async function refresh() {
  if (!appState.explorerRootDir) return;
  try {
    showTree(appState.explorerRootDir, await listDirectory(appState.explorerRootDir));
  } catch (error) {
    console.error('explorer:', error);
  }
}

function childrenOf(item) {
  return item.nextElementSibling?.classList.contains('file-children') ? item.nextElementSibling : null;
}

function setOpen(item, open) {
  const children = childrenOf(item);
  item.classList.toggle('expanded', open);
  children?.classList.toggle('expanded', open);
  const [chevron, folder] = item.querySelectorAll('.explorer-icon');
  chevron.replaceWith(iconFor(open ? 'chevron-down' : 'chevron-right'));
  folder.replaceWith(iconFor(open ? 'folder-open' : 'folder'));
}

// Lists a folder into its children element once; answers whether it holds its entries.
async function loadChildren(item) {
  const children = childrenOf(item);
  if (!children) return false;
  if (children.dataset.loaded) return true;
  const entries = await listDirectory(item.dataset.path);
  replaceChildren(children, entryElements(entries, Number(item.dataset.depth) + 1));
  children.dataset.loaded = '1';
  return true;
}

function storeExpanded() {
  const paths = [...container().querySelectorAll('.file-item.folder.expanded')].map((item) => item.dataset.path);
  writeSetting(EXPANDED_KEY, JSON.stringify(paths));
}

async function onTreeClick(event) {
  const item = event.target.closest('.file-item');
  if (!item) return;
  if (item.classList.contains('folder')) {
    if (item.classList.contains('expanded')) {
      setOpen(item, false);
    } else {
      try {
        await loadChildren(item);
      } catch (error) {
        console.error('explorer:', error);
        return;
      }
      setOpen(item, true);
    }
    storeExpanded();
    return;
  }
  if (item.classList.contains('disabled')) return;
  if (item.dataset.ext === 'tnxfamily') {
    try {
      const family = await loadFamilyFromFile(item.dataset.path);
      // The fleets and families feature keeps the current family and model.
      update('explorer/family', { currentFamily: family, currentModel: family?.model ?? null });
    } catch (error) {
      console.error('explorer:', error);
    }
    return;
  }
  await callService('openFileFromPath', item.dataset.path);
}

async function reopenExpanded() {
  let paths;
  try {
    paths = JSON.parse(readSetting(EXPANDED_KEY) ?? '[]');
  } catch {
    return;
  }
  if (!Array.isArray(paths)) return;
  for (const path of paths) {
    const item = [...container().querySelectorAll('.file-item.folder')].find((i) => i.dataset.path === path);
    if (!item || item.classList.contains('expanded')) continue;
    try {
      await loadChildren(item);
    } catch {
      continue;
    }
    setOpen(item, true);
  }
}

// Shows the remembered root with its open folders, or the empty state.
export async function startExplorer() {
  showEmpty();
  const root = readSetting(ROOT_KEY);
  if (!root) return;
  try {
    await setRoot(root);
  } catch {
    forgetSetting(ROOT_KEY);
    update('explorer/root', { explorerRootDir: null });
    showEmpty();
    return;
  }
  await reopenExpanded();
}

export function install() {}
