// One program beside its model, line against line: the model of a part
// family, or for a fleet the same program on the reference machine. Model
// lines are carried over one row or one block at a time, then saved.
import { h, fileText, replaceChildren } from '../dom.js';
import { tr, countWithNoun, nounForCount } from '../i18n.js';
import { ask } from '../dialogs.js';
import * as commands from '../commands.js';
import { readSetting, writeSetting } from '../storage.js';
import { showToast } from '../notices/toast.js';
import { splitLines } from '../diff/lines.js';
import { align, applyBlock, applyEntry, blocksOf, pairing } from './line-pairs.js';
import { joinPath, lastComponent, normalizePath } from './entries.js';
import { resetOverview, staleTarget } from './overview.js';
import { rowWindow } from './row-window.js';

const IGNORE_N_KEY = 'tornivex_family_ignoreN';
const IGNORE_SPACES_KEY = 'tornivex_family_ignoreSpaces';
const ROW_HEIGHT = 20;

const side = {
  drawing: 0,        // number of the latest drawing; an older one stops
  path: null,        // the compared program
  read: null,        // its text as last read or written
  pair: null,        // the model's lines against the program's, with the changes
  modelName: '',
  variableLines: new Set(),
  unsaved: false,
  hooks: null,       // { entry, container, onWrite(path), rescan(), opened(path) }
};

const switchOn = (key) => readSetting(key) !== 'false';

// The text of the model the program at `path` is compared with, or a reason
// in red when there is none.
async function modelFor(entry, path) {
  const scan = entry.subfolderScan;
  if (entry.mode === 'subfolder' && scan) {
    const variant = scan.variants.find((v) => {
      const folder = normalizePath(v.path);
      return path === folder || path.startsWith(`${folder}/`);
    });
    if (!variant || path === normalizePath(variant.path)) return { error: tr('Impossible de trouver le fichier modèle correspondant.') };
    const relative = path.slice(normalizePath(variant.path).length + 1);
    try {
      const text = await commands.readFile(joinPath(joinPath(entry.path, entry.modelSubfolder), relative));
      if (text === '') return { error: tr('Impossible de trouver le fichier modèle correspondant.') };
      return { text, name: lastComponent(relative) };
    } catch {
      return { error: tr`Fichier modèle introuvable : ${relative}` };
    }
  }
  if (!entry.modelSource) {
    return { error: tr('Aucun modèle défini. Ouvrez d\'abord un fichier en vue Éditeur et créez des variables (Ctrl+K).') };
  }
  return { text: entry.modelSource, name: entry.modelFilePath ? lastComponent(entry.modelFilePath) : tr('Modèle') };
}

// Compares the program at `path`, whose text was just read, with its model.
// Unsaved changes of another program are saved or dropped first, as the
// user answers; answers false when the user keeps them.
export async function showSideBySide(path, text, hooks) {
  if (side.unsaved && side.path !== path && !(await leaveSideBySide())) return false;
  const number = ++side.drawing;
  const { entry, container } = hooks;
  const model = await modelFor(entry, path);
  if (number !== side.drawing) return false;
  // A fleet view still being drawn (after a save's rescan) gives way.
  resetOverview();
  side.hooks = hooks;
  if (model.error) {
    side.path = null;
    side.unsaved = false;
    replaceChildren(container, fileText('div', { class: 'sv-missing' }, model.error));
    return true;
  }
  side.path = path;
  side.read = text;
  side.pair = pairing(splitLines(model.text), splitLines(text), switchOn(IGNORE_N_KEY), switchOn(IGNORE_SPACES_KEY));
  side.modelName = model.name;
  side.variableLines = new Set((entry.mode === 'subfolder' ? [] : entry.variables ?? []).map((v) => v.line + 1));
  side.unsaved = false;
  draw();
  hooks.opened?.(path);
  return true;
}

function draw(keepIndex = null) {
  const { container } = side.hooks;
  const blocks = new Map(blocksOf(side.pair.entries).map(([from, to]) => [from, to]));
  const differences = side.pair.entries.filter((e) => e.kind).length;
  const n = side.pair.entries.length;
  const toggle = (id, key, label) => h('label', { class: 'sv-switch' },
    h('input', {
      type: 'checkbox', id, checked: switchOn(key),
      onchange: (event) => {
        writeSetting(key, event.target.checked ? 'true' : 'false');
        side.pair = pairing(side.pair.modelLines, side.pair.fileLines, switchOn(IGNORE_N_KEY), switchOn(IGNORE_SPACES_KEY));
        draw();
      },
    }), tr(label));
  const header = h('div', { class: 'sv-bar' },
    toggle('family-compare-ignoreN', IGNORE_N_KEY, 'Ignorer N-numbers'),
    toggle('family-compare-ignoreSpaces', IGNORE_SPACES_KEY, 'Ignorer espaces'),
    side.unsaved ? h('button', { type: 'button', id: 'family-compare-header-save', class: 'pc-btn pc-prim', onclick: () => saveSideBySide() },
      tr('💾 Sauver (Ctrl+S)')) : null);
  const summary = h('div', { class: 'sv-summary' },
    h('span', {}, tr`${countWithNoun(differences, 'différence')} sur ${countWithNoun(n, 'ligne')} ${nounForCount(n, 'alignée')}`),
    side.unsaved ? [' — ', h('b', {}, tr('modifications non sauvegardées'))] : null,
    h('button', { type: 'button', id: 'family-compare-save', class: 'pc-btn', onclick: () => saveSideBySide() }, tr('Sauvegarder')));
  const head = h('div', { class: 'sv-row sv-head' },
    h('span', { class: 'sv-n' }), fileText('span', { class: 'sv-text' }, `📐 ${side.modelName} ${tr('(modèle)')}`),
    h('span', { class: 'sv-arrow' }), h('span', { class: 'sv-n' }), fileText('span', { class: 'sv-text' }, lastComponent(side.path)));
  const scroller = h('div', { class: 'sv-scroll' });
  replaceChildren(container, h('div', { class: 'sv-view family-compare' }, header, summary, head, scroller));
  const rows = rowWindow(scroller, n, ROW_HEIGHT, (i) => rowOf(i, blocks.get(i)));
  if (keepIndex !== null) rows.scrollTo(keepIndex);
  side.firstVisible = rows.firstVisible;
}

