// The fleet view of one program: the comparison table in the centre, the
// cards of the differences and the fleet control in the right panel, and
// the actions that keep, fix, spread, put back, copy or ignore, with undo.
import { h, fileText, replaceChildren } from '../dom.js';
import { tr, trIn, translateMessage, countWithNoun } from '../i18n.js';
import { ask } from '../dialogs.js';
import { readObjectSetting, readSetting, writeSetting } from '../storage.js';
import * as commands from '../commands.js';
import { log } from '../log/log.js';
import { ecrireAnnulable, copierAnnulable, derniereAction, annulerDerniereAction, shortPath } from '../undo/index.js';
import { toLineFeeds } from '../tabs/paths.js';
import { splitComment, splitLines } from '../diff/lines.js';
import {
  alignMachine, analyse, buildRows, cut, drawnRows, keptKey, nWord, prepareModel, rebuildText, rowsWithDiff,
  textColumns, widestItems, widestLines,
} from './compare-model.js';
import { tableRowWindow } from './row-window.js';
import { alignedOnModel, controlState, modelTakingMachine, spreadPlan } from './control-model.js';
import { joinPath, lastComponent, normalizePath } from './entries.js';

const KEPT_KEY = 'tornivex_kept_diffs';
const SHOW_ALL_KEY = 'tornivex_compare_showAll';
const IGNORES_KEY = 'tornivex_parc_ignores';
// Elements (about one per table cell, a few dozen per card) built before the
// window is given a frame; their layout then takes a few milliseconds.
const PIECE = 600;
// Milliseconds of building after which a piece of a large drawing ends.
const PIECE_MS = 8;
// Elements of one machine's row in the machine list.
const MACHINE_ELEMENTS = 5;
// Rows of the machine list drawn at once (machine-list.js); the next ones
// come a frame later each, so a fleet of hundreds of machines never holds the
// window. The first rows, drawn on the publication, count as a piece.
export const LIST_ROWS_AT_ONCE = 40;
// Machines whose program is being read while an earlier one is aligned.
const READ_AHEAD = 8;

const byId = (id) => document.getElementById(id);

const view = {
  program: null,         // relative path of the compared program
  expanded: new Set(),   // first members of the groups shown one column each
  tab: 'traiter',
  drawing: 0,            // number of the latest drawing; older ones stop
  pass: 0,               // number of the latest drawing of the table and panel
  panelPass: 0,          // number of the latest drawing of the panel
  current: null,         // what the latest finished drawing built
  shown: null,           // { scroller, fleetPath, program } of the table last put on screen
  summary: null,
  hooks: null,
};

// ----- Stored settings -----

function storedList(key, fleetPath) {
  const list = readObjectSetting(key)[fleetPath];
  return Array.isArray(list) ? list.filter((x) => typeof x === 'string') : [];
}

function storeList(key, fleetPath, list) {
  const all = readObjectSetting(key);
  all[fleetPath] = list;
  writeSetting(key, JSON.stringify(all));
}

const showAll = () => readSetting(SHOW_ALL_KEY) === 'true';

// ----- Published summary -----

export const resumeParc = () => view.summary;

// What the latest finished drawing built (machines, compared program, model
// folder and texts), for the views that step through the same fleet.
export const fleetView = () => view.current;

const waiting = [];

// Resolves at the next publication of the fleet summary.
export function attendreProchainRendu() {
  return new Promise((resolve) => waiting.push(resolve));
}

// Forgets the drawn fleet (another entry, or no fleet, is shown).
export function resetOverview() {
  view.drawing += 1;
  view.current = null;
  view.summary = null;
}

export function basculerGroupe(name) {
  if (view.expanded.has(name)) view.expanded.delete(name);
  else view.expanded.add(name);
  redraw();
}

// ----- Loading -----

// A frame of the window drawn: the next animation frame, then out of it.
const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

// Work cut into slices: the function it gives lets the window draw a frame
// once the current slice has run for more than a few milliseconds.
function timeSlice(budget = 5) {
  let start = performance.now();
  return async () => {
    if (performance.now() - start < budget) return;
    await nextFrame();
    start = performance.now();
  };
}

// The numbers 0 to n - 1.
const upTo = (n) => Array.from({ length: n }, (_, k) => k);

// The elements of `node`, itself included.
const elementsIn = (node) => node.getElementsByTagName('*').length + 1;

// Drawing in pieces: the function it gives counts the elements each step
// built and, past PIECE, lets the window draw a frame before the next step:
// most of a piece's cost is the layout of its elements, paid after it. A
// small table and its panel go in one task. A `large` drawing (or one past
// PIECE elements) also ends a piece once it has run for PIECE_MS (work that
// builds no element, elements that cost more to build, a busy machine), so
// it never holds a frame for long.
function pieces(large = false) {
  let built = 0;
  let start = performance.now();
  return async (count) => {
    built += count;
    large ||= built >= PIECE;
    if (built < PIECE && !(large && performance.now() - start >= PIECE_MS)) return;
    await nextFrame();
    built = 0;
    start = performance.now();
  };
}

// Appends to `parent` the node `make(item)` builds for each item, counting
// each as a step; false when `current()` turns false (a newer drawing).
async function appendInPieces(parent, items, make, step, current) {
  for (const item of items) {
    parent.append(make(item));
    await step(elementsIn(parent.lastChild));
    if (!current()) return false;
  }
  return true;
}

