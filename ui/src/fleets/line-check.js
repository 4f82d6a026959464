// "Vérifier une ligne": the value selected in the reference machine's program
// looked for on the same line of every machine, then aligned on the
// reference or changed on the whole fleet in one undoable write.
import { h, fileText, replaceChildren } from '../dom.js';
import { tr, countWithNoun } from '../i18n.js';
import * as commands from '../commands.js';
import { showToast } from '../notices/toast.js';
import { log } from '../log/log.js';
import { ecrireAnnulable } from '../undo/index.js';
import { joinPath, normalizePath } from './entries.js';
import { oneLineSelection } from '../diff/lines.js';
import { checkHit, planChange, relativeToReference } from './line-check-model.js';
import { staleTarget } from './overview.js';
import { valueField } from '../value-field.js';

const check = {
  busy: false,
  hooks: null,   // { onWrite(path), rescan(), openMachineProgram(path) } from the workspace
};

const section = () => document.getElementById('family-search-section');
const collator = new Intl.Collator();

// Checks the main selection of the editor `view` (the reference's program
// at `programPath`) on every machine of `entry`, the fleet.
export async function performFamilySearch(view, entry, programPath, hooks) {
  if (check.busy) return;
  check.hooks = hooks;
  const selection = view.state.selection.main;
  if (selection.empty) {
    showToast(tr('Sélectionnez une valeur dans le programme modèle'), 'warning');
    return;
  }
  const picked = oneLineSelection(view.state);
  if (!picked) {
    showToast(tr('Sélectionnez une valeur sur une seule ligne'), 'warning');
    return;
  }
  const fleetPath = normalizePath(entry.path);
  const relative = relativeToReference(fleetPath, entry.modelSubfolder, programPath);
  if (relative === null) {
    showToast(tr('Ouvrez le programme de la machine de référence'), 'warning');
    return;
  }
  const result = {
    search_text: picked.text,
    line: picked.line,
    col_start: picked.colStart,
    col_end: picked.colEnd,
    relative_file: relative,
    model_path: programPath,
    model_line: picked.lineText,
    before: picked.lineText.slice(0, picked.colStart),
    after: picked.lineText.slice(picked.colEnd),
  };
  check.busy = true;
  renderSearchPanel(null);
  try {
    // The machines are the fleet's as the scan found them.
    const machines = entry.subfolderScan?.variants ?? [];
    // Only the checked line of each program crosses from the core, not the
    // whole text: a fleet of long programs is checked in a moment.
    const lines = await Promise.all(machines.map((v) => commands.readFileLine(joinPath(v.path, relative), result.line).catch(() => undefined)));
    result.matches = machines.map((v, k) => ({
      variant_name: v.name, variant_path: v.path, file_path: joinPath(v.path, relative), ...checkHit(lines[k], result),
    })).sort((a, b) => collator.compare(a.variant_name, b.variant_name));
  } finally {
    check.busy = false;
  }
  const count = (status) => result.matches.filter((m) => m.status === status).length;
  result.identical_count = count('Identical');
  result.different_count = count('Different');
  result.not_found_count = count('NotFound');
  renderSearchPanel(result);
  log(`Vérifier « ${result.search_text} » (ligne ${result.line + 1}) : ${result.identical_count} identique(s), `
    + `${result.different_count} autre(s) valeur(s), ${count('OtherLine')} ligne(s) différente(s), ${result.not_found_count} absent(s)`, 'info');
}

const STATUS_CLASS = { Identical: 'same', Different: 'diff' };

function hitRow(hit) {
  let state;
  if (hit.status === 'Identical') state = tr('identique');
  else if (hit.status === 'Different') state = [`${tr('autre valeur :')} `, fileText('b', {}, hit.found_text)];
  else if (hit.status === 'OtherLine') state = tr('ligne différente du modèle');
  else state = hit.context_line === '(programme plus court)' ? tr('programme plus court') : tr('programme absent');
  return h('div', {
    class: ['fs-hit', `fs-${STATUS_CLASS[hit.status] ?? 'missing'}`], title: hit.context_line,
    onclick: () => check.hooks?.openMachineProgram(hit.file_path),
  }, fileText('b', {}, hit.variant_name), ' ', h('span', {}, state));
}

