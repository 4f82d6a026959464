// The machine list of a fleet: the reference, then every machine with a dot,
// a state and a reason, each with its programs; machines that read the same
// share one row until it is opened.
import { h, fileText, replaceChildren } from '../dom.js';
import { tr, countWithNoun } from '../i18n.js';
import { ask } from '../dialogs.js';
import { afterPaint } from '../pace.js';
import { basculerGroupe, LIST_ROWS_AT_ONCE, resumeParc } from './overview.js';

// Machines whose program list is shown, for the life of the page.
const openRows = new Set();
const ORPHANS = '__orphans__';
// Number of the latest drawing of the list; an older one draws no more rows.
let drawing = 0;

// Puts the rows `makers` make into `listEl` by runs of LIST_ROWS_AT_ONCE, each
// in place of the row drawn before at its rank (the list keeps its length and
// place meanwhile), the rows left over removed with the last run. A run stops
// the drawing when the list is no longer the one it filled (a newer drawing,
// or another view drew into it).
function fillByRuns(listEl, makers) {
  const number = ++drawing;
  let from = 0;
  let last = null;
  const run = () => {
    if (number !== drawing || (last && last.parentNode !== listEl)) return;
    const to = Math.min(makers.length, from + LIST_ROWS_AT_ONCE);
    for (let i = from; i < to; i++) {
      const row = makers[i]();
      const old = from === 0 && i === 0 ? listEl.firstChild : last.nextSibling;
      if (old) old.replaceWith(row);
      else listEl.append(row);
      last = row;
    }
    from = to;
    if (from < makers.length) {
      afterPaint().then(run);
      return;
    }
    while (last?.nextSibling) last.nextSibling.remove();
    if (!last) listEl.replaceChildren();
  };
  run();
}

// "{n} écart(s) gardé(s)".
function keptText(n) {
  const ecarts = countWithNoun(n, 'écart');
  return n > 1 ? tr`${ecarts} gardés` : tr`${ecarts} gardé`;
}

// The row of each machine of `scan` given the fleet summary (or null):
// { nom, couleur, etat, raison }.
export function machineRows(scan, summary) {
  const single = scan.model_tree.length === 1;
  const rows = [{ nom: scan.model_subfolder, couleur: 'ref', etat: tr('modèle'), raison: tr('machine de référence') }];
  for (const machine of scan.variants) {
    const s = summary?.machines?.[machine.name];
    const raison = [];
    let couleur = 'ok';
    let etat;
    if (machine.missing.length > 0) {
      couleur = 'abs';
      const n = machine.missing.length;
      const programmes = countWithNoun(n, 'programme');
      etat = single ? tr('programme absent') : n > 1 ? tr`${programmes} absents` : tr`${programmes} absent`;
      raison.push(tr`${machine.missing.slice(0, 2).join(', ')}${n > 2 ? '…' : ''} introuvable`);
    } else if (s && s.ecarts > 0) {
      couleur = 'mod';
      etat = tr`${countWithNoun(s.ecarts, 'écart')} à traiter`;
    } else if (s && s.gardes > 0) {
      etat = keptText(s.gardes);
      raison.push(tr('compensation propre à la machine'));
    } else if (!s) etat = tr('à comparer');
    else etat = tr('identique au modèle');
    if (s && s.gardes > 0 && couleur !== 'ok') raison.push(keptText(s.gardes));
    if (machine.extra.length > 0) raison.push(tr`${countWithNoun(machine.extra.length, 'programme')} en plus`);
    rows.push({ nom: machine.name, couleur, etat, raison: raison.join(' · ') });
  }
  return rows;
}

// The groups shown as one row: within each group of identical machines of the
// summary (not opened), the members whose rows read exactly the same, so a
// group never hides another member's state.
export function machineGroups(rows, summary) {
  if (!summary) return [];
  const byName = new Map(rows.map((r) => [r.nom, r]));
  const out = [];
  for (const group of summary.groupes) {
    if (summary.deplies.includes(group[0])) continue;
    const bySight = new Map();
    for (const name of group) {
      const row = byName.get(name);
      if (!row) continue;
      const sight = `${row.couleur}\u0000${row.etat}\u0000${row.raison}`;
      if (!bySight.has(sight)) bySight.set(sight, []);
      bySight.get(sight).push(name);
    }
    for (const members of bySight.values()) if (members.length > 1) out.push({ members, opener: group[0] });
  }
  return out;
}

function programItem(label, { path, active, note, onOpen }) {
  return h('div', {
    class: ['family-file-item', active && 'active', note && 'family-file-note', !path && 'disabled'],
    onclick: path ? (event) => {
      event.stopPropagation();
      for (const other of document.querySelectorAll('#family-file-list .family-file-item.active')) other.classList.remove('active');
      event.currentTarget.classList.add('active');
      onOpen(path);
    } : null,
  }, fileText('span', {}, label), note ? h('span', { class: 'family-file-tag' }, note) : null);
}

const matches = (relative, filter) => !filter || relative.toLowerCase().includes(filter.toLowerCase());