// Reads the compared program on the reference and on every machine, aligns
// them and draws. A newer call makes this one stop at its next step.
export async function renderOverview(container, entry, hooks) {
  const number = ++view.drawing;
  view.hooks = hooks;
  // Until this drawing ends, no action or redraw works on the previous rows.
  view.current = null;
  view.summary = null;
  const scan = entry.subfolderScan;
  const fleetPath = normalizePath(entry.path);
  const modelFolder = joinPath(fleetPath, entry.modelSubfolder);
  if (scan.model_tree.length === 0) {
    view.current = null;
    replaceChildren(container, h('div', { class: 'family-placeholder' }, tr('Aucun fichier dans le sous-dossier modèle.')));
    publish();
    return;
  }
  if (!scan.model_tree.some((f) => f.relative_path === view.program)) view.program = scan.model_tree[0].relative_path;
  const program = view.program;
  const machines = scan.variants.map((v) => ({ name: v.name, path: normalizePath(v.path), filePath: joinPath(v.path, program) }));
  // Read again, the program on screen keeps its table until the new one
  // replaces it (inert meanwhile: no drawing is current); another program
  // shows that it loads.
  const { shown } = view;
  const again = shown && container.contains(shown.scroller) && shown.fleetPath === fleetPath && shown.program === program;
  if (!again) replaceChildren(container, h('div', { class: 'family-placeholder' }, tr('Chargement...')));
  const modelPath = joinPath(modelFolder, program);
  let modelText;
  try {
    modelText = await commands.readFile(modelPath);
  } catch {
    if (number !== view.drawing) return;
    view.current = null;
    replaceChildren(container, h('div', { class: 'family-placeholder family-error' }, tr('Erreur lecture fichier modèle')));
    publish();
    return;
  }
  if (number !== view.drawing) return;
  const modelLines = splitLines(modelText);
  const model = prepareModel(modelLines);
  const widest = widestLines(modelLines);
  // The reads are asked a few machines ahead of the one aligned (asking for
  // hundreds at once holds the page for a long while); each machine is then
  // aligned in turn, with a pause between machines so the window keeps drawing.
  const dialectAnswer = commands.detectDialect(modelText, modelPath).catch(() => 'siemens840d');
  const read = (machine) => commands.readFile(machine.filePath).catch(() => null);
  const reads = machines.slice(0, READ_AHEAD).map(read);
  const texts = [];
  const aligns = [];
  const slice = timeSlice();
  for (let v = 0; v < machines.length; v++) {
    const text = await reads[v];
    if (v + READ_AHEAD < machines.length) reads.push(read(machines[v + READ_AHEAD]));
    await slice();
    if (number !== view.drawing) return;
    texts.push(text);
    aligns.push(text === null ? null : alignMachine(model, splitLines(text)));
  }
  const dialect = (await dialectAnswer) === 'fanuc' ? 'fanuc' : 'siemens840d';
  if (number !== view.drawing) return;
  await slice();
  if (number !== view.drawing) return;
  const rows = buildRows(modelLines, aligns);
  const diffRows = rowsWithDiff(rows);
  const withDiff = diffRows.length;
  log(`Vue d'ensemble : ${program} — ${withDiff} ligne${withDiff > 1 ? 's' : ''} avec différences`, withDiff > 0 ? 'info' : 'success');
  view.current = {
    container, entry, scan, fleetPath, modelFolder, modelPath, program, machines, modelText, modelLines,
    dialect, texts, aligns, rows, diffRows, widestLines: widest, read: texts.map((t) => t !== null),
  };
  redraw();
}

// Draws the table and the panel again from the rows already built, in
// pieces; the summary is published once both are drawn. A newer drawing
// makes this one stop at its next piece.
async function redraw() {
  const c = view.current;
  if (!c) return;
  const pass = ++view.pass;
  const current = () => pass === view.pass && view.current === c;
  // A fleet of more machines than the columns measured at once is a large
  // drawing: its analysis is a piece of its own.
  const step = pieces(c.machines.length > MEASURED_AT_ONCE);
  const kept = new Set(storedList(KEPT_KEY, c.fleetPath));
  c.analysis = analyse({ rows: c.rows, diffRows: c.diffRows, machines: c.machines, read: c.read, kept, program: c.program, expanded: view.expanded });
  c.control = controlState(c.rows, c.analysis, c.machines, c.read, storedList(IGNORES_KEY, c.fleetPath));
  view.summary = c.analysis.summary;
  await step(0);
  if (!current()) return;
  if (!(await drawTable(c, step, current)) || !(await drawPanel(c, step, current))) return;
  // The first rows of the machine list, drawn again on the publication.
  await step(Math.min(c.machines.length, LIST_ROWS_AT_ONCE) * MACHINE_ELEMENTS);
  if (!current()) return;
  publish();
}

// Publishes the fleet summary (null when no table could be drawn): the
// machine list and whoever waits for the next drawing take it.
function publish() {
  window.dispatchEvent(new Event('tornivex:resume-parc'));
  for (const resolve of waiting.splice(0)) resolve(view.summary);
}

// ----- The table -----

// The words of `line`'s code not found in `reference`'s code are marked.
function highlighted(line, reference, dialect, n) {
  const words = new Set(splitComment(reference, dialect).code.trim().split(/\s+/));
  const { code, commentaire } = splitComment(cut(line, n), dialect);
  const parts = [];
  code.trim().split(/\s+/).filter(Boolean).forEach((word, i) => {
    if (i > 0) parts.push(' ');
    parts.push(words.has(word) ? word : h('mark', {}, word));
  });
  if (commentaire) parts.push(dialect === 'fanuc' ? ` (${commentaire})` : ` ; ${commentaire}`);
  return h('span', { class: 'mc-words' }, parts);
}

// "{n} gardé(s)".
const kept = (n) => (n > 1 ? tr`${n} gardés` : tr`${n} gardé`);

function columnChip(c, column) {
  const runs = c.analysis.runs.get(column.machine);
  const group = column.members.length > 1;
  let text;
  if (runs.ecarts > 0) {
    const ecarts = countWithNoun(runs.ecarts, 'écart');
    text = !group ? ecarts : runs.ecarts > 1 ? tr`${ecarts} communs` : tr`${ecarts} commun`;
    if (runs.gardes > 0) text += ` · ${kept(runs.gardes)}`;
  } else text = runs.gardes > 0 ? `✓ ${kept(runs.gardes)}` : tr('identique');
  return h('span', { class: ['mc-chip', runs.ecarts > 0 && 'mc-chip-on'] }, text);
}

function headerCell(c, column) {
  const names = column.members.map((v) => c.machines[v].name);
  if (column.members.length > 1) {
    return h('th', {
      class: 'mc-col mc-group', title: tr`${names.join(' · ')} — identiques entre elles (commentaires mis à part). Clic : une colonne par machine.`,
      onclick: () => basculerGroupe(names[0]),
    }, h('div', {}, countWithNoun(names.length, 'machine')), fileText('div', { class: 'mc-members' }, names.join(' · ')), columnChip(c, column));
  }
  const groupFirst = column.groupFirst;
  return h('th', {
    class: 'mc-col', title: groupFirst !== null && groupFirst !== undefined ? tr('Clic : regrouper les machines identiques') : null,
    onclick: groupFirst !== null && groupFirst !== undefined ? () => basculerGroupe(c.machines[groupFirst].name) : null,
  }, fileText('div', {}, names[0]), columnChip(c, column));
}

