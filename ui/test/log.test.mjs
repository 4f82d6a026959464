import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as shell from './support/fake-shell.mjs';
import {
  ActivityLog, badgeText, clockTime, ecrireSurDisque, journalLevel, rejectionText, scriptErrorText,
} from '../src/log/log.js';

function makeLog() {
  const written = [];
  const notices = [];
  const journal = new ActivityLog({
    write: (level, message) => written.push([level, message]),
    showError: (message) => notices.push(message),
    redraw: () => {},
    now: () => new Date(2026, 0, 5, 9, 3, 7),
  });
  return { journal, written, notices };
}

test('an entry is kept with its time and mirrored to the journal, errors as erreur', () => {
  const { journal, written, notices } = makeLog();
  journal.add('Tornivex v0.14.4 démarré');
  journal.add('Enregistré', 'success');
  journal.add('Échec <script>', 'error');
  assert.deepEqual(journal.entries, [
    { time: '09:03:07', message: 'Tornivex v0.14.4 démarré', level: 'info' },
    { time: '09:03:07', message: 'Enregistré', level: 'success' },
    { time: '09:03:07', message: 'Échec <script>', level: 'error' },
  ]);
  assert.deepEqual(written, [['info', 'Tornivex v0.14.4 démarré'], ['success', 'Enregistré'], ['erreur', 'Échec <script>']]);
  assert.deepEqual(notices, ['Échec <script>'], 'only errors show a notice');
});

test('100 entries are kept and the last 30 shown', () => {
  const { journal } = makeLog();
  for (let i = 1; i <= 101; i += 1) journal.add(`entrée ${i}`);
  assert.equal(journal.entries.length, 100);
  assert.equal(journal.entries[0].message, 'entrée 2');
  const shown = journal.shown();
  assert.equal(shown.length, 30);
  assert.deepEqual([shown[0].message, shown[29].message], ['entrée 72', 'entrée 101']);
});

test('unseen errors count while the panel is closed and clear when it opens', () => {
  const { journal } = makeLog();
  for (let i = 0; i < 12; i += 1) journal.add(`erreur ${i}`, 'error');
  journal.add('info');
  assert.equal(journal.unseen, 12);
  assert.equal(badgeText(journal.unseen), '9+');
  journal.setOpen(true);
  assert.equal(journal.unseen, 0);
  journal.add('vue', 'error');
  assert.equal(journal.unseen, 0, 'errors logged while open are seen');
  journal.setOpen(false);
  journal.add('pas vue', 'error');
  assert.equal(journal.unseen, 1);
});

test('small texts of the log', () => {
  assert.deepEqual([0, 1, 9, 10].map(badgeText), ['', '1', '9', '9+']);
  assert.deepEqual(['info', 'success', 'error'].map(journalLevel), ['info', 'success', 'erreur']);
  assert.equal(clockTime(new Date(2026, 0, 1, 7, 5, 0)), '07:05:00');
  assert.equal(scriptErrorText('x is not defined', 'tornivex://localhost/assets/a.js', 12),
    'x is not defined (tornivex://localhost/assets/a.js:12)');
  const error = new Error('boom');
  assert.equal(rejectionText(error), `Promesse rejetée : ${error.stack}`);
  assert.equal(rejectionText('refus'), 'Promesse rejetée : refus');
  assert.equal(rejectionText(undefined), 'Promesse rejetée : ?');
});

test('a journal write sends niveau and message and ignores a failure', async () => {
  shell.reset();
  shell.answerWith(async () => { throw new Error('journal indisponible'); });
  ecrireSurDisque('js', 'x (a.js:1)');
  await new Promise((resolve) => setImmediate(resolve));
  assert.deepEqual(shell.calls, [{ name: 'journal_ecrire', args: { niveau: 'js', message: 'x (a.js:1)' } }]);
});
