// The step view of one machine: the compared program of the fleet on that
// machine beside the reference's, line against line; single model lines are
// carried over (insert, delete, replace) and kept pending until saved, and a
// save may play the same edits on the machines that hold the same lines.
import { h, fileText, replaceChildren } from '../dom.js';
import { tr, countWithNoun } from '../i18n.js';
import { ask } from '../dialogs.js';
import * as commands from '../commands.js';
import { callService, hasService } from '../services.js';
import { log } from '../log/log.js';
import { ecrireAnnulable } from '../undo/index.js';
import { splitLines } from '../diff/lines.js';
import { align, applyEntry, pairing, replayEdits, runDifferences } from './line-pairs.js';
import { confirmWrite, fleetView, resumeParc, staleTarget } from './overview.js';
import { rowWindow } from './row-window.js';

const ROW_HEIGHT = 20;

const step = {
  fleet: null,        // the fleet view's drawing the machines come from
  index: -1,          // the current machine
  pair: pairing([], [], true, true), // the reference's lines against the machine's, with the edits
  read: null,         // the machine's text as read (null when unread)
  edits: [],
  pending: false,
  propagation: true,
  loads: 0,           // number of the latest load; an older one stops
  rows: null,
  panel: null,
  hooks: null,        // { onWrite(path), back() } from the workspace
};

const machineOf = () => step.fleet.machines[step.index];

// Whether the step view is what the compare container shows.
export const stepViewShown = () => Boolean(step.fleet) && step.fleet.container.querySelector('.sv-view') !== null;

// Reads the reference's program and the machine's; answers false when a newer
// load started meanwhile.
async function load() {
  const number = ++step.loads;
  const c = step.fleet;
  const [model, text] = await Promise.all([
    commands.readFile(c.modelPath).catch(() => null),
    commands.readFile(machineOf().filePath).catch(() => null),
  ]);
  if (number !== step.loads) return false;
  const both = model !== null && text !== null;
  step.pair = pairing(both ? splitLines(model) : [], both ? splitLines(text) : [], true, true);
  step.read = text;
  step.edits = [];
  step.pending = false;
  step.propagation = true;
  return true;
}

// Opens the step view on machine `index` of the drawn fleet, with model line
// `lineNum` brought to the middle of the view when given.
export async function ouvrirMachine(index, lineNum = null, hooks = step.hooks, keep = null) {
  const c = fleetView();
  if (!c || !c.machines[index]) return;
  step.fleet = c;
  step.index = index;
  step.hooks = hooks;
  if (!(await load())) return;
  log(`Comparaison : ${machineOf().name} (${index + 1}/${c.machines.length})`, 'info');
  draw(lineNum, keep);
}

// Opens the first machine with differences, else the first machine.
export function ouvrirPremiereMachine(hooks) {
  const c = fleetView();
  const summary = resumeParc();
  if (!c || !summary || c.machines.length === 0) return undefined;
  const first = c.machines.findIndex((m) => (summary.machines[m.name]?.ecarts ?? 0) > 0);
  return ouvrirMachine(Math.max(0, first), null, hooks);
}

// ----- Drawing -----

const ARROW_TITLES = { removed: 'Insérer', added: 'Supprimer', 'equal-diff': 'Remplacer' };

function rowOf(i) {
  const entry = step.pair.entries[i];
  const model = entry.lineA === null ? '' : step.pair.modelLines[entry.lineA - 1];
  const line = entry.lineB === null ? '' : step.pair.fileLines[entry.lineB - 1];
  const arrow = entry.kind
    ? h('button', { type: 'button', class: 'sv-arrow', title: tr(ARROW_TITLES[entry.kind]), onclick: () => arrowClick(i) }, '→')
    : h('span', { class: 'sv-arrow' });
  return h('div', {
    class: ['sv-row', entry.kind && 'sv-diff', entry.kind && `sv-${entry.kind}`],
    dataset: entry.lineA === null ? {} : { modelLine: entry.lineA },
    ondblclick: model.trim() ? () => explain(entry.lineA, model) : null,
  },
  h('span', { class: 'sv-n' }, entry.lineA === null ? '' : String(entry.lineA)),
  fileText('span', { class: 'sv-text' }, model || '\u00a0'),
  arrow,
  h('span', { class: 'sv-n' }, entry.lineB === null ? '' : String(entry.lineB)),
  fileText('span', { class: 'sv-text' }, line || '\u00a0'));
}