function bodyCell(c, row, r, column, numbers) {
  const v = column.machine;
  const cell = row.variants[v];
  const kind = row.kinds ? row.kinds[v] : null;
  if (cell.none) return h('td', { class: 'mc-cell' });
  if (kind === null) return h('td', { class: 'mc-cell mc-same' }, '·');
  if (kind === 'kept') {
    return h('td', { class: 'mc-cell mc-kept', title: tr('Écart gardé comme compensation de cette machine (onglet « Gardés » à droite)') },
      fileText('span', {}, cut(cell.text, 30)), h('span', { class: 'mc-tag' }, tr('gardé')));
  }
  if (kind === 'comment') {
    return h('td', { class: 'mc-cell mc-comment', title: tr('Commentaire différent : sans effet sur l\'usinage') },
      fileText('span', {}, cut(cell.text, 34)), h('span', { class: 'mc-tag' }, tr('commentaire')));
  }
  const number = numbers.get(`${r}:${v}`);
  const content = kind === 'modified'
    ? highlighted(cell.text, row.modelText, c.dialect, 34)
    : (cell.text.trim() === '' ? tr('(vide)') : cut(cell.text, 34));
  // A difference opens that machine's step view at the row's model line.
  return h('td', {
    class: `mc-cell mc-${kind} mc-open`, [FILE_ATTR]: true, title: cell.text,
    onclick: () => view.hooks?.openMachine?.(v, row.lineNum),
  },
    number ? h('span', { class: `mc-num mc-num-${kind}` }, String(number)) : null, content);
}

const FILE_ATTR = 'data-i18n-non';

const numberCell = (row) => (row.inserted
  ? h('td', { class: 'mc-n', title: tr('Ligne absente du modèle') }, '+')
  : h('td', { class: 'mc-n' }, String(row.lineNum)));

const modelCell = (row) => (row.inserted
  ? h('td', { class: 'mc-model mc-absent-model' }, tr('absente du modèle'))
  : fileText('td', { class: 'mc-model' }, row.modelText));

// The cell that stands for `span` machine columns not drawn, or null.
const offColumns = (tag, span) => (span > 0 ? h(tag, { class: 'mc-off', colspan: span }) : null);

// The row of the table; of its machine columns only those from `cols.from`
// to `cols.to` are drawn when `cols` is given.
function tableRow(c, row, r, numbers, cols = null) {
  const { columns } = c.analysis;
  const { from, to } = cols ?? { from: 0, to: columns.length };
  const cells = columns.slice(from, to).map((column) => bodyCell(c, row, r, column, numbers));
  return h('tr', { class: row.hasDiff ? 'mc-diff' : null }, numberCell(row), modelCell(row),
    offColumns('td', from), cells, offColumns('td', columns.length - to));
}

// The machine columns { from, to } of a table whose columns have `widths`
// (the number and the model first) that lie within `margin` view widths of
// the view of `scroller`.
function columnsInView(scroller, widths, margin) {
  const left = scroller.scrollLeft - margin * scroller.clientWidth;
  const right = scroller.scrollLeft + (1 + margin) * scroller.clientWidth;
  let x = widths[0] + widths[1];
  let from = widths.length - 2;
  let to = 0;
  for (let k = 2; k < widths.length; k++) {
    if (x + widths[k] > left) from = Math.min(from, k - 2);
    if (x < right) to = k - 1;
    x += widths[k];
  }
  return { from, to: Math.max(from, to) };
}

