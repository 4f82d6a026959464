// Entry of the page: styles, then the start-up of the frame once the document is ready.
import './styles/main.css';
import { CONTACT } from './config.js';
import { VERSION } from './version.js';
import { currentLanguage, observeTranslations, setLanguage, translateTree } from './i18n.js';
import { initTheme, toggleTheme } from './theme.js';
import { applyStoredSizes, initResizeHandles, initRibbon, restorePanelStates, togglePanel } from './frame.js';
import { initDragDrop } from './dragdrop.js';

// Modules loaded on first use.
const loadLog = () => import('./log.js');
const loadFeedback = () => import('./feedback.js');

const byId = (id) => document.getElementById(id);

function wireJournal() {
  for (const id of ['btn-journal', 'btn-journal-family']) {
    byId(id).addEventListener('click', async () => (await loadLog()).toggleJournal());
  }
  // While the journal is open, a click anywhere else closes it.
  document.addEventListener('click', async (event) => {
    if (!document.body.classList.contains('journal-open')) return;
    if (event.target.closest('.activity-log, .journal-btn')) return;
    (await loadLog()).toggleJournal(false);
  });
}

function wireFrame() {
  byId('btn-toggle-left').addEventListener('click', () => togglePanel('panel-left'));
  byId('btn-toggle-right').addEventListener('click', () => togglePanel('panel-right'));
  byId('btn-toggle-toolpath').addEventListener('click', () => togglePanel('toolpath-container'));
  for (const close of document.querySelectorAll('[data-panel]')) {
    close.addEventListener('click', () => togglePanel(close.dataset.panel));
  }
  byId('btn-theme').addEventListener('click', toggleTheme);
  byId('btn-langue').addEventListener('click', () => setLanguage(currentLanguage() === 'fr' ? 'en' : 'fr'));
  for (const id of ['btn-avis', 'apropos-avis']) {
    byId(id).addEventListener('click', async () => (await loadFeedback()).donnerUnAvis());
  }
  wireJournal();
}

function start() {
  initTheme();
  document.documentElement.lang = currentLanguage();
  if (currentLanguage() === 'en') {
    translateTree();
    observeTranslations();
  }
  byId('btn-langue-lbl').textContent = currentLanguage() === 'fr' ? 'English' : 'Français';
  byId('apropos-contact').textContent = CONTACT;
  wireFrame();
  loadLog().then(({ initLogBars, log, capterErreursNonRattrapees }) => {
    initLogBars();
    log(`Tornivex v${VERSION} démarré`, 'info');
    capterErreursNonRattrapees();
  });
  initResizeHandles();
  restorePanelStates();
  initRibbon();
  applyStoredSizes();
  initDragDrop();
}

if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
else start();