function programList(machine, scan, openPath, filter, onOpen) {
  if (!machine) {
    return scan.model_tree.filter((f) => matches(f.relative_path, filter)).map((f) =>
      programItem(f.relative_path, { path: f.absolute_path, active: f.absolute_path === openPath, onOpen }));
  }
  const extra = new Set(machine.extra);
  const items = machine.files
    .filter((f) => !extra.has(f.relative_path) && matches(f.relative_path, filter))
    .map((f) => programItem(f.relative_path, { path: f.absolute_path, active: f.absolute_path === openPath, onOpen }));
  for (const missing of machine.missing) items.push(programItem(missing, { note: tr('absent ici') }));
  for (const relative of machine.extra) {
    const file = machine.files.find((f) => f.relative_path === relative);
    const path = file ? file.absolute_path : null;
    items.push(programItem(relative, { path, active: path === openPath, note: tr('en plus ici'), onOpen }));
  }
  return items;
}

// Draws the list of `fleet`'s machines into `listEl` and its header.
export function renderSubfolderFileList(listEl, headerEl, fleet, openPath, filter, onOpen, onSetReference) {
  const scan = fleet.subfolderScan;
  if (!scan) {
    drawing += 1;
    headerEl.textContent = tr('Machines du parc');
    replaceChildren(listEl, h('div', { class: 'family-list-empty' },
      fleet.modelSubfolder ? tr('Relisez les dossiers pour charger les machines.') : tr('Choisissez la machine de référence.')));
    return;
  }
  headerEl.textContent = tr`Machines du parc · ${scan.variants.length + 1}`;
  const summary = resumeParc();
  const rows = machineRows(scan, summary);
  const groups = machineGroups(rows, summary);
  const grouped = new Map();
  for (const g of groups) for (const name of g.members) grouped.set(name, g);
  const machines = new Map(scan.variants.map((v) => [v.name, v]));
  const out = [];
  for (const row of rows) {
    const group = grouped.get(row.nom);
    if (group) {
      if (group.members[0] !== row.nom) continue;
      out.push(() => h('div', {
        class: 'fam-mach fam-group', title: tr('Clic : une ligne et une colonne par machine'),
        onclick: () => basculerGroupe(group.opener),
      },
      h('span', { class: `fam-dot fam-${row.couleur}` }),
      h('b', {}, countWithNoun(group.members.length, 'machine')),
      h('span', { class: `fam-etat fam-${row.couleur}` }, tr('identiques entre elles')),
      fileText('div', { class: 'fam-raison' }, `${group.members.join(' · ')} — ${row.etat}`)));
      continue;
    }
    out.push(() => machineRow(row, machines, scan, fleet, openPath, filter, onOpen, onSetReference));
  }
  if (scan.orphans.length > 0) out.push(() => orphansRow(scan));
  fillByRuns(listEl, out);
}

// The row of one machine (or the reference), with its programs while it is open.
function machineRow(row, machines, scan, fleet, openPath, filter, onOpen, onSetReference) {
  const isRef = row.couleur === 'ref';
  const machine = isRef ? null : machines.get(row.nom);
  const open = openRows.has(row.nom);
  const list = h('div', { class: 'fam-programs', hidden: !open });
  // A machine's programs are built only while its row is open.
  const fill = () => replaceChildren(list, programList(machine, scan, openPath, filter, onOpen));
  if (open) fill();
  const head = h('div', {
    class: 'fam-mach', dataset: { machine: row.nom },
    title: isRef ? tr('Machine de référence') : tr('Clic droit : définir comme machine de référence'),
    onclick: () => {
      if (openRows.has(row.nom)) openRows.delete(row.nom);
      else { openRows.add(row.nom); fill(); }
      list.hidden = !openRows.has(row.nom);
    },
    oncontextmenu: isRef ? (event) => event.preventDefault() : async (event) => {
      event.preventDefault();
      const yes = await ask(`Prendre « ${row.nom} » comme machine de référence ?\n\nActuelle : ${fleet.modelSubfolder ?? 'aucune'}`,
        { title: 'Machine de référence', kind: 'warning' });
      if (yes) onSetReference(row.nom);
    },
  },
  h('span', { class: `fam-dot fam-${row.couleur}` }),
  fileText('b', {}, row.nom),
  h('span', { class: `fam-etat fam-${row.couleur}` }, row.etat),
  row.raison ? fileText('div', { class: 'fam-raison' }, row.raison) : null);
  return h('div', { class: 'fam-machine' }, head, list);
}

// The last row: the programs at the fleet's root, in no machine's folder.
function orphansRow(scan) {
  const open = openRows.has(ORPHANS);
  const list = h('div', { class: 'fam-programs', hidden: !open },
    scan.orphans.map((o) => programItem(o.filename, {})));
  return h('div', { class: 'fam-machine' },
    h('div', {
      class: 'fam-mach', title: tr('Programmes posés à la racine du parc, dans aucun dossier de machine'),
      onclick: () => {
        if (openRows.has(ORPHANS)) openRows.delete(ORPHANS); else openRows.add(ORPHANS);
        list.hidden = !openRows.has(ORPHANS);
      },
    },
    h('span', { class: 'fam-dot fam-mut' }),
    h('b', {}, tr('Hors dossier machine')),
    h('span', { class: 'fam-etat fam-mut' }, countWithNoun(scan.orphans.length, 'programme'))),
    list);
}
