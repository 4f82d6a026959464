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

// Every row of the tree has this height (see explorer.css); only the rows in
// view, and MARGIN_ROWS on either side, stand in the document, so a folder of
// tens of thousands of programs shows in the time of a few dozen rows.
const ROW_HEIGHT = 22;
const MARGIN_ROWS = 8;

// The tree shown: its root, the folders listed so far (path -> entries), the
// open ones, the rows they make (entry and depth, in order) and the rows
// drawn. Null while no folder is open.
let tree = null;

function indent(depth) {
  return h('span', { class: ['file-indent', depth > 0 && `level-${Math.min(depth, 3)}`] });
}

function rowElement({ entry, depth }) {
  if (entry.is_dir) {
    const open = tree.open.has(entry.path);
    return h('div', { class: ['file-item folder', open && 'expanded'], dataset: { path: entry.path, depth: String(depth) } },
      indent(depth), iconFor(open ? 'chevron-down' : 'chevron-right'), iconFor(open ? 'folder-open' : 'folder'),
      fileText('span', { class: 'file-name' }, entry.name));
  }
  const extension = entry.extension ?? '';
  return h('div', {
    class: ['file-item file', !isRecognised(extension) && 'disabled', entry.path === activePath() && 'active'],
    dataset: { path: entry.path, ext: extension },
  }, indent(depth), h('span', { class: 'explorer-spacer' }), iconFor(extension),
  fileText('span', { class: 'file-name' }, entry.name));
}

function activePath() {
  return appState.tabs.find((tab) => tab.id === appState.activeTabId)?.filePath ?? null;
}

// The rows of the listed entries of `path` and of its open folders, depth first.
function rowsOf(path, depth, rows = []) {
  for (const entry of tree.listings.get(path) ?? []) {
    rows.push({ entry, depth });
    if (entry.is_dir && tree.open.has(entry.path)) rowsOf(entry.path, depth + 1, rows);
  }
  return rows;
}

// The element of row `i`, placed.
function placedRow(i) {
  const element = rowElement(tree.rows[i]);
  element.style.top = `${i * ROW_HEIGHT}px`;
  return element;
}

function placedRows(from, to) {
  const rows = [];
  for (let i = from; i < to; i++) rows.push(placedRow(i));
  return rows;
}

// Draws the rows in view (and the margin) of the scrolling panel. Rows still
// in view stay as they are: a scroll of a few rows lays out and paints those
// few only.
function drawRows() {
  if (!tree?.element.isConnected) return;
  const scroller = tree.element.closest('.panel-body') ?? tree.element;
  const top = scroller.scrollTop - (tree.element.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop);
  const count = tree.rows.length;
  const first = Math.max(0, Math.min(count, Math.floor(top / ROW_HEIGHT) - MARGIN_ROWS));
  const last = Math.max(first, Math.min(count, Math.ceil((top + scroller.clientHeight) / ROW_HEIGHT) + MARGIN_ROWS));
  const [drawnFirst, drawnLast] = tree.drawn;
  if (first === drawnFirst && last === drawnLast) return;
  tree.drawn = [first, last];
  if (drawnFirst < 0 || last <= drawnFirst || first >= drawnLast) {
    tree.element.replaceChildren(...placedRows(first, last));
    return;
  }
  for (let i = drawnFirst; i < first; i++) tree.element.firstElementChild.remove();
  for (let i = last; i < drawnLast; i++) tree.element.lastElementChild.remove();
  tree.element.prepend(...placedRows(first, drawnFirst));
  tree.element.append(...placedRows(drawnLast, last));
}

// The rows follow the open folders; drawn again at once.
function layOut() {
  tree.rows = rowsOf(tree.root, 0);
  tree.element.style.height = `${tree.rows.length * ROW_HEIGHT}px`;
  tree.drawn = [-1, -1];
  drawRows();
}

let drawQueued = false;

function drawAtNextFrame() {
  if (drawQueued) return;
  drawQueued = true;
  requestAnimationFrame(() => {
    drawQueued = false;
    drawRows();
  });
}

// The panel's scrolling and size decide which rows stand in the document.
// A click in the explorer focuses it, so the keys scroll the panel from
// there: the row clicked may be drawn anew or taken out at any time.
function followPanel() {
  const box = container();
  const scroller = box?.closest('.panel-body');
  if (!scroller) return;
  box.tabIndex = -1;
  scroller.addEventListener('scroll', drawAtNextFrame, { passive: true });
  new ResizeObserver(drawAtNextFrame).observe(scroller);
}

function showEmpty() {
  tree = null;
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
  // The focus on a button drawn anew (↻, the change of folder) stays in the explorer.
  const focused = box.contains(document.activeElement);
  box.classList.remove('explorateur-vide');
  tree = {
    root,
    listings: new Map([[root, entries]]),
    open: new Set(),
    rows: [],
    drawn: [-1, -1],
    element: h('div', { class: 'file-tree', onclick: onTreeClick }),
  };
  replaceChildren(box,
    h('div', { class: 'explorer-root' },
      fileText('span', { class: 'explorer-root-path', title: root }, lastComponent(root) || root),
      h('button', { type: 'button', id: 'explorer-refresh-btn', title: tr`Rafraîchir`, onclick: refresh }, '↻')),
    tree.element,
    h('button', { type: 'button', id: 'explorer-change-folder', class: 'explorer-open-btn', onclick: chooseRoot },
      tr`Changer de dossier...`));
  if (focused) box.focus({ preventScroll: true });
  layOut();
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

// Lists the folder `path` once; answers whether the tree still shows it.
async function listFolder(path) {
  const shown = tree;
  if (!shown.listings.has(path)) {
    const entries = await listDirectory(path);
    if (tree !== shown) return false;
    shown.listings.set(path, entries);
  }
  return true;
}

function storeExpanded() {
  writeSetting(EXPANDED_KEY, JSON.stringify([...tree.open]));
}

async function onTreeClick(event) {
  const item = event.target.closest('.file-item');
  if (!item || !tree) return;
  const { path } = item.dataset;
  if (item.classList.contains('folder')) {
    if (tree.open.has(path)) {
      tree.open.delete(path);
    } else {
      try {
        if (!(await listFolder(path))) return;
      } catch (error) {
        console.error('explorer:', error);
        return;
      }
      tree.open.add(path);
    }
    layOut();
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

// Opens again the folders remembered open, parents first, those still there.
async function reopenExpanded() {
  let paths;
  try {
    paths = JSON.parse(readSetting(EXPANDED_KEY) ?? '[]');
  } catch {
    return;
  }
  if (!Array.isArray(paths)) return;
  for (const path of paths) {
    if (!tree || tree.open.has(path)) continue;
    if (!tree.rows.some(({ entry }) => entry.is_dir && entry.path === path)) continue;
    try {
      if (!(await listFolder(path))) return;
    } catch {
      continue;
    }
    tree.open.add(path);
    layOut();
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

export function install() {
  followPanel();
}
