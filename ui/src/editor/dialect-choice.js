// Applying the dialect to the editor and the page: the choice of the active
// tab, the core's detection for "auto", the editor's grammar, the status bar
// and the ribbon's two lists. No CodeMirror here: the editor module hands in
// how its language is switched when it loads.
import { appState } from '../store.js';
import { tr } from '../i18n.js';
import {
  activeFilePath, currentCodeSystem, currentDialect, detectDialectOrSiemens, dialectChoiceOfActiveTab,
  recordDialectChoice, setCurrentDialect,
} from './dialect.js';

let switchLanguage = null;

// `fn(view, dialect)` puts the editor's grammar on `dialect`.
export function setLanguageSwitch(fn) {
  switchLanguage = fn;
}

// Whether `view` still shows `doc`: an answer computed for them still applies.
export function stillShows(view, doc) {
  return appState.editorView === view && view.state.doc === doc;
}

// Decides the dialect of the active tab's program and applies it. `view` is
// the editor (or null), `text` its text when already at hand (otherwise the
// editor's document is read). Answers the
// dialect in force, or null when the editor moved on (another tab, more
// typing) before the core's detection came back: then nothing changed.
export async function applyDialect(view, force = false, text = null) {
  const choice = dialectChoiceOfActiveTab();
  let result = choice;
  if (choice === 'auto') {
    const doc = view?.state.doc;
    result = await detectDialectOrSiemens(text ?? doc ?? '', activeFilePath());
    if (view && !stillShows(view, doc)) return null;
  }
  const changed = result !== currentDialect();
  setCurrentDialect(result);
  if ((changed || force) && view && appState.editorView === view) switchLanguage?.(view, result);
  showDialectStatus();
  return result;
}

// Makes `value` ("auto", "fanuc" or "siemens840d") the active tab's choice and applies it.
export async function chooseDialect(value) {
  recordDialectChoice(value);
  const view = appState.editorView;
  const tab = appState.tabs.find((t) => t.id === appState.activeTabId);
  return applyDialect(view, true, view ? null : tab?.content ?? '');
}

function setField(element, text, title) {
  element.textContent = text;
  element.classList.toggle('vide', !text);
  element.title = title;
}

// Refreshes the status bar's dialect field, the ribbon's two lists and the
// title of its comment button, which comments as the dialect does.
export function showDialectStatus() {
  const fanuc = currentDialect() === 'fanuc';
  const system = currentCodeSystem();
  const label = fanuc ? `Fanuc (${system})` : 'Siemens 840D';
  const choice = dialectChoiceOfActiveTab();
  const status = document.getElementById('status-dialect');
  if (status) {
    // Without a program there is no dialect to show.
    if (appState.showWelcome) {
      setField(status, '', '');
    } else if (choice === 'auto') {
      setField(status, tr`${label} · détecté`,
        tr("Langage reconnu d'après le texte du programme. Pour l'imposer : liste Auto / Siemens 840D / Fanuc, en haut."));
    } else {
      setField(status, label, tr('Langage imposé pour ce fichier (liste Auto / Siemens 840D / Fanuc, en haut).'));
    }
  }
  const systemList = document.getElementById('select-systeme-g');
  if (systemList) {
    systemList.hidden = !fanuc;
    systemList.value = system;
  }
  const commentButton = document.getElementById('btn-comment');
  if (commentButton) {
    commentButton.title = fanuc ? tr('Mettre / retirer des parenthèses autour de la ligne (Ctrl+/)')
      : tr('Mettre / retirer « ; » en début de ligne (Ctrl+/)');
  }
  const dialectList = document.getElementById('select-dialect');
  if (dialectList) {
    dialectList.value = choice;
    const auto = dialectList.querySelector('option[value="auto"]');
    if (auto) auto.textContent = tr`Auto (${fanuc ? 'Fanuc' : 'Siemens 840D'})`;
  }
}
