// A part family's parts, drawn from the last folder scan: the list of the
// left column and the table of every part's values. Names, paths, values and
// reasons are file-derived and go in as text.
import { h, fileText } from '../dom.js';
import { tr, nounForCount } from '../i18n.js';
import { splitLines } from '../diff/lines.js';
import { etatPiece, isModelPart, orderedParts, partValue, toAlign } from './family.js';

const collator = new Intl.Collator();

// The list of parts whose relative path holds `filter` (any case); the open
// one marked; `onOpen(path)` runs on a click.
export function listePieces(entry, openPath, filter, onOpen) {
  const modelLines = splitLines(entry.modelSource ?? '');
  const wanted = String(filter ?? '').toLowerCase();
  return orderedParts(entry, collator)
    .filter((file) => file.relative_path.toLowerCase().includes(wanted))
    .map((file) => {
      const { couleur, etat, raison } = etatPiece(entry, file, modelLines);
      const open = file.path === openPath;
      return h('div', {
        class: ['fam-mach family-file-item', open && 'ouvert', open && 'active'],
        dataset: { path: file.path }, title: file.relative_path, onclick: () => onOpen(file.path),
      },
      h('span', { class: `fam-dot fam-${couleur}` }),
      fileText('b', {}, file.relative_path),
      h('span', { class: `fam-etat fam-${couleur}` }, etat),
      raison ? h('div', { class: 'fam-raison' }, raison) : null);
    });
}

// The table of every part with each variable's value; `onOpen(path)` runs
// on a row's click. The alignment button runs the action "family.align".
export function toutesLesPieces(entry, onOpen) {
  if (!entry.modelFilePath) {
    return h('div', { class: 'vide-une-ligne' }, tr('Choisissez le programme modèle dans « Modèle : … », en haut.'));
  }
  const parts = orderedParts(entry, collator);
  const variables = entry.variables ?? [];
  const modelLines = splitLines(entry.modelSource ?? '');
  const aligning = parts.filter((file) => toAlign(entry, file)).length;
  const big = (n, cls) => h('span', { class: ['pieces-n', cls] }, String(n));
  const summary = h('div', { class: 'mc-summary pieces-resume' },
    h('span', {}, big(parts.length), ' ', nounForCount(parts.length, 'pièce')),
    h('span', { class: 'pieces-sep' }, '·'),
    h('span', {}, big(variables.length, 'pieces-n-var'), ' ', nounForCount(variables.length, 'variable')),
    aligning > 0 ? [
      h('span', { class: 'pieces-sep' }, '·'),
      h('span', {}, big(aligning, 'pieces-n-mod'), ' ',
        aligning > 1 ? tr('pièces avec des lignes') : tr('pièce avec une ligne'), ` ${tr('hors variables')}`),
      h('button', { type: 'button', id: 'pieces-aligner', class: 'pc-btn', 'data-action': 'family.align' },
        tr('Aligner les lignes hors variables sur le modèle')),
    ] : null);
  const missingTitle = tr('Valeur introuvable : la ligne de la pièce ne correspond pas au modèle');
  const drawRow = (file) => {
    const model = isModelPart(entry, file);
    const diffLines = new Set(file.diff_lines ?? []);
    const { couleur, etat, raison } = etatPiece(entry, file, modelLines);
    return h('tr', { class: model ? 'family-table-model-row' : null, dataset: { path: file.path } },
      h('td', { class: 'pieces-nom' }, fileText('span', {}, file.relative_path),
        model ? h('span', { class: 'mc-chip' }, tr('modèle')) : null),
      variables.map((v) => {
        const value = partValue(entry, file, v, diffLines);
        if (value.kind === 'missing') return h('td', { class: 'family-val-incompat', title: missingTitle }, '—');
        return fileText('td', { class: value.kind === 'own' ? 'family-val-diff' : 'family-val-same' }, value.text);
      }),
      // The state and its reason stay two texts, each translated on its own.
      h('td', { class: `pieces-etat fam-${couleur}` }, etat, couleur === 'mod' && raison ? [' (', raison, ')'] : null));
  };
  // The model part stays in view at the top, with the column names.
  const [first] = parts;
  const modelRow = first && isModelPart(entry, first) ? drawRow(first) : null;
  const others = modelRow ? parts.slice(1) : parts;
  const body = h('tbody');
  const table = h('table', { class: 'family-table pieces-table' },
    h('colgroup', {}, h('col', { class: 'pieces-col-nom' }), variables.map(() => h('col')), h('col', { class: 'pieces-col-etat' })),
    h('thead', {}, h('tr', {}, h('th', {}, tr('Pièce')),
      variables.map((v) => fileText('th', { class: 'pieces-var' }, v.name)), h('th', {}, tr('État'))), modelRow),
    body);
  table.addEventListener('click', (event) => {
    const row = event.target instanceof Element ? event.target.closest('tr[data-path]') : null;
    if (row) onOpen(row.dataset.path);
  });
  const scroller = h('div', { class: 'pieces-scroll' }, table);
  windowRows(scroller, body, others, drawRow, variables.length + 2);
  return [
    summary,
    scroller,
    h('p', { class: 'pieces-aide' }, `${tr('Cliquez une pièce pour ouvrir son programme. Les valeurs propres à une pièce sont normales : seules les lignes')} `,
      h('b', {}, tr('hors variables')), ` ${tr('sont signalées.')}`),
  ];
}

const ROW_HEIGHT = 22;  // px, fixed by the style sheet
const OVERSCAN = 10;    // rows drawn beyond the visible ones, above and below

// Draws into `body` only the rows of `items` near the scrolled place, between
// two spacer rows that keep the whole height, and again as `scroller` scrolls.
function windowRows(scroller, body, items, drawRow, columns) {
  const spacer = () => h('tr', { class: 'pieces-spacer' }, h('td', { colspan: String(columns) }));
  const top = spacer();
  const bottom = spacer();
  let shown = null;
  const draw = () => {
    const visible = Math.ceil(Math.max(scroller.clientHeight, 800) / ROW_HEIGHT);
    const from = Math.max(0, Math.floor(scroller.scrollTop / ROW_HEIGHT) - OVERSCAN);
    const to = Math.min(items.length, from + visible + 2 * OVERSCAN);
    if (shown && shown[0] === from && shown[1] === to) return;
    shown = [from, to];
    top.firstChild.style.height = `${from * ROW_HEIGHT}px`;
    bottom.firstChild.style.height = `${(items.length - to) * ROW_HEIGHT}px`;
    body.replaceChildren(top, ...items.slice(from, to).map(drawRow), bottom);
  };
  let pending = false;
  scroller.addEventListener('scroll', () => {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => { pending = false; draw(); });
  });
  draw();
}