// Answers false when a newer drawing took over before the rows in view were drawn.
async function drawTable(c, step, current) {
  const { analysis, machines, scan } = c;
  const diffOnly = !showAll();
  const numbers = new Map(analysis.numbered.map((d) => [`${d.r}:${d.v}`, d.num]));
  const select = h('select', {
    id: 'mass-compare-file-select',
    onchange: (event) => {
      view.program = event.target.value;
      const entry = view.current?.entry;
      if (entry) renderOverview(c.container, entry, view.hooks);
    },
  }, scan.model_tree.map((f) => fileText('option', { value: f.relative_path, selected: f.relative_path === c.program }, f.relative_path)));
  const toggle = h('label', { class: 'mc-switch', title: tr('Masquer les lignes identiques') },
    h('input', {
      type: 'checkbox', id: 'mass-compare-diff-only', checked: diffOnly,
      onchange: (event) => { writeSetting(SHOW_ALL_KEY, event.target.checked ? 'false' : 'true'); redraw(); },
    }), ` ${tr('Écarts seulement')}`);
  const { counts } = analysis;
  const parts = [tr`${countWithNoun(analysis.numbered.length, 'écart')} avec le modèle`];
  const lines = (n) => countWithNoun(n, 'ligne');
  if (counts.modified) parts.push(counts.modified > 1 ? tr`${lines(counts.modified)} modifiées` : tr`${lines(counts.modified)} modifiée`);
  if (counts.added) parts.push(`+${counts.added > 1 ? tr`${lines(counts.added)} ajoutées` : tr`${lines(counts.added)} ajoutée`}`);
  if (counts.absent) parts.push(`−${counts.absent > 1 ? tr`${lines(counts.absent)} absentes` : tr`${lines(counts.absent)} absente`}`);
  if (counts.comments) {
    const comments = countWithNoun(counts.comments, 'commentaire');
    parts.push(counts.comments > 1 ? tr`${comments} ignorés` : tr`${comments} ignoré`);
  }
  if (counts.kept) {
    const ecarts = countWithNoun(counts.kept, 'écart');
    parts.push(`✓ ${counts.kept > 1 ? tr`${ecarts} gardés comme compensation` : tr`${ecarts} gardé comme compensation`}`);
  }
  if (analysis.columns.length < analysis.taken.length) {
    parts.push(tr`${countWithNoun(analysis.columns.length, 'colonne')} pour ${countWithNoun(analysis.taken.length, 'machine')} (identiques regroupées)`);
  }
  const unread = machines.length - analysis.taken.length;
  if (unread > 0) parts.push(tr`${countWithNoun(unread, 'machine')} sans ce programme`);
  const summaryLine = h('div', { class: 'mc-summary' }, parts.map((p) => h('span', { class: 'mc-summary-part' }, p)),
    h('span', { class: 'mc-legend' }, h('span', { class: 'mc-modified' }, tr('Modifié')), h('span', { class: 'mc-added' }, tr('Ajouté')),
      h('span', { class: 'mc-absent' }, tr('Absent'))));

  const order = drawnRows(c.rows, analysis.diffRows, analysis.columns, diffOnly);
  const width = analysis.columns.length + 2;
  // The head cells: the number, the model, then one per machine column, each
  // made when first needed.
  const heads = [];
  const headAt = (k) => {
    heads[k] ??= k === 0 ? h('th', { class: 'mc-n' }, tr('N°')) : k === 1 ? h('th', { class: 'mc-model' }, tr('📐 Modèle'))
      : headerCell(c, analysis.columns[k - 2]);
    return heads[k];
  };
  // The head of many columns enters the table once their widths are known.
  const many = width > MEASURED_AT_ONCE;
  const head = h('tr', {}, many ? [] : upTo(width).map(headAt));
  const spacer = () => h('tr', { class: 'mc-space', hidden: true }, h('td', { colspan: width }));
  const above = spacer();
  const below = spacer();
  const body = h('tbody', { [FILE_ATTR]: true });
  const table = h('table', { class: 'mass-compare-table' }, h('thead', {}, head, above), body, h('tfoot', {}, below));
  const scroller = h('div', { class: 'mc-scroll' }, table);
  // The same program drawn again stays where the user had scrolled it (where
  // the drawing before meant to put it, when a newer one stopped it first).
  const { shown } = view;
  let kept = { top: 0, left: 0 };
  if (shown && c.container.contains(shown.scroller) && shown.fleetPath === c.fleetPath && shown.program === c.program) {
    kept = shown.placed ? { top: shown.scroller.scrollTop, left: shown.scroller.scrollLeft } : shown.kept;
  }
  replaceChildren(c.container, h('div', { class: 'mc-toolbar' }, select, toggle), summaryLine, scroller);
  const drawn = { scroller, fleetPath: c.fleetPath, program: c.program, kept, placed: false };
  view.shown = drawn;
  // A large head (many columns, many programs) is drawn in a frame of its
  // own; the widths are measured after it.
  await step(elementsIn(c.container));
  if (!current()) return false;
  const gap = () => h('tr', { class: 'mc-gap' }, h('td', { colspan: width }, '···'));
  // The machine columns drawn, when only those near the view are (null: all).
  let cols = null;
  const row = (i) => {
    const element = order[i] < 0 ? gap() : tableRow(c, c.rows[order[i]], order[i], numbers, cols);
    element.dataset.i = String(i);
    return element;
  };
  // Only the rows in view are drawn: the columns take once the widths all
  // the rows would give them, and every row has the height of one line.
  const widest = widestColumns(c, order, diffOnly, numbers);
  // The cells of the first row in columns [from, to), to measure a row's height.
  const sample = (from, to) => {
    if (!order.length) return null;
    if (order[0] < 0) return from === 0 ? h('tr', { class: 'mc-gap' }, h('td', { colspan: to - from }, '···')) : null;
    const r = order[0];
    const line = c.rows[r];
    const cellAt = (k) => (k === 0 ? numberCell(line) : k === 1 ? modelCell(line) : bodyCell(c, line, r, analysis.columns[k - 2], numbers));
    return h('tr', { class: line.hasDiff ? 'mc-diff' : null }, upTo(to - from).map((k) => cellAt(from + k)));
  };
  const fixed = !many
    ? { height: fixColumns(table, head, body, h('tr', {}, upTo(width).map(widest)), sample(0, width)), widths: null }
    : await fixManyColumns(scroller, table, head, width, headAt, body, widest, sample, step, current);
  if (fixed === null) return false;
  const { height, widths } = fixed;
  if (widths) {
    // A table much wider than its view draws only the machine columns
    // within a view's width of it, and draws them again as the view leaves them.
    const drawHead = () => {
      const cells = [];
      for (let k = 2 + cols.from; k < 2 + cols.to; k++) cells.push(headAt(k));
      head.replaceChildren(headAt(0), headAt(1), offColumns('th', cols.from), ...cells, offColumns('th', analysis.columns.length - cols.to));
    };
    scroller.scrollLeft = kept.left;
    cols = columnsInView(scroller, widths, 1);
    drawHead();
    // As the view scrolls or changes size, at its next frame.
    let queued = false;
    const follow = () => {
      queued = false;
      if (!scroller.isConnected) {
        resized.disconnect();
        return;
      }
      const seen = columnsInView(scroller, widths, 0);
      if (seen.from >= cols.from && seen.to <= cols.to) return;
      cols = columnsInView(scroller, widths, 1);
      drawHead();
      for (const element of [...body.children]) element.replaceWith(row(Number(element.dataset.i)));
    };
    const queue = () => {
      if (queued) return;
      queued = true;
      requestAnimationFrame(follow);
    };
    const resized = new ResizeObserver(queue);
    scroller.addEventListener('scroll', queue);
    resized.observe(scroller);
  }
  await step(elementsIn(table));
  if (!current()) return false;
  // The view is put back at the start of the filling.
  drawn.placed = true;
  return tableRowWindow(scroller, { body, above, below, offset: head.getBoundingClientRect().height, kept }, order.length, height, row,
    (element) => step(elementsIn(element)), current);
}

// The cells that may be the widest of each column of the table: the function
// it answers makes for column k (the number, the model, then each machine
// column) one cell holding them on lines of their own.
function widestColumns(c, order, diffOnly, numbers) {
  const { columns, diffRows } = c.analysis;
  // With every row drawn, the widest model lines are those of the whole
  // program, found once for the comparison (the rows never drawn are
  // inserted ones, without a model line).
  const lines = diffOnly ? order.filter((r) => r >= 0 && !c.rows[r].inserted) : null;
  const widest = lines ? widestLines(lines.map((r) => c.rows[r].modelText)) : c.widestLines;
  const lastLine = lines ? (lines.length ? c.rows[lines.at(-1)].lineNum : 0) : c.modelLines.length;
  // The cells with a difference; a cell without one reads "·".
  const machines = columns.map(() => widestItems());
  const plain = order.find((r) => r >= 0 && !c.rows[r].hasDiff);
  let inserted = -1;
  for (const r of plain === undefined ? diffRows : [plain, ...diffRows]) {
    const row = c.rows[r];
    let drawn = false;
    columns.forEach((column, k) => {
      const v = column.machine;
      const cell = row.variants[v];
      if (cell.none) return;
      drawn = true;
      const kind = row.kinds ? row.kinds[v] : null;
      const badge = kind === null ? 0 : String(numbers.get(`${r}:${v}`) ?? '').length;
      machines[k].see(`${kind}:${badge}`, kind === null ? 0 : textColumns(cut(cell.text, 34)), r);
    });
    if (row.inserted && drawn && inserted < 0) inserted = r;
  }
  const stacked = (cells) => h('td', {}, cells.map((cell) => h('div', { class: cell.className }, [...cell.childNodes])));
  return (k) => {
    if (k === 0) return stacked(lastLine > 0 ? [numberCell({ lineNum: lastLine })] : []);
    if (k === 1) {
      // The model cells are made for stand-in rows of these values.
      const modelCells = widest.map((modelText) => modelCell({ modelText }));
      if (inserted >= 0) modelCells.push(modelCell(c.rows[inserted]));
      return stacked(modelCells);
    }
    const column = columns[k - 2];
    return stacked(machines[k - 2].items().map((r) => bodyCell(c, c.rows[r], r, column, numbers)));
  };
}