// The model line of the first row in view (1 when there is none).
function firstVisibleModelLine() {
  if (!step.rows) return 1;
  for (let i = step.rows.firstVisible(); i >= 0 && i < step.pair.entries.length; i++) {
    if (step.pair.entries[i].lineA !== null) return step.pair.entries[i].lineA;
  }
  return 1;
}

function draw(lineNum = null, keep = null) {
  const c = step.fleet;
  const machine = machineOf();
  const count = runDifferences(step.pair.entries);
  const n = c.machines.length;
  const select = h('select', { class: 'sv-select', onchange: (event) => move(Number(event.target.value)) },
    c.machines.map((m, k) => fileText('option', { value: String(k), selected: k === step.index }, m.name)));
  const bar = h('div', { class: 'sv-bar' },
    h('button', { type: 'button', class: 'pc-btn', title: tr('Retour à la vue d\'ensemble'), onclick: () => back() }, tr('← Vue d\'ensemble')),
    h('button', { type: 'button', class: 'pc-btn', disabled: step.index === 0, onclick: () => move(step.index - 1) }, '◀'),
    select,
    h('button', { type: 'button', class: 'pc-btn', disabled: step.index === n - 1, onclick: () => move(step.index + 1) }, '▶'),
    h('span', { class: 'sv-pos' }, `${step.index + 1}/${n}`),
    h('span', { class: 'sv-count' }, countWithNoun(count, 'différence')),
    h('button', { type: 'button', class: 'pc-btn sv-ai', title: tr('Analyse IA sémantique'), onclick: () => analyse() }, tr('🧠 Analyse IA')),
    h('button', {
      type: 'button', class: 'pc-btn sv-ai', title: tr('L\'IA propose une correction pour cette machine ; rien n\'est écrit avant « Enregistrer »'),
      onclick: () => correction(count),
    }, tr('🧠 Correction IA')));
  step.panel = h('div', { class: 'sv-panel', hidden: true });
  const pendingBar = step.pending
    ? h('div', { class: 'sv-pending' },
      h('span', {}, tr`Modifications en attente sur ${machine.name} — rien n'est encore écrit`),
      h('button', { type: 'button', class: 'pc-btn', onclick: () => abandon() }, tr('Abandonner')),
      h('button', { type: 'button', class: 'pc-btn pc-prim sv-save', onclick: () => save() }, tr`Enregistrer ${machine.name}`))
    : null;
  const head = h('div', { class: 'sv-row sv-head' },
    h('span', { class: 'sv-n' }), fileText('span', { class: 'sv-text' }, `📐 ${c.program} ${tr('(modèle)')}`),
    h('span', { class: 'sv-arrow' }), h('span', { class: 'sv-n' }), fileText('span', { class: 'sv-text' }, `${machine.name}/${c.program}`));
  const scroller = h('div', { class: 'sv-scroll' });
  replaceChildren(c.container, h('div', { class: 'sv-view' }, bar, step.panel, pendingBar, head, scroller));
  step.rows = rowWindow(scroller, step.pair.entries.length, ROW_HEIGHT, rowOf);
  const target = lineNum ?? keep;
  if (target !== null) {
    const i = step.pair.entries.findIndex((e) => e.lineA === target);
    if (i >= 0) step.rows.scrollTo(i, lineNum !== null);
  }
}

function arrowClick(i) {
  const keep = firstVisibleModelLine();
  const edit = applyEntry(step.pair, i);
  if (!edit) return;
  align(step.pair);
  step.edits.push(edit);
  step.pending = true;
  draw(null, keep);
}

async function abandon() {
  if (!(await load())) return;
  draw();
}

// ----- Leaving the machine -----

// Before another machine or the overview: pending edits are saved or dropped
// as the user answers. Answers whether the move may go on (a save that
// failed keeps the edits and the machine).
async function leave() {
  if (!step.pending) return true;
  const name = machineOf().name;
  const save = !window.__tornivexSkipConfirm && await ask(
    `${name} a des modifications non enregistrées.\n\nLes enregistrer avant de changer de machine ?\n(Non = les abandonner)`,
    { title: 'Modifications non sauvegardées', kind: 'warning' });
  if (save && (await write([])) === 'échec') return false;
  step.pending = false;
  return true;
}

