import { test } from 'node:test';
import assert from 'node:assert/strict';
import { DICTIONARY } from '../src/dictionary.js';
import { createI18n, isTableWord } from '../src/i18n.js';
import { FRENCH } from './support/french.mjs';

const holes = (text) => [...text.matchAll(/\{(\d+)\}/g)].map((m) => m[1]);
const count = (text, piece) => text.split(piece).length - 1;
const show = (failures) => failures.map((f) => JSON.stringify(f)).join('\n');

const SYMBOLS = ['→', '←', '⚠', '✓', '…', '·', '●'];

test('every key is unique, without stray white space, and has its English', () => {
  const seen = new Set();
  const failures = [];
  for (const [key, english] of DICTIONARY) {
    if (seen.has(key)) failures.push(['twice', key]);
    seen.add(key);
    if (key !== key.trim() || /\s\s|[\t\n\r]/.test(key)) failures.push(['white space', key]);
    if (typeof english !== 'string' || english.trim() === '') failures.push(['no English', key]);
  }
  assert.deepEqual(failures, [], show(failures));
});

test('holes: kept unless they only carry a French agreement, adjacent ones stay adjacent', () => {
  const failures = [];
  for (const [key, english] of DICTIONARY) {
    const keyHoles = holes(key);
    const kept = holes(english);
    for (const hole of kept) if (!keyHoles.includes(hole)) failures.push(['hole not in the key', key, hole]);
    for (const hole of keyHoles) {
      // An agreement ending ("ajouté{1}", "erreur{1}") follows a lower-case letter;
      // a code letter ("N{0}", "DO{0}") is upper case and its value always shows.
      const glued = new RegExp(`[a-zà-ÿ]\\{${hole}\\}`).test(key);
      if (!kept.includes(hole) && !glued) failures.push(['hole left out', key, hole]);
    }
    for (const [, a, b] of key.matchAll(/\{(\d+)\}(?=\{(\d+)\})/g)) {
      if (kept.includes(a) && kept.includes(b) && !english.includes(`{${a}}{${b}}`)) {
        failures.push(['adjacent holes apart', key, english]);
      }
    }
  }
  assert.deepEqual(failures, [], show(failures));
});

test('markup and symbols are kept, and "Maj" is written "Shift"', () => {
  const failures = [];
  for (const [key, english] of DICTIONARY) {
    const tags = (text) => text.match(/<[^>]*>/g) ?? [];
    if (JSON.stringify(tags(key)) !== JSON.stringify(tags(english))) failures.push(['markup', key, english]);
    for (const symbol of SYMBOLS) {
      if (count(key, symbol) !== count(english, symbol)) failures.push([symbol, key, english]);
    }
    if (/\bMaj\b/.test(english)) failures.push(['Maj', key, english]);
  }
  assert.deepEqual(failures, [], show(failures));
});

test('no French left in an English text, unless the text stays as it is', () => {
  const failures = DICTIONARY.filter(([key, english]) => english !== key && FRENCH.test(english));
  assert.deepEqual(failures, [], show(failures));
});

test('an English text stays as it is when the page looks it up again', () => {
  // The page translates every text it shows, its own English included.
  const en = createI18n({ language: 'en', warn: () => {} });
  const failures = DICTIONARY
    .map(([key, english]) => [key, english, en.lookupTranslation(english)])
    .filter(([, english, again]) => again !== undefined && again !== english);
  assert.deepEqual(failures, [], show(failures));
});

test('the word table and the texts that stay as they are', () => {
  const words = DICTIONARY.filter(([key, english]) => isTableWord(key, english));
  assert.equal(words.length, 172, show(words));
  const same = DICTIONARY.filter(([key, english]) => key === english);
  assert.equal(same.length, 47, show(same));
});
