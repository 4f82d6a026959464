// A new value for one variable across a part family, previewed then written
// in one undoable action, and the alignment of the parts on the model. What
// is written is exactly the plan shown: typing empties the plan, and every
// part is read again just before writing and refused when it changed since.
import { h, fileText, replaceChildren } from '../dom.js';
import { tr, trIn, translateMessage, countWithNoun, nounForCount } from '../i18n.js';
import * as commands from '../commands.js';
import { showToast } from '../notices/toast.js';
import { log } from '../log/log.js';
import { annulerDerniereAction, derniereAction, ecrireAnnulable, sameText } from '../undo/index.js';
import { planAligner, planChangerValeur, shiftVariables } from './family-plans.js';
import { valueField } from '../value-field.js';

const PREVIEW_DELAY = 250;

const change = {
  typed: '',
  plan: null,        // { apres, entries, famille, variable } of the preview shown
  previews: 0,       // number of the latest preview; an older answer is dropped
  timer: null,
  last: null,        // lastFamilyAction: { famille, libelle, variables, modelPath, modelText }
  entry: null,
  variable: null,
  hooks: null,       // { scanFamily(entry), saveFamilies(), showInEditor(path, text), trackWrittenFile(path) }
};

const byId = (id) => document.getElementById(id);
const readFile = (path) => commands.readFile(path);
const skip = () => Boolean(window.__tornivexSkipConfirm);

// Draws the section of `entry` with its selected `variable` (or null).
export function renderValueChange(entry, variable, hooks) {
  Object.assign(change, { entry, variable, hooks });
  const header = byId('family-retrofit-header');
  const section = byId('family-retrofit-section');
  if (!header || !section) return;
  header.textContent = variable ? tr`Changer ${variable.name} sur toute la famille` : tr('Changer une valeur — choisissez une variable');
  const strip = undoStrip(entry);
  const shown = Boolean(variable) || Boolean(strip);
  section.hidden = !shown;
  header.hidden = !shown;
  if (!variable) {
    replaceChildren(section, strip);
    return;
  }
  // Enter applies the plan shown for the typed value, or does nothing while none is.
  const input = valueField({
    id: 'family-retro-value', value: change.typed, placeholder: tr`ex. ${variable.default_value}`,
    oninput: (event) => {
      change.typed = event.target.value;
      schedulePreview();
    },
  }, () => applyValueChange());
  replaceChildren(section, strip,
    h('div', { class: 'retro-model' }, `${tr('Valeur du modèle :')} `, fileText('b', {}, variable.default_value)),
    h('label', { class: 'retro-label', for: 'family-retro-value' }, tr('Nouvelle valeur')),
    input,
    h('div', { id: 'family-retro-apercu' }),
    h('button', { type: 'button', id: 'family-retro-apply', class: 'pc-btn pc-prim', disabled: true, onclick: () => applyValueChange() },
      tr('Appliquer')),
    h('div', { class: 'retro-help' }, tr('La liste des fichiers est montrée avant d\'écrire, et « Annuler » remet tout comme avant.')));
  previewValueChange();
}

function undoStrip(entry) {
  const last = derniereAction();
  const memo = change.last;
  if (!last || !memo || memo.famille !== entry?.id || memo.libelle !== last.libelle) return null;
  return h('div', { class: 'pc-undo retro-strip' },
    `↶ ${tr('Dernière action :')} `, fileText('b', {}, translateMessage(memo.libelle)), ` (${countWithNoun(last.n, 'fichier')})`,
    h('button', { type: 'button', id: 'retro-undo', class: 'pc-btn', onclick: () => undoValueChange() }, trIn('undo', 'Annuler')));
}

// Typing empties the plan shown at once; the preview runs once typing pauses.
function schedulePreview() {
  change.previews += 1;
  change.plan = null;
  const button = byId('family-retro-apply');
  if (button) button.disabled = true;
  clearTimeout(change.timer);
  change.timer = setTimeout(() => previewValueChange(), PREVIEW_DELAY);
}