// The machine whose program holds pending edits in the step view, or null.
export const pendingMachine = () => (stepViewShown() && step.pending ? machineOf().name : null);

// Writes the pending edits of the machine shown (that machine only); answers whether they were written.
export async function savePendingMachine() {
  return (await write([])) === 'écrit';
}

async function move(index) {
  if (index < 0 || index >= step.fleet.machines.length || index === step.index) return;
  const keep = firstVisibleModelLine();
  if (!(await leave())) {
    draw();
    return;
  }
  await ouvrirMachine(index, null, step.hooks, keep);
}

async function back() {
  if (!(await leave())) return;
  step.fleet = null;
  await step.hooks?.back();
}

// Asks the step view to be left (the workspace changes what it shows):
// answers whether it may be.
export async function leaveStepView() {
  if (!stepViewShown()) return true;
  if (!(await leave())) return false;
  step.fleet = null;
  return true;
}

// ----- Saving -----

async function save() {
  const c = step.fleet;
  const current = step.index;
  const offers = [];
  if (step.propagation && step.edits.length > 0) {
    const others = c.machines.map((m, k) => ({ m, k })).filter(({ k }) => k !== current);
    const texts = await Promise.all(others.map(({ m }) => commands.readFile(m.filePath).catch(() => null)));
    others.forEach(({ m }, j) => {
      if (texts[j] === null) return;
      const replayed = replayEdits(splitLines(texts[j]), step.edits);
      if (replayed !== null) offers.push({ machine: m, read: texts[j], content: replayed });
    });
  }
  if (offers.length === 0) {
    await write([]);
    return;
  }
  const name = machineOf().name;
  const boxes = offers.map((offer) => ({ offer, box: h('input', { type: 'checkbox' }) }));
  step.panel.hidden = false;
  replaceChildren(step.panel,
    h('div', { class: 'pc-title' }, tr('Appliquer aussi aux autres machines ?')),
    h('div', {}, tr`Seules les machines qui ont exactement la même ligne que ${name} sont proposées :`),
    boxes.map(({ offer, box }) => h('label', { class: 'sv-offer' }, box, ' ', fileText('span', {}, offer.machine.name))),
    h('div', { class: 'pc-actions' },
      h('button', { type: 'button', class: 'pc-btn', onclick: () => write([]) }, tr`Enregistrer ${name} seulement`),
      h('button', {
        type: 'button', class: 'pc-btn pc-prim',
        onclick: () => write(boxes.filter(({ box }) => box.checked).map(({ offer }) => offer)),
      }, tr`Enregistrer ${name} + machines cochées`)));
}

// Writes the machine and the `others` chosen ({ machine, read, content }) in
// one undoable action; answers "écrit", "annulé" or "échec". On a refusal or
// a failure before the machine is written its edits stay pending.
async function write(others) {
  const c = step.fleet;
  const machine = machineOf();
  const writes = [
    { path: machine.filePath, content: step.pair.fileLines.join('\n'), read: step.read, name: machine.name },
    ...others.map((o) => ({ path: o.machine.filePath, content: o.content, read: o.read, name: o.machine.name })),
  ];
  const names = writes.map((w) => w.name).join(', ');
  if (!(await confirmWrite(`Enregistrer les modifications de ${names}.`, writes.map((w) => w.path)))) return 'annulé';
  const stale = step.read === null ? machine.filePath : await staleTarget(writes);
  if (stale) {
    log(tr`${stale} : modifié depuis la lecture — relisez les dossiers`, 'error');
    draw(null, firstVisibleModelLine());
    return 'échec';
  }
  const result = await ecrireAnnulable(`Modifier ${names}`, writes.map(({ path, content }) => ({ path, content })));
  for (const w of writes.slice(0, result.ok)) step.hooks?.onWrite(w.path);
  if (result.erreur) {
    log(`Enregistrement interrompu après ${countWithNoun(result.ok, 'fichier')} : ${result.erreur}. Les fichiers déjà écrits peuvent être annulés.`, 'error');
  } else {
    log(`Enregistré : ${names} (${countWithNoun(writes.length, 'fichier')}, annulable)`, 'success');
  }
  if (step.fleet !== c) return result.ok > 0 ? 'écrit' : 'échec';
  if (result.ok === 0) {
    draw(null, firstVisibleModelLine());
    return 'échec';
  }
  const keep = firstVisibleModelLine();
  if (await load()) draw(null, keep);
  return 'écrit';
}

