// The status bar's file fields: unsaved mark, machine and family guessed from
// the path, encoding and line ends of the file.
import { appState } from '../store.js';
import { h } from '../dom.js';
import { tr } from '../i18n.js';
import { fileFormat } from '../commands.js';
import { readSetting } from '../storage.js';
import { guessFamily, parseFamilies } from './family-guess.js';

const WIDE_WINDOW = '(min-width: 1440px)';
const formats = new Map();

// Line ends by the system that writes them (names, the same in every language), else described.
const EOL_SYSTEMS = { CRLF: 'Windows', LF: 'Unix' };
const EOL_TEXTS = { CR: 'ancien Mac', mixte: 'mélangées', aucune: 'une seule ligne' };

const eolName = (eol) => EOL_SYSTEMS[eol] ?? (Object.hasOwn(EOL_TEXTS, eol) ? tr(EOL_TEXTS[eol]) : eol);

// Writes a field: empty content hides it; a given tooltip replaces the field's.
function setField(id, content, tooltip = '') {
  const field = document.getElementById(id);
  if (!field) return;
  field.replaceChildren(...[content].flat(2).filter((part) => part !== null && part !== undefined && part !== false && part !== ''));
  field.classList.toggle('vide', field.childNodes.length === 0);
  field.title = tooltip;
}

const wide = () => globalThis.matchMedia?.(WIDE_WINDOW).matches ?? true;

// The unsaved mark of `tab`.
export function majEnregistrement(tab) {
  if (tab?.modified) setField('status-program', tr`● Non enregistré`, tr`Modifications non enregistrées (Ctrl+S)`);
  else setField('status-program', '');
}

// Drops the format remembered for `path` (its file may have been rewritten).
export function oublierFormat(path) {
  formats.delete(path);
}

function showNoMachine() {
  setField('status-machine', [tr`Machine :`, ' ', h('b', {}, tr`aucune`), wide() && [' ', tr`(générique supposée)`]],
    tr`Ce programme n'est pas dans un dossier machine d'une famille : réglages génériques de son langage.`);
}

function showFamily(tab) {
  const guess = guessFamily(tab.filePath, parseFamilies(readSetting('tornivex_families')));
  if (guess?.machine) {
    setField('status-machine', [tr`Machine :`, ' ', h('b', { 'data-i18n-non': true }, guess.machine),
      ' ', wide() ? tr`(supposée, d'après le dossier)` : tr`(supposée)`],
    tr`Aucune machine déclarée : déduite du dossier « ${guess.machine} » de la famille.`);
  } else {
    showNoMachine();
  }
  if (guess) {
    setField('status-family', [tr`Famille :`, ' ', h('b', { 'data-i18n-non': true }, String(guess.family.name ?? '')),
      guess.isModel && wide() && [' ', tr`· modèle`]], tr`Ce programme appartient à une famille`);
  } else {
    setField('status-family', '');
  }
}

// Refreshes the file fields for `tab` (null: empties them).
export async function majBarreEtat(tab) {
  majEnregistrement(tab);
  if (!tab) {
    for (const id of ['status-machine', 'status-encoding', 'status-eol', 'status-family']) setField(id, '');
    return;
  }
  if (!tab.filePath) {
    showNoMachine();
    setField('status-family', '');
    setField('status-encoding', 'UTF-8', tr`Nouveau programme : sera enregistré en UTF-8`);
    setField('status-eol', 'LF', tr`Nouveau programme : fins de ligne LF à l'enregistrement`);
    return;
  }
  showFamily(tab);
  let format = formats.get(tab.filePath);
  if (!format) {
    try {
      format = await fileFormat(tab.filePath);
      formats.set(tab.filePath, format);
    } catch {
      setField('status-encoding', '');
      setField('status-eol', '');
      return;
    }
  }
  if (appState.activeTabId !== tab.id) return;
  setField('status-encoding', format.encodage, tr`Encodage lu et conservé à l'enregistrement`);
  const eol = format.fin_ligne === 'aucune' ? '' : format.fin_ligne;
  setField('status-eol', eol, tr`Fins de ligne lues et conservées (${eolName(format.fin_ligne)})`);
}
