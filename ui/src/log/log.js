// The activity log: the page's running account in the journal drop-down, with
// a counter of unseen errors; every entry is also written to the journal on disk.
import { journalEcrire } from '../commands.js';
import { callService } from '../services.js';
import { h } from '../dom.js';
import { tr } from '../i18n.js';

// Entries kept in memory and entries listed in the panel.
export const KEPT_ENTRIES = 100;
export const SHOWN_ENTRIES = 30;

const SYMBOLS = { success: '✓', error: '✗' };

// Local time as hh:mm:ss.
export function clockTime(date) {
  return [date.getHours(), date.getMinutes(), date.getSeconds()].map((n) => String(n).padStart(2, '0')).join(':');
}

// The journal level of an entry level: "error" is written "erreur".
export function journalLevel(level) {
  return level === 'error' ? 'erreur' : level;
}

// The counter's text: the count, "9+" above 9, empty for none.
export function badgeText(count) {
  if (count <= 0) return '';
  return count > 9 ? '9+' : String(count);
}

// The journal line of an uncaught script error.
export function scriptErrorText(message, file, line) {
  return `${message} (${file}:${line})`;
}

// The journal line of an unhandled promise rejection.
export function rejectionText(reason) {
  return `Promesse rejetée : ${reason?.stack ?? reason ?? '?'}`;
}

// The entries, the unseen errors and the panel's open state, without the page around them.
export class ActivityLog {
  constructor({ write, showError, redraw, now = () => new Date() }) {
    Object.assign(this, { write, showError, redraw, now });
    this.entries = [];
    this.unseen = 0;
    this.open = false;
  }

  add(message, level = 'info') {
    this.entries.push({ time: clockTime(this.now()), message, level });
    this.write(journalLevel(level), message);
    if (this.entries.length > KEPT_ENTRIES) this.entries.shift();
    if (level === 'error') {
      if (!this.open) this.unseen += 1;
      this.showError(message);
    }
    this.redraw();
  }

  setOpen(open) {
    this.open = open;
    if (open) this.unseen = 0;
    this.redraw();
  }

  shown() {
    return this.entries.slice(-SHOWN_ENTRIES);
  }
}

// Sends one journal entry; failures are ignored.
export function ecrireSurDisque(niveau, message) {
  journalEcrire(niveau, message).catch(() => {});
}

function entryLine({ time, message, level }) {
  return h('div', { class: `log-entry log-${level}` },
    h('span', { class: 'log-time' }, time),
    h('span', { class: 'log-symbol' }, SYMBOLS[level] ?? '⚡'),
    h('span', { class: 'log-message' }, String(message)));
}

function redraw() {
  for (const badge of document.querySelectorAll('.journal-badge')) {
    badge.textContent = badgeText(journal.unseen);
    badge.hidden = journal.unseen === 0;
  }
  const shown = journal.shown();
  const lines = shown.length > 0 ? shown : [{ time: clockTime(new Date()), message: tr('Tornivex prêt'), level: 'info' }];
  for (const id of ['activity-log-editor', 'activity-log-family']) {
    const panel = document.getElementById(id);
    if (!panel) continue;
    panel.replaceChildren(...lines.map(entryLine));
    // The panels show only while the journal is open: reading a closed
    // panel's height would lay the whole page out for nothing.
    if (journal.open) panel.scrollTop = panel.scrollHeight;
  }
}

const journal = new ActivityLog({
  write: ecrireSurDisque,
  showError: (message) => callService('showToast', message, 'error'),
  redraw,
});

// Adds an entry at level "info", "success" or "error".
export function log(message, level = 'info') {
  journal.add(message, level);
}

// Opens, closes or switches the journal panel.
export function toggleJournal(open) {
  const next = open ?? !journal.open;
  document.body.classList.toggle('journal-open', next);
  journal.setOpen(next);
}

// Draws the panels and counters.
export function initLogBars() {
  redraw();
}

// Sends uncaught script errors and unhandled rejections to the journal only.
export function capterErreursNonRattrapees() {
  window.addEventListener('error', (event) => {
    ecrireSurDisque('js', scriptErrorText(event.message, event.filename, event.lineno));
  });
  window.addEventListener('unhandledrejection', (event) => {
    ecrireSurDisque('js', rejectionText(event.reason));
  });
}