// Columns of a table measured in one layout up to this many; a wider table is
// measured by runs of this many, a frame of the window between runs.
const MEASURED_AT_ONCE = 24;

// Gives the columns of `table` these `widths` (pixels) for good.
function setColumns(table, widths) {
  table.prepend(h('colgroup', {}, widths.map((w) => h('col', { style: { width: `${w}px` } }))));
  table.style.width = `${widths.reduce((a, b) => a + b, 0)}px`;
  table.classList.add('mc-fixed');
}

// Measures the columns of `table` with its head and `widest` (a row of the
// widest cells) in its body, and gives them these widths for good; answers
// the height of a row, measured on `sample` (one of them).
function fixColumns(table, head, body, widest, sample) {
  body.append(widest);
  if (sample) body.append(sample);
  const widths = [...head.children].map((cell) => cell.getBoundingClientRect().width);
  const height = sample ? sample.getBoundingClientRect().height : 1;
  body.replaceChildren();
  setColumns(table, widths);
  return height;
}

// The same for a table of many columns (`count`, their head cells made by
// `headAt(k)`, not in its head yet). Wider than its view, the table gives each
// column the least width its cells allow: each run of columns is measured at
// that width in a table of its own, with the cells of the first row made by
// `sample(from, to)`, between frames (`step`). A table that turns out to fit
// in its view is measured whole after all. Answers { height, widths }
// (widths: those of the columns of a table wider than its view, else null),
// or null when `current()` turned false meanwhile.
async function fixManyColumns(scroller, table, head, count, headAt, body, widest, sample, step, current) {
  const widths = [];
  let height = 1;
  for (let from = 0; from < count; from += MEASURED_AT_ONCE) {
    const to = Math.min(count, from + MEASURED_AT_ONCE);
    const run = upTo(to - from).map((k) => from + k);
    const sampleRow = sample(from, to);
    const probe = h('table', { class: 'mass-compare-table', style: { width: '1px' } },
      h('thead', {}, h('tr', {}, run.map(headAt))),
      h('tbody', {}, h('tr', {}, run.map(widest)), sampleRow));
    scroller.append(probe);
    for (const cell of probe.tHead.rows[0].cells) widths.push(cell.getBoundingClientRect().width);
    if (sampleRow) height = Math.max(height, sampleRow.getBoundingClientRect().height);
    probe.remove();
    // Each run's layout is a frame's work of its own.
    await step(PIECE);
    if (!current()) return null;
  }
  if (widths.reduce((a, b) => a + b, 0) <= scroller.clientWidth) {
    head.replaceChildren(...upTo(count).map(headAt));
    return { height: fixColumns(table, head, body, h('tr', {}, upTo(count).map(widest)), sample(0, count)), widths: null };
  }
  setColumns(table, widths);
  return { height, widths };
}

// ----- The right panel -----

const whoOf = (c, d) => (d.membres.length > 1 ? countWithNoun(d.membres.length, 'machine') : c.machines[d.v].name);
const whomOf = (c, d) => (d.membres.length > 1 ? tr`les ${countWithNoun(d.membres.length, 'machine')}` : c.machines[d.v].name);

function placeOf(c, d) {
  const row = c.rows[d.r];
  if (row.inserted) {
    const before = c.rows.find((x) => !x.inserted && x.lineNum === row.lineNum - 1);
    if (!before) return tr('après le début');
    return tr`après ${nWord(before.modelText) ?? tr('la ligne')} · ligne ${before.lineNum}`;
  }
  const word = nWord(row.modelText) ?? nWord(row.variants[d.v].text) ?? '';
  return tr`${word} · ligne ${row.lineNum}`;
}

function machineComment(c, d) {
  for (const r of d.rows) {
    const cell = c.rows[r].variants[d.v];
    if (cell.absent || cell.none) continue;
    const { commentaire } = splitComment(cell.text, c.dialect);
    if (commentaire) return commentaire;
  }
  return null;
}

function actionButton(label, title, onclick, primary = false) {
  return h('button', { type: 'button', class: ['pc-btn', primary && 'pc-prim'], title, onclick: (event) => guard(event.currentTarget, onclick) }, label);
}

// A button runs its action once at a time: a second click meanwhile is ignored.
async function guard(button, work) {
  if (button.dataset.busy) return;
  button.dataset.busy = '1';
  try {
    const status = await work();
    if (status) button.title = status;
  } finally {
    delete button.dataset.busy;
  }
}

function changesOf(c, d) {
  const out = [];
  const who = whoOf(c, d);
  for (const r of d.rows) {
    const row = c.rows[r];
    if (!row.inserted) {
      out.push(h('div', { class: 'pc-line' }, `${tr('Modèle :')} `,
        d.kind === 'modified' ? highlighted(row.modelText, row.variants[d.v].text, c.dialect, 60) : fileText('span', {}, cut(row.modelText, 60))));
    }
  }
  if (d.kind !== 'absent') {
    for (const r of d.rows) {
      const row = c.rows[r];
      const cell = row.variants[d.v];
      if (cell.absent || cell.none) continue;
      out.push(h('div', { class: 'pc-line' }, fileText('span', {}, `${who} : `),
        d.kind === 'modified' ? highlighted(cell.text, row.modelText, c.dialect, 60) : fileText('span', {}, `+ ${cell.text}`)));
    }
  }
  return out;
}

