// The activity log and the feedback link. Both modules load on first use; the
// log is loaded at start without waiting for it.
import { CONTACT } from '../config.js';
import { VERSION } from '../version.js';

const loadLog = () => import('./log.js');
const loadFeedback = () => import('./feedback.js');

// Adds an entry to the activity log once its module is there; entries keep their order.
async function log(message, level) {
  (await loadLog()).log(message, level);
}

export function install({ registerActions, provide }) {
  registerActions({
    'log.toggle': async () => (await loadLog()).toggleJournal(),
    'feedback.open': async () => (await loadFeedback()).donnerUnAvis(),
  });
  provide({ log });
  // While the journal is open, a click anywhere else closes it.
  document.addEventListener('click', async (event) => {
    if (!document.body.classList.contains('journal-open')) return;
    if (event.target.closest('.activity-log, .journal-btn')) return;
    (await loadLog()).toggleJournal(false);
  });
  document.getElementById('apropos-contact').textContent = CONTACT;
  loadLog().then(({ initLogBars, log: add, capterErreursNonRattrapees }) => {
    initLogBars();
    add(`Tornivex v${VERSION} démarré`, 'info');
    capterErreursNonRattrapees();
  });
}
