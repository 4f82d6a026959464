// The welcome screen shown while no program is open.
import { appState, update } from '../store.js';
import { h, replaceChildren } from '../dom.js';
import { tr } from '../i18n.js';
import { callService, hasService } from '../services.js';
import { runAction } from '../actions.js';
import { VERSION } from '../version.js';

const SHORTCUTS = [
  ['Ctrl+N', 'Nouveau programme'], ['Ctrl+O', 'Ouvrir un fichier'], ['Ctrl+S', 'Sauvegarder'],
  ['Ctrl+K', 'Créer un modèle'], ['Ctrl+Shift+F', 'Gestionnaire famille'], ['Ctrl+B', 'Explorateur'],
  ['Ctrl+J', 'Documentation'], ['Ctrl+T', 'Parcours outil'],
];

function dropZone() {
  const zone = h('div', { id: 'drop-zone', onclick: () => runAction('file.open') },
    h('div', { class: 'drop-zone-symbol' }, '🗎'),
    h('div', {}, tr`Glisser un fichier .mpf / .spf ici`),
    h('div', { class: 'drop-zone-hint' }, tr`ou Ctrl+O pour ouvrir`));
  zone.addEventListener('dragover', (event) => {
    event.preventDefault();
    zone.classList.add('dragover');
  });
  zone.addEventListener('dragleave', () => zone.classList.remove('dragover'));
  // The window-wide drop handling opens the files.
  zone.addEventListener('drop', (event) => {
    event.preventDefault();
    zone.classList.remove('dragover');
  });
  return zone;
}

function welcomeScreen() {
  return h('div', { id: 'welcome-screen' },
    h('h1', { class: 'welcome-title' }, 'Tornivex'),
    h('div', { class: 'welcome-subtitle' }, tr(`v${VERSION} — Éditeur G-code CNC`)),
    h('dl', { class: 'welcome-shortcuts' },
      SHORTCUTS.map(([key, text]) => [h('dt', {}, h('kbd', {}, key)), h('dd', {}, tr(text))])),
    dropZone());
}

// Destroys the editor and fills the editor area with the welcome screen.
export function showWelcomeScreen() {
  if (appState.editorView && hasService('destroyEditor')) callService('destroyEditor');
  update('welcome', { editorView: null, showWelcome: true });
  const container = document.getElementById('editor-container');
  if (container) replaceChildren(container, welcomeScreen());
}