function differenceCard(c, d, title) {
  const n = d.rows.length;
  const whom = whomOf(c, d);
  const lines = countWithNoun(n, 'ligne');
  const chip = d.kind === 'added' ? tr`${lines} en plus`
    : d.kind === 'absent' ? (n > 1 ? tr`${lines} absentes sur ${whom}` : tr`${lines} absente sur ${whom}`)
      : tr('différent du modèle');
  const comment = machineComment(c, d);
  const fixLabel = d.kind === 'added' ? tr`Retirer de ${whom}` : d.kind === 'absent' ? tr`Remettre sur ${whom}` : tr('Corriger comme le modèle');
  return h('div', { class: `pc-card pc-${d.kind}`, dataset: { num: String(d.num) } },
    h('div', { class: 'pc-head' }, h('span', { class: `mc-num mc-num-${d.kind}` }, String(d.num)),
      title ? h('b', {}, title) : [fileText('b', {}, whoOf(c, d)), h('span', { class: 'mc-chip' }, chip)]),
    h('div', { class: 'pc-place' }, placeOf(c, d)),
    changesOf(c, d),
    comment ? fileText('div', { class: 'pc-comment' }, tr`Commentaire de la machine : « ${comment} »`) : null,
    d.membres.length > 1 ? fileText('div', { class: 'pc-members' }, tr`${d.membres.map((v) => c.machines[v].name).join(' · ')} — identiques entre elles`) : null,
    h('div', { class: 'pc-actions' },
      actionButton(tr`Garder sur ${whom}`, tr`L'écart est une compensation propre à ${whom} : il n'est plus compté (aucun fichier modifié)`,
        () => runEcartAction('keep', d.r, d.v)),
      actionButton(fixLabel, tr`Aligner ${whom} sur le modèle à cet endroit`, () => runEcartAction('fix', d.r, d.v), true),
      actionButton(tr('Étendre à tout le parc'), tr`La version de ${whom} passe dans le modèle et les autres machines (sauf celles qui ont leur propre écart ici)`,
        () => runEcartAction('spread', d.r, d.v))));
}

function codeWords(c, text) {
  return splitComment(text, c.dialect).code.trim().split(/\s+/).filter(Boolean);
}

function alertCard(c, alert, index) {
  const ref = lastComponent(c.modelFolder) || tr('modèle');
  const first = alert.machines[0];
  const n = alert.machines.length;
  const r = alert.rows.length;
  const who = tr`${n} machines sur ${alert.total}`;
  const firstRow = c.rows[alert.rows[0]];
  const badge = c.analysis.numbered.find((d) => alert.machines.includes(d.v) && d.rows.every((x) => alert.rows.includes(x)));
  let text;
  let lines = [];
  let buttons;
  if (firstRow.inserted) {
    const before = c.rows.find((x) => !x.inserted && x.lineNum === firstRow.lineNum - 1);
    const count = countWithNoun(r, 'ligne');
    text = before
      ? tr`${who} ont ${count} en plus après ${nWord(before.modelText) ?? tr`la ligne ${before.lineNum}`}, que le modèle ${ref} n'a pas :`
      : tr`${who} ont ${count} en plus, que le modèle ${ref} n'a pas :`;
    lines = alert.rows.map((x) => `+ ${c.rows[x].variants[first].text}`);
    buttons = [tr('Ajouter au modèle'), tr`Retirer des ${n}`];
  } else if (firstRow.variants[first].absent) {
    text = r > 1 ? tr`${who} n'ont pas ces ${r} lignes du modèle ${ref} :` : tr`${who} n'ont pas la ligne du modèle ${ref} :`;
    lines = alert.rows.map((x) => c.rows[x].modelText);
    buttons = [tr('Retirer du modèle'), tr`Remettre sur les ${n}`];
  } else {
    const machineWords = codeWords(c, firstRow.variants[first].text);
    const modelWords = codeWords(c, firstRow.modelText);
    const plus = machineWords.filter((w) => !modelWords.includes(w)).join(' ');
    const minus = modelWords.filter((w) => !machineWords.includes(w)).join(' ');
    if (plus && minus && r === 1) {
      const place = nWord(firstRow.modelText) ?? tr`ligne ${firstRow.lineNum}`;
      text = tr`${who} ont ${plus} en ${place}, le modèle ${ref} a ${minus}.`;
      buttons = [tr`Mettre le modèle à ${plus}`, tr`Remettre les ${n} à ${minus}`];
    } else {
      text = tr`${who} ont une autre version que le modèle ${ref} :`;
      lines = alert.rows.map((x) => c.rows[x].variants[first].text);
      buttons = [tr('Mettre la version des machines dans le modèle'), tr`Remettre les ${n} comme le modèle`];
    }
  }
  return h('div', { class: 'pc-card pc-alert' },
    h('div', { class: 'pc-head' }, h('span', { class: 'mc-num' }, badge ? String(badge.num) : '•'), h('b', {}, tr('Le modèle est peut-être en retard'))),
    fileText('div', { class: 'pc-members' }, alert.machines.map((v) => c.machines[v].name).join(' · ')),
    fileText('div', { class: 'pc-text' }, text),
    lines.map((line) => fileText('div', { class: 'pc-line mono' }, line)),
    h('div', { class: 'pc-actions' },
      actionButton(buttons[0], null, () => runControle('modele', index), true),
      actionButton(buttons[1], null, () => runControle('remettre', index))));
}

function isolatedTitle(c, d) {
  const name = c.machines[d.v].name;
  const r = d.rows.length;
  if (d.kind === 'added') return tr`Seule ${name} a ${countWithNoun(r, 'ligne')} en plus`;
  if (d.kind === 'absent') return r > 1 ? tr`Seule ${name} n'a pas ${r} lignes du modèle` : tr`Seule ${name} n'a pas une ligne du modèle`;
  return tr`Seule ${name} diffère du modèle ici`;
}

// The cards of the fleet control, each made when it is drawn.
function controlCards(c) {
  const { control } = c;
  const prog = lastComponent(c.program) || tr('le programme');
  return [
    ...control.alerts.map((alert, i) => () => alertCard(c, alert, i)),
    ...control.isolated.map((d) => () => differenceCard(c, d, isolatedTitle(c, d))),
    ...control.manquantes.map((v) => () => {
      const name = c.machines[v].name;
      return h('div', { class: 'pc-card pc-absent' },
        h('div', { class: 'pc-head' }, h('span', { class: 'mc-num' }, '!'), fileText('b', {}, tr`${name} n'a pas le programme`)),
        fileText('div', { class: 'pc-text' }, tr`${prog} est absent du dossier ${name}.`),
        h('div', { class: 'pc-actions' },
          actionButton(tr`Copier le programme du modèle dans ${name}`, null, () => runControle('copier', v), true),
          actionButton(tr`Ignorer ${name}`, null, () => runControle('ignorer', v))));
    }),
  ];
}

// The machines left out of the control, or null.
function ignoredLine(c) {
  const { control } = c;
  const k = control.ignorees.length;
  return k > 0
    ? h('div', { class: 'pc-ignored' },
      fileText('span', {}, k > 1
        ? tr`${countWithNoun(k, 'machine')} sans ce programme, ignorées : ${control.ignorees.map((v) => c.machines[v].name).join(', ')}`
        : tr`${countWithNoun(k, 'machine')} sans ce programme, ignorée : ${control.ignorees.map((v) => c.machines[v].name).join(', ')}`),
      ' · ',
      h('a', { href: '#', onclick: (event) => { event.preventDefault(); runControle('designorer', -1); } }, tr('ne plus ignorer')))
    : null;
}