// Draws the panel of a check, or its hint when `result` is null.
export function renderSearchPanel(result) {
  const panel = section();
  if (!panel) return;
  if (check.busy) {
    replaceChildren(panel, h('div', { class: 'fs-hint' }, h('span', { class: 'fs-spinner' }), tr('Lecture des machines…')));
    return;
  }
  if (!result) {
    replaceChildren(panel, h('div', { class: 'fs-hint' },
      `${tr('Sélectionnez une valeur dans le programme modèle, puis')} `, h('b', {}, tr('Vérifier')), ` ${tr('(Ctrl+Shift+F).')}`));
    return;
  }
  const other = result.matches.filter((m) => m.status === 'OtherLine').length;
  const parts = [];
  if (result.identical_count) parts.push(result.identical_count > 1 ? tr`${result.identical_count} identiques` : tr`${result.identical_count} identique`);
  if (result.different_count) parts.push(result.different_count > 1 ? tr`${result.different_count} autres valeurs` : tr`${result.different_count} autre valeur`);
  if (other) parts.push(other > 1 ? tr`${other} lignes différentes` : tr`${other} ligne différente`);
  if (result.not_found_count) parts.push(tr`${result.not_found_count} sans le programme`);
  const change = () => {
    const typed = value.value;
    if (typed === '') showToast(tr('Tapez la nouvelle valeur'), 'warning');
    else if (typed === result.search_text) showToast(tr('C\'est déjà la valeur du modèle'), 'info');
    else changeValue(result, result.matches.filter((m) => m.status === 'Identical' || m.status === 'Different'), typed, true);
  };
  const value = valueField({ class: 'fs-value', placeholder: result.search_text }, change);
  const n = result.identical_count + result.different_count + 1;
  const different = result.matches.filter((m) => m.status === 'Different');
  const who = different.length > 1 ? tr`les ${countWithNoun(different.length, 'machine')}` : tr('la machine');
  replaceChildren(panel,
    fileText('div', { class: 'fs-search family-search-value' }, `« ${result.search_text} »`),
    h('div', { class: 'fs-place' }, `${tr`ligne ${result.line + 1}`} · `, fileText('span', {}, result.relative_file)),
    h('div', { class: 'fs-summary' }, parts.join(' · ')),
    result.matches.map(hitRow),
    different.length > 0
      ? h('button', {
        type: 'button', class: 'pc-btn pc-prim fs-align',
        onclick: () => changeValue(result, different, result.search_text, false),
      }, tr`Mettre ${who} à ${result.search_text} (comme le modèle)`)
      : null,
    h('div', { class: 'fs-label' }, tr('Changer la valeur sur tout le parc (modèle compris) :')),
    value,
    h('button', { type: 'button', class: 'pc-btn fs-change', onclick: change }, tr`Changer sur ${countWithNoun(n, 'fichier')}`),
    other + result.not_found_count > 0
      ? h('div', { class: 'fs-note' }, tr('Les machines dont la ligne diffère ailleurs, ou qui n\'ont pas le programme, ne sont jamais modifiées.'))
      : null);
}

let changing = false;

// Sets the checked value to `value` on the machines of `hits`, and on the
// reference when `withModel`: each target re-read, confirmed, written in one
// undoable action.
async function changeValue(result, hits, value, withModel) {
  if (changing) return;
  changing = true;
  try {
    const targets = [
      ...(withModel ? [{ name: 'modèle', path: result.model_path }] : []),
      ...hits.map((hit) => ({ name: hit.variant_name, path: hit.file_path })),
    ];
    const texts = await Promise.all(targets.map((t) => commands.readFile(t.path).then((text) => ({ text }), (error) => ({ text: null, error: String(error) }))));
    const plan = planChange(targets.map((t, k) => ({ ...t, ...texts[k] })), result, value);
    if (plan.writes.length === 0) {
      showToast(plan.left.length ? tr`Rien d'écrit : ${plan.left.join(', ')}` : tr('Rien à changer'), 'info', 8000);
      return;
    }
    if (!window.__tornivexSkipConfirm) {
      const text = [`Ligne ${result.line + 1} :`, ...plan.changes,
        ...(plan.left.length ? ['', `Laissés : ${plan.left.join(', ')}`] : []), '', '« Annuler » remettra tout comme avant.'].join('\n');
      if (!(await commands.confirmDialog(text, withModel ? 'Changer la valeur sur tout le parc' : 'Aligner sur le modèle'))) return;
    }
    const n = plan.writes.length;
    const label = withModel ? tr`${result.search_text} → ${value} sur le parc` : tr`Mettre ${countWithNoun(n, 'machine')} à ${value}`;
    const stale = await staleTarget(plan.writes);
    let report;
    let level;
    if (stale) {
      report = tr`${label} : ${stale} modifié depuis la lecture — relisez les dossiers`;
      level = 'error';
    } else {
      const written = await ecrireAnnulable(label, plan.writes.map(({ path, content }) => ({ path, content })));
      for (const w of plan.writes.slice(0, written.ok)) check.hooks?.onWrite(w.path);
      report = tr`${label} : ${countWithNoun(written.ok, 'fichier')} réécrit${written.ok > 1 ? 's' : ''}`;
      if (plan.left.length) report += ` ${tr`— laissés : ${plan.left.join(', ')}`}`;
      if (written.erreur) report += ` ${tr`— interrompu : ${written.erreur}`}`;
      level = written.erreur ? 'error' : 'success';
    }
    log(report, level);
    showToast(`${report} ${tr('(Annuler dans « À traiter »)')}`, level, 8000);
    renderSearchPanel(null);
    await check.hooks?.rescan();
  } finally {
    changing = false;
  }
}