async function previewValueChange() {
  const number = ++change.previews;
  const { entry, variable } = change;
  const area = byId('family-retro-apercu');
  const button = byId('family-retro-apply');
  if (!area || !button || !variable) return;
  const w = change.typed.trim();
  change.plan = null;
  button.disabled = true;
  button.textContent = tr('Appliquer');
  if (w === '' || w === variable.default_value) {
    replaceChildren(area, h('div', { class: 'retro-hint' }, tr('Tapez la nouvelle valeur : les pièces concernées s\'affichent ici.')));
    return;
  }
  const entries = await planChangerValeur(entry, variable, w, readFile);
  if (number !== change.previews || change.entry !== entry || change.variable !== variable) return;
  change.plan = { apres: w, entries, famille: entry.id, variable: variable.name };
  const changed = entries.filter((p) => p.nouveau !== undefined).length;
  replaceChildren(area,
    h('div', {}, tr('Pièces concernées (celles qui ont encore la valeur du modèle) :')),
    h('ul', { class: 'retro-list' }, entries.map((p) => (p.nouveau !== undefined
      ? h('li', {}, fileText('span', {}, p.fi.relative_path), ' ', fileText('code', {}, `${p.avant} → ${p.apres}`))
      : h('li', { class: 'retro-laissee' }, fileText('span', {}, p.fi.relative_path), ` — ${tr(p.raison)}`)))));
  button.disabled = changed === 0;
  button.textContent = changed ? tr`Appliquer à ${countWithNoun(changed, 'pièce')}` : tr('Aucune pièce à modifier');
}

// The parts of `writes` whose text on disk is no longer the one planned from.
async function changedSince(writes) {
  const now = await Promise.all(writes.map((w) => readFile(w.path).catch(() => null)));
  return writes.filter((w, k) => now[k] === null || now[k] !== w.lu).map((w) => w.relative);
}

// Writes the plans of `writes` ({ path, content, lu, relative }) in one
// undoable action, unless a part changed since the plan; answers { ok, erreur }
// or null when refused.
async function writePlanned(label, writes) {
  const stale = await changedSince(writes);
  if (stale.length > 0) {
    const text = `${stale.join(', ')} : modifié depuis l'aperçu — rien n'a été écrit`;
    showToast(text, 'error');
    log(text, 'error');
    return null;
  }
  const result = await ecrireAnnulable(label, writes.map(({ path, content }) => ({ path, content })));
  for (const w of writes.slice(0, result.ok)) change.hooks.trackWrittenFile(w.path);
  return result;
}

function reportWrite(message, failures) {
  if (failures.length === 0) {
    showToast(message, 'success');
    log(message, 'success');
  } else {
    log(`${message} — ${failures.length} en échec : ${failures.join(' ; ')}`, 'error');
  }
}

async function reloadModel(entry) {
  if (!entry.modelFilePath) return;
  try {
    entry.modelSource = await readFile(entry.modelFilePath);
  } catch { /* the previous text stays */ }
}

async function applyValueChange() {
  const { entry, variable, plan, hooks } = change;
  const w = change.typed.trim();
  // Only the plan shown for this very value, family and variable is written.
  if (!plan || !variable || w === '' || plan.apres !== w || plan.famille !== entry.id || plan.variable !== variable.name) return;
  const writes = plan.entries.filter((p) => p.nouveau !== undefined)
    .map((p) => ({ path: p.fi.path, content: p.nouveau, lu: p.lu, relative: p.fi.relative_path }));
  if (writes.length === 0) return;
  const label = `${variable.name} : ${variable.default_value} → ${w}`;
  if (!skip()) {
    const text = [label, '', 'Fichiers modifiés :', ...writes.map((x) => `• ${x.relative}`), '', '« Annuler » remettra tout comme avant.'].join('\n');
    if (!(await commands.confirmDialog(text, 'Changer une valeur sur toute la famille'))) return;
  }
  change.plan = null;
  const before = entry.variables.map((v) => ({ ...v }));
  const modelIndex = writes.findIndex((x) => x.path === entry.modelFilePath);
  const modelText = modelIndex >= 0 ? writes[modelIndex].lu : null;
  const result = await writePlanned(label, writes);
  if (!result) {
    previewValueChange();
    return;
  }
  // The variables follow the model only when its file was written.
  if (modelIndex >= 0 && modelIndex < result.ok) {
    entry.variables = shiftVariables(entry.variables, variable, w);
    await reloadModel(entry);
    hooks.saveFamilies();
  }
  if (result.ok > 0) change.last = { famille: entry.id, libelle: label, variables: before, modelPath: modelIndex >= 0 ? entry.modelFilePath : null, modelText };
  change.typed = '';
  reportWrite(`${countWithNoun(result.ok, 'pièce')} ${nounForCount(result.ok, 'modifiée')} : ${label}`, result.erreur ? [result.erreur] : []);
  await hooks.scanFamily(entry);
  if (entry.modelFilePath && entry.modelSource !== null) await hooks.showInEditor(entry.modelFilePath, entry.modelSource);
}