function undoBar() {
  const last = derniereAction();
  if (!last) return null;
  return h('div', { class: 'pc-undo' },
    `↶ ${tr('Dernière action :')} `, fileText('b', {}, translateMessage(last.libelle)), ` (${countWithNoun(last.n, 'fichier')})`,
    actionButton(trIn('undo', 'Annuler'), null, undoLast));
}

function keptCards(c) {
  const out = [];
  const { kindAt } = c.analysis;
  for (const r of c.analysis.diffRows) {
    for (const v of c.analysis.taken) {
      if (kindAt(r, v) !== 'kept' || kindAt(r - 1, v) === 'kept') continue;
      const row = c.rows[r];
      const cell = row.variants[v];
      const name = c.machines[v].name;
      const word = nWord(cell.text) ?? nWord(row.modelText) ?? '';
      out.push(h('div', { class: 'pc-card pc-kept' },
        h('div', { class: 'pc-head' }, fileText('b', {}, name), h('span', { class: 'mc-chip' }, tr('gardé'))),
        h('div', { class: 'pc-place' }, tr`${word} · ligne ${row.lineNum}`),
        h('div', { class: 'pc-line' }, `${tr('Modèle :')} `, fileText('span', {}, row.inserted ? tr('(absente)') : row.modelText)),
        h('div', { class: 'pc-line' }, fileText('span', {}, `${name} : ${cell.text}`)),
        h('div', { class: 'pc-actions' }, actionButton(tr('Ne plus garder'), null, () => {
          const key = keptKey(c.program, name, row, cell);
          storeList(KEPT_KEY, c.fleetPath, storedList(KEPT_KEY, c.fleetPath).filter((k) => k !== key));
          redraw();
        }))));
    }
  }
  return out;
}

// Answers false when a newer drawing of the table and panel took over before
// the cards were drawn; one of the panel alone (a tab chosen) goes on with
// them, and this drawing counts as done.
async function drawPanel(c, step = pieces(), current = () => view.current === c) {
  const number = ++view.panelPass;
  const shown = () => number === view.panelPass && current();
  const panel = byId('parc-cartes');
  const alerts = c.control.alerts.length + c.control.isolated.length + c.control.manquantes.length;
  byId('parc-n-traiter').textContent = String(c.control.cards.length + alerts);
  byId('parc-n-gardes').textContent = String(c.analysis.counts.kept);
  for (const tab of document.querySelectorAll('.parc-tab')) tab.classList.toggle('active', (tab.dataset.t || 'traiter') === view.tab);
  document.getElementById('family-panel-right').classList.toggle('verifier', view.tab === 'verifier');
  if (view.tab === 'verifier') { panel.replaceChildren(); return true; }
  if (view.tab === 'gardes') {
    const cards = keptCards(c);
    replaceChildren(panel, undoBar(), cards.length ? cards : h('div', { class: 'pc-empty' }, tr('Aucun écart gardé.')));
    return true;
  }
  // The control section (its title, its cards, the machines left out), then
  // the difference cards; the cards are added in pieces.
  const controls = controlCards(c);
  const ignored = ignoredLine(c);
  const section = controls.length > 0 ? h('div', { class: 'pc-control' }, h('div', { class: 'pc-title' }, tr('Contrôle du parc'))) : null;
  replaceChildren(panel, undoBar(), section ?? ignored,
    c.control.cards.length === 0 && alerts === 0 ? h('div', { class: 'pc-empty' }, tr('Aucun écart à traiter : le parc est aligné sur le modèle.')) : null);
  if (section && !(await appendInPieces(section, controls, (card) => card(), step, shown))) return current();
  if (section && ignored) section.append(ignored);
  if (!(await appendInPieces(panel, c.control.cards, (d) => differenceCard(c, d), step, shown))) return current();
  panel.append(h('p', { class: 'pc-note' }, tr('Les alertes du contrôle se calculent en comptant les machines : une valeur partagée par la majorité désigne le modèle comme suspect ; une valeur portée par une seule machine est signalée comme isolée. Chaque action montre la liste des fichiers avant d\'écrire, et peut être annulée. Les anciennes versions restent dans « Versions précédentes ».')));
  return true;
}

let tabsWired = false;

export function cablerOngletsParc() {
  if (tabsWired) return;
  tabsWired = true;
  for (const tab of document.querySelectorAll('.parc-tab')) {
    tab.addEventListener('click', () => {
      view.tab = tab.dataset.t || 'traiter';
      if (view.current) drawPanel(view.current);
      else for (const other of document.querySelectorAll('.parc-tab')) other.classList.toggle('active', other === tab);
    });
  }
}

// ----- Actions -----

const plural = (n, word) => `${n} ${word}${n > 1 ? 's' : ''}`;

// The list of files before a write, unless the skip flag is set.
export function confirmWrite(text, paths) {
  if (window.__tornivexSkipConfirm) return Promise.resolve(true);
  const list = paths.map((p) => `• ${shortPath(p)}`).join('\n');
  return ask(`${text}\n\nFichiers modifiés :\n${list}`, { title: 'Tornivex — confirmer', kind: 'warning' });
}

// Whether machine v's text rebuilt from its alignment is the text read.
function faithful(c, v) {
  if (rebuildText(c.aligns[v]) === toLineFeeds(c.texts[v])) return true;
  log(`Action annulée : reconstruction non fidèle de ${c.machines[v].name}`, 'error');
  return false;
}

// The texts each target held when the table was drawn, checked against the
// disk just before writing: a file changed since is never overwritten.
export async function staleTarget(writes) {
  for (const { path, read } of writes) {
    let now;
    try {
      now = await commands.readFile(path);
    } catch {
      return path;
    }
    if (now !== read) return path;
  }
  return null;
}

async function writeWithUndo(c, label, writes, done, extra = '') {
  const stale = await staleTarget(writes);
  if (stale) {
    const text = `${shortPath(stale)} : modifié depuis la lecture — relisez les dossiers`;
    log(text, 'error');
    return `refusé : ${text}`;
  }
  const result = await ecrireAnnulable(label, writes.map(({ path, content }) => ({ path, content })));
  for (const { path } of writes.slice(0, result.ok)) view.hooks?.onWrite(path);
  const n = writes.length;
  let status;
  if (result.erreur) {
    log(`${label} interrompu après ${plural(result.ok, 'fichier')} : ${result.erreur}. Les fichiers déjà écrits peuvent être annulés.`, 'error');
    status = `interrompu : ${result.erreur}`;
  } else {
    log(`${done} : ${plural(n, 'fichier')} réécrit${n > 1 ? 's' : ''}`, 'success');
    status = `écrit : ${plural(n, 'fichier')}${extra}`;
  }
  await view.hooks?.rescan();
  return status;
}