const ARROW_TITLES = {
  removed: 'Insérer cette ligne dans le fichier',
  added: 'Supprimer cette ligne du fichier (absente du modèle)',
  'equal-diff': 'Remplacer par la ligne du modèle',
};

function rowOf(i, blockEnd) {
  const entry = side.pair.entries[i];
  const model = entry.lineA === null ? '' : side.pair.modelLines[entry.lineA - 1];
  const line = entry.lineB === null ? '' : side.pair.fileLines[entry.lineB - 1];
  const variable = entry.kind === 'equal-diff' && side.variableLines.has(entry.lineA);
  const size = blockEnd === undefined ? 0 : blockEnd - i + 1;
  return h('div', {
    class: ['sv-row', entry.kind && (variable ? 'family-compare-var-diff sv-var-diff' : 'family-compare-diff'), entry.kind && `sv-${entry.kind}`],
  },
  h('span', { class: 'sv-n' }, entry.lineA === null ? '' : String(entry.lineA)),
  fileText('span', { class: 'sv-text' }, model || '\u00a0'),
  entry.kind
    ? h('button', { type: 'button', class: 'sv-arrow', title: tr(ARROW_TITLES[entry.kind]), onclick: () => carryRow(i) }, '→')
    : h('span', { class: 'sv-arrow' }),
  h('span', { class: 'sv-n' }, entry.lineB === null ? '' : String(entry.lineB)),
  fileText('span', { class: 'sv-text' }, line || '\u00a0'),
  size ? h('button', {
    type: 'button', class: 'pc-btn sv-block family-compare-block-arrow', title: tr`Appliquer les ${size} lignes de ce bloc`,
    onclick: () => carryBlock(i, blockEnd),
  }, tr`→ ${size} lignes`) : null);
}

function carryRow(i) {
  const keep = side.firstVisible();
  if (!applyEntry(side.pair, i)) return;
  align(side.pair);
  side.unsaved = true;
  draw(keep);
  showToast(tr('Modification appliquée (non sauvegardée)'), 'info');
}

function carryBlock(from, to) {
  const keep = side.firstVisible();
  applyBlock(side.pair, from, to);
  align(side.pair);
  side.unsaved = true;
  draw(keep);
  showToast(tr`${to - from + 1} lignes appliquées (non sauvegardées)`, 'info');
}

// Writes the compared program; a failure, or a file changed on disk since it
// was read, keeps the changes and says why. Answers whether it was written.
export async function saveSideBySide() {
  if (!side.path) return true;
  const { path } = side;
  const content = side.pair.fileLines.join('\n');
  try {
    if (await staleTarget([{ path, read: side.read }])) throw new Error(tr('modifié depuis la lecture — relisez les dossiers'));
    await commands.writeFile(path, content);
    // The file keeps its own line ends: its bytes as written are the new reference.
    side.read = await commands.readFile(path);
  } catch (error) {
    showToast(`${tr('Erreur de sauvegarde')} : ${error?.message ?? error}`, 'error');
    return false;
  }
  side.unsaved = false;
  side.hooks.onWrite(path);
  showToast(tr('Fichier sauvegardé'), 'success');
  if (side.path === path) draw(side.firstVisible());
  await side.hooks.rescan?.();
  return true;
}

// Before the comparison is left or replaced: unsaved changes are saved,
// dropped, or kept (the move is then refused), as the user answers.
export async function leaveSideBySide() {
  if (!side.unsaved) return true;
  const name = lastComponent(side.path);
  if (await ask(`Des modifications dans la comparaison ne sont pas sauvegardées.\nSauvegarder « ${name} » avant de continuer ?`,
    { title: 'Modifications non sauvegardées', kind: 'warning' })) {
    return saveSideBySide();
  }
  if (!(await ask(`Abandonner les modifications de « ${name} » ?`, { title: 'Modifications non sauvegardées', kind: 'warning' }))) return false;
  side.unsaved = false;
  return true;
}

// The compared program's path while it holds unsaved changes, else null.
export const unsavedSideBySide = () => (side.unsaved ? side.path : null);

// Forgets the drawn comparison (the container shows something else).
export function closeSideBySide() {
  side.drawing += 1;
  side.path = null;
  side.unsaved = false;
}