async function undoValueChange() {
  const { entry, hooks } = change;
  const memo = change.last;
  const last = derniereAction();
  // Only the family's own last action, while it is the last undoable one.
  if (!entry || !memo || !last || memo.famille !== entry.id || memo.libelle !== last.libelle) return;
  if (!skip()) {
    const files = last.n > 1 ? `Les ${last.n} fichiers réécrits reprennent leur version d'avant.` : 'Le fichier réécrit reprend sa version d\'avant.';
    if (!(await commands.confirmDialog(`Annuler « ${memo.libelle} » ?\n${files}`, 'Annuler la dernière action'))) return;
  }
  await annulerDerniereAction();
  change.last = null;
  // The variables go back only with the model's text they point into.
  if (memo.modelPath) {
    const now = await readFile(memo.modelPath).catch(() => null);
    if (now !== null && sameText(now, memo.modelText)) entry.variables = memo.variables;
  }
  await reloadModel(entry);
  hooks.saveFamilies();
  await hooks.scanFamily(entry);
  if (entry.modelFilePath && entry.modelSource !== null) await hooks.showInEditor(entry.modelFilePath, entry.modelSource);
}

// Aligns the lines outside the variables of every part on the model.
export async function alignFamily(entry, hooks) {
  change.hooks = hooks;
  const { plans, changements } = await planAligner(entry, readFile);
  const writes = plans.filter((p) => p.nouveau !== undefined)
    .map((p) => ({ path: p.fi.path, content: p.nouveau, lu: p.lu, relative: p.fi.relative_path }));
  const left = plans.filter((p) => p.raison);
  if (writes.length === 0) {
    showToast(left.length ? `Aucune pièce à aligner sans risque : ${left.map((p) => `${p.fi.relative_path} (${p.raison})`).join(' ; ')}`
      : 'Aucune ligne hors variables à aligner', 'info', 9000);
    return;
  }
  if (!skip()) {
    const details = writes.map((x) => [`• ${x.relative}`, ...changements.get(x.path).map((c) => `    ${c}`)].join('\n')).join('\n');
    const leftText = left.length ? `\n\nLaissées telles quelles :\n${left.map((p) => `• ${p.fi.relative_path} — ${p.raison}`).join('\n')}` : '';
    if (!(await commands.confirmDialog(`Aligner les lignes hors variables sur le modèle (chaque pièce garde ses valeurs) ?\n\n${details}${leftText}`,
      'Aligner sur le modèle'))) return;
  }
  const label = `Aligner ${countWithNoun(writes.length, 'pièce')} sur le modèle`;
  const before = entry.variables.map((v) => ({ ...v }));
  const result = await writePlanned(label, writes);
  if (!result) return;
  if (result.ok > 0) change.last = { famille: entry.id, libelle: label, variables: before, modelPath: null, modelText: null };
  reportWrite(`${countWithNoun(result.ok, 'pièce')} ${nounForCount(result.ok, 'alignée')} sur le modèle (Annuler dans le panneau de droite)`,
    result.erreur ? [result.erreur] : []);
  await hooks.scanFamily(entry);
  if (change.entry === entry) renderValueChange(entry, change.variable, hooks);
}