const machineWrite = (c, v, content) => ({ path: c.machines[v].filePath, content, read: c.texts[v] });
const modelWrite = (c, content) => ({ path: c.modelPath, content, read: c.modelText });

// keep, fix or spread the numbered difference at first row `row` of machine `machine`.
export async function runEcartAction(act, row, machine) {
  const c = view.current;
  if (!c || !c.analysis) return 'rien à faire';
  const d = c.analysis.numbered.find((x) => x.r === row && x.v === machine);
  if (!d) return 'écart introuvable';
  const who = d.membres.length > 1 ? d.membres.map((v) => c.machines[v].name).join(', ') : c.machines[d.v].name;
  if (act === 'keep') {
    const kept = storedList(KEPT_KEY, c.fleetPath);
    for (const v of d.membres) {
      for (const r of d.rows) {
        const key = keptKey(c.program, c.machines[v].name, c.rows[r], c.rows[r].variants[v]);
        if (!kept.includes(key)) kept.push(key);
      }
    }
    storeList(KEPT_KEY, c.fleetPath, kept);
    log(`Écart gardé comme compensation : ${who}`, 'success');
    redraw();
    return 'gardé';
  }
  if (act === 'fix') {
    if (!d.membres.every((v) => faithful(c, v))) return 'refusé : reconstruction non fidèle';
    const writes = d.membres.map((v) => machineWrite(c, v, alignedOnModel(c.rows, c.aligns[v], d.rows)));
    const label = d.membres.length > 1 ? `Corriger ${d.membres.length} machines` : `Corriger ${c.machines[d.v].name}`;
    if (!(await confirmWrite(`Corriger l'écart de ${who} : aligner sur le modèle.`, writes.map((w) => w.path)))) return 'annulé';
    return writeWithUndo(c, label, writes, 'Corrigé');
  }
  if (act === 'spread') {
    let left = 0;
    const others = [];
    for (const v of c.analysis.taken) {
      if (d.membres.includes(v)) continue;
      if (faithful(c, v)) others.push({ v, alignment: c.aligns[v] });
      else left += 1;
    }
    const plan = spreadPlan(c.rows, c.modelLines, d.rows, d.v, others);
    left += plan.left;
    const writes = plan.texts.map(({ v, text }) => (v < 0 ? modelWrite(c, text) : machineWrite(c, v, text)));
    if (writes.length === 0) return 'rien à écrire';
    const note = left > 0 ? `\n(${plural(left, 'ligne')} laissée${left > 1 ? 's' : ''} sur les machines qui ont leur propre écart.)` : '';
    if (!(await confirmWrite(`Étendre la version de ${who} au modèle et au parc.${note}`, writes.map((w) => w.path)))) return 'annulé';
    const extra = left > 0 ? `, ${plural(left, 'ligne')} laissée${left > 1 ? 's' : ''}` : '';
    return writeWithUndo(c, `Étendre ${c.machines[d.v].name} au parc`, writes, 'Étendu au parc', extra);
  }
  return 'rien à faire';
}

// The actions of the fleet control's alerts and missing machines.
export async function runControle(ctl, index) {
  const c = view.current;
  if (!c || !c.control) return 'rien à faire';
  if (ctl === 'modele' || ctl === 'remettre') {
    const alert = c.control.alerts[index];
    if (!alert) return 'alerte introuvable';
    const n = alert.machines.length;
    let writes;
    let text;
    let label;
    if (ctl === 'modele') {
      writes = [modelWrite(c, modelTakingMachine(c.rows, c.modelLines, alert.rows, alert.machines[0]))];
      text = `Mettre dans le modèle la version de ${n} machine${n > 1 ? 's' : ''} (seul le fichier du modèle change).`;
      label = 'Mettre le modèle à jour';
    } else {
      if (!alert.machines.every((v) => faithful(c, v))) return 'refusé : reconstruction non fidèle';
      writes = alert.machines.map((v) => machineWrite(c, v, alignedOnModel(c.rows, c.aligns[v], alert.rows)));
      text = `Remettre ${n} machine${n > 1 ? 's' : ''} comme le modèle à cet endroit.`;
      label = `Remettre ${n} machine${n > 1 ? 's' : ''} comme le modèle`;
    }
    if (!(await confirmWrite(text, writes.map((w) => w.path)))) return 'annulé';
    return writeWithUndo(c, label, writes, label);
  }
  if (ctl === 'copier') {
    const machine = c.machines[index];
    if (!machine) return 'rien à faire';
    if (!(await confirmWrite(`Copier le programme du modèle dans ${machine.name} (copie à l'identique, rien n'est écrasé).`, [machine.filePath]))) return 'annulé';
    const result = await copierAnnulable(`Copier le programme dans ${machine.name}`, [{ source: c.modelPath, cible: machine.filePath }]);
    if (result.ok > 0) view.hooks?.onWrite(machine.filePath);
    if (result.erreur) log(`Copie impossible : ${result.erreur}`, 'error');
    else log(`Programme copié du modèle dans ${machine.name}`, 'success');
    await view.hooks?.rescan();
    return result.erreur ? `refusé : ${result.erreur}` : 'copié';
  }
  if (ctl === 'ignorer') {
    const machine = c.machines[index];
    if (!machine) return 'rien à faire';
    const ignored = storedList(IGNORES_KEY, c.fleetPath);
    if (!ignored.includes(machine.name)) ignored.push(machine.name);
    storeList(IGNORES_KEY, c.fleetPath, ignored);
    redraw();
    return 'ignorée';
  }
  if (ctl === 'designorer') {
    storeList(IGNORES_KEY, c.fleetPath, []);
    redraw();
    return 'plus ignorée';
  }
  return 'rien à faire';
}

async function undoLast() {
  const last = derniereAction();
  if (!last) return 'rien à annuler';
  if (!window.__tornivexSkipConfirm) {
    const start = last.n > 1 ? `Les ${last.n} fichiers réécrits reprennent leur` : 'Le fichier réécrit reprend sa';
    const yes = await commands.confirmDialog(`Annuler « ${last.libelle} » ?\n${start} version d'avant.`, 'Annuler la dernière action');
    if (!yes) return 'annulé';
  }
  const summary = await annulerDerniereAction();
  await view.hooks?.rescan();
  return summary;
}