// ----- Local AI -----

function showPanel(...content) {
  step.panel.hidden = false;
  replaceChildren(step.panel, ...content);
}

// The AI helps answer in the panel; without the local server it says so.
function aiMissing() {
  if (hasService('isOllamaAvailable') && callService('isOllamaAvailable') === true) return false;
  showPanel(tr('Ollama non disponible'));
  return true;
}

async function analyse() {
  if (aiMissing()) return;
  showPanel(tr('🧠 Analyse en cours...'));
  log('IA : analyse sémantique en cours...', 'info');
  const panel = step.panel;
  try {
    const result = await callService('smartCompare', step.pair.modelLines.join('\n'), step.pair.fileLines.join('\n'));
    if (panel !== step.panel) return;
    if (!result) {
      showPanel(tr('Aucun résultat'));
      return;
    }
    const p = Math.round(result.similarity * 100);
    const matches = result.semanticMatches.slice(0, 5);
    showPanel(
      h('div', {}, `${tr`Similarité : ${p}%`} `, result.compatible ? tr('✅ Compatible') : tr('⚠️ Divergent')),
      fileText('div', {}, result.summary),
      matches.length ? h('div', {}, tr('Correspondances sémantiques :')) : null,
      matches.map((m) => fileText('div', { class: 'mono' }, `L${m.modelLine}↔L${m.fileLine} : ${m.reason}`)),
      result.movedBlocks.length ? h('div', {}, tr`Blocs déplacés : ${result.movedBlocks.length}`) : null);
    log(`IA : similarité ${p}% — ${result.summary}`, 'success');
  } catch (error) {
    showPanel(fileText('div', {}, `${tr('Erreur IA')} : ${error}`));
    log(`IA : erreur analyse — ${error}`, 'error');
  }
}

async function correction(count) {
  if (aiMissing()) return;
  if (count === 0) {
    showPanel(tr('✅ Fichiers déjà conformes — aucune correction nécessaire.'));
    log('IA : fichiers déjà conformes', 'success');
    return;
  }
  showPanel(tr('🧠 Correction en cours...'));
  log('IA : correction automatique en cours...', 'info');
  const panel = step.panel;
  const machine = machineOf();
  const lineNumbers = step.pair.entries.filter((e) => e.kind && e.lineB !== null).map((e) => e.lineB);
  try {
    const result = await callService('suggestFix', step.pair.modelLines.join('\n'), step.pair.fileLines.join('\n'), lineNumbers);
    if (panel !== step.panel) return;
    if (!result) {
      showPanel(tr('Aucune correction proposée'));
      return;
    }
    const lines = splitLines(result);
    const ligne = countWithNoun(lines.length, 'ligne');
    showPanel(
      h('div', {}, tr`🧠 Correction proposée (${ligne}) :`),
      fileText('pre', { class: 'sv-fix mono' }, result.slice(0, 500)),
      result.length > 500 ? h('div', {}, '...') : null,
      h('button', {
        type: 'button', class: 'pc-btn pc-prim',
        onclick: () => {
          step.pair = pairing(step.pair.modelLines, lines, true, true);
          step.pending = true;
          step.propagation = false;
          log(`IA : correction placée dans ${machine.name}, à relire puis enregistrer`, 'info');
          draw(null, firstVisibleModelLine());
        },
      }, tr('Appliquer cette correction')));
    log(`IA : correction proposée pour ${machine.name} (${ligne})`, 'success');
  } catch (error) {
    showPanel(fileText('div', {}, `${tr('Erreur IA')} : ${error}`));
    log(`IA : erreur correction — ${error}`, 'error');
  }
}

async function explain(n, line) {
  if (aiMissing()) return;
  showPanel(tr`🧠 Explication L${n}...`);
  const panel = step.panel;
  try {
    const text = await callService('explainCode', line);
    if (panel !== step.panel) return;
    showPanel(fileText('div', { class: 'mono' }, `L${n} : ${line}`), fileText('div', {}, text));
    log(`IA : explication L${n}`, 'info');
  } catch {
    showPanel(tr('Erreur explication'));
  }
}
