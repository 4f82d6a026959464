// The modal-state card (the state after the cursor's line, with the block's
// move) and the program plan (the tool changes as clickable ranges).
import { h, fileText, replaceChildren } from '../dom.js';
import { tr, translateMessage } from '../i18n.js';
import { libelleOutil } from '../commands.js';
import { fanucModeLabels } from '../editor/dialect.js';
import { lastSegmentOfLine, segmentRecord, stateIndexForLine, stateRecord } from './compact.js';
import {
  activePlanItem, blockNumber, formatNumber, passLength, planRange, shownX,
} from './format.js';

const MOTION_LABELS = { G0: 'rapide', G1: 'linéaire', G2: 'circulaire horaire', G3: 'circulaire anti-horaire' };
const PLANE_LABELS = { G17: 'XY', G18: 'ZX', G19: 'YZ' };

const row = (label, value) => h('div', { class: 'ins-row' }, h('span', {}, label), h('b', { 'data-i18n-non': true }, value));

// The card of `line` (1-based, its text `lineText`) from `result`, or
// nothing when there is no state for it.
export function renderCard(container, result, line, lineText) {
  const tp = result?.toolpath;
  const index = tp ? stateIndexForLine(tp, line) : -1;
  if (index < 0) {
    replaceChildren(container);
    return;
  }
  const s = stateRecord(tp, index);
  const d = s.diameter_mode;
  const n = blockNumber(lineText);
  const where = n !== null ? tr`au bloc N${n}` : tr`ligne ${line}`;
  const labels = fanucModeLabels(s.coord_mode, s.feed_mode, result.dialect, result.system);
  const feedCode = result.dialect === 'fanuc' ? `${labels.avance} · ` : '';
  const speed = s.css ? tr`Vc ${formatSpeed(s.speed)} m/min` : tr`S${formatSpeed(s.speed)} tr/min`;
  const children = [
    h('div', { class: 'ins-title' }, tr`État modal ${where}`),
    row(tr('Mouvement'), `${s.motion_mode} · ${tr(MOTION_LABELS[s.motion_mode])}`),
    row(tr('Plan'), `${s.plane} · ${PLANE_LABELS[s.plane]}`),
    row(tr('Cotes'), `${labels.coord} ${s.coord_mode === 'G90' ? tr('absolu') : tr('relatif')}${d ? ` ${tr('· diamètre')}` : ''}`),
    row(tr('Avance'), `F${formatSpeed(s.feed)} ${feedCode}${s.feed_mode === 'G95' ? tr('mm/tr') : 'mm/min'}`),
    row(tr('Vitesse'), s.spindle !== 'M5' ? `${speed} · ${s.spindle}` : `${speed} ${tr('· arrêt')}`),
    row(tr('Outil'), `${libelleOutil(s.tool, s.tool_name)} D${s.d_offset}`),
    row(tr('Origine'), s.active_wcs),
    row(tr('Position'), `${d ? 'ØX' : 'X'} ${formatNumber(shownX(s.x, d))}  Z ${formatNumber(s.z)}`),
  ];
  const reasons = tp.nonTraces.filter((t) => t.line_number === line);
  if (reasons.length) {
    children.push(h('div', { class: 'ins-title ins-sub ins-warn' }, tr('Non tracé')));
    for (const t of reasons) children.push(h('div', { class: 'ins-warn-row' }, `⚠ ${translateMessage(t.raison)}`));
  }
  const k = lastSegmentOfLine(tp, line);
  if (k >= 0) {
    const seg = segmentRecord(tp, k);
    const point = (p) => `${d ? 'Ø' : ''}X${formatNumber(shownX(p[0], d))} Z${formatNumber(p[2])}`;
    children.push(
      h('div', { class: 'ins-title ins-sub' }, tr('Bloc courant')),
      row(tr('Départ'), point(seg.start)),
      row(tr('Arrivée'), point(seg.end)),
      row(tr('Longueur'), `${formatNumber(passLength(seg, s.plane))} mm`),
    );
  }
  replaceChildren(container, ...children);
}

// A modal value as written by the core: its shortest decimal form, "—" when missing.
function formatSpeed(value) {
  return value === null || value === undefined ? '—' : String(value);
}

// The plan's `items` (planReader); `line` marks the active item.
export function renderPlan(container, items, line) {
  if (items.length === 0) {
    replaceChildren(container);
    return;
  }
  const active = activePlanItem(items, line);
  replaceChildren(container,
    h('div', { class: 'ins-title' }, tr('Plan du programme')),
    ...items.map((item, k) => h('button', {
      type: 'button',
      class: ['plan-item', k === active && 'active'],
      dataset: { line: String(item.first), action: 'toolpath.planItem' },
    },
    h('i', { style: { background: item.colour } }),
    fileText('b', {}, item.tool),
    fileText('span', { class: 'plan-label' }, item.label),
    h('span', { class: 'plan-range', 'data-i18n-non': true }, planRange(item, (first, last) => tr`l. ${first} – ${last}`)))));
}

// Marks the item holding `line` without rebuilding the plan.
export function markPlanItem(container, items, line) {
  const active = activePlanItem(items, line);
  container.querySelectorAll('.plan-item').forEach((button, k) => button.classList.toggle('active', k === active));
}
