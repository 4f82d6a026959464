// Every French text the page can show has its English: the markup's texts, the
// literals the scripts give to the translation functions and dialogs, and the
// core's messages that the page translates.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { DICTIONARY } from '../src/dictionary.js';
import { createI18n, NEVER_TRANSLATED, TRANSLATED_ATTRIBUTES } from '../src/i18n.js';
import { FRENCH, frenchWordsOf, words } from './support/french.mjs';
import { cppMessages, markupTexts, scriptFiles, scriptTexts } from './support/sources.mjs';

const UI = path.join(import.meta.dirname, '..');
const ROOT = path.join(UI, '..');
const en = createI18n({ language: 'en', warn: () => {} });
const KEYS = new Map(DICTIONARY.map(([key, english]) => [key, english]));
const LETTER = /[A-Za-zÀ-ÿ]/;
const show = (failures) => failures.map((f) => JSON.stringify(f)).join('\n');
// The keys the sources reach, for the report of those they never do.
const reached = new Set();

// Names, keys and units that read the same in both languages; a text left
// without a word of three letters once they are taken out is not French.
const NAMES = /Tornivex|G-code|Ctrl|Shift|Alt/g;
const isLanguage = (text) => /[A-Za-zÀ-ÿ]{3,}/.test(text.replace(NAMES, ''));

// The core's sources whose texts never reach the page: the program's start
// and the tool that embeds the page (standard error), the journal file and
// the data taken over from an older version (written to the journal), the
// window's own workings (standard error). The shell's answers to the page's
// calls do reach it.
const NOT_SHOWN = ['src/app', 'src/journal', 'src/migration', 'src/shell'];
const SHELL_ANSWERS = ['src/shell/bridge.cpp', 'src/shell/body_reader.cpp'];
// Names the core writes to the disk, shown as the names they are: the folders of the example fleet.
const FOLDER_NAMES = new Set(['Parc axe Ø12', 'Parc axe Ø12 (Fanuc)']);
// A text of the core is French when it has a mark of French or a word the
// dictionary's French uses and its English never does; a text without a
// lower-case word, an identifier, or a file or folder name (one word with
// "-", "/" or ".") is no message.
const FRENCH_WORDS = frenchWordsOf(DICTIONARY);
function isFrenchMessage(text) {
  if (!/[a-zà-ÿ]{3,}/.test(text) || /^[a-z_]+$|^[\w/]+\.h$/.test(text) || (/^\S+$/.test(text) && /[-/.]/.test(text))
    || FOLDER_NAMES.has(text)) return false;
  const fixed = text.replace(/\{\d+\}/g, '1');
  return FRENCH.test(fixed) || words(fixed).some((w) => FRENCH_WORDS.has(w));
}

// A key's holes filled with values that have no English of their own.
const sample = (key) => key.replace(/\{(\d+)\}/g, (whole, n) => `⟦${n}⟧`);

// The English a key with holes gives for sample values, through its own template.
const ownEnglish = (key) => KEYS.get(key).replace(/\{(\d+)\}/g, (whole, n) => `⟦${n}⟧`);

// Whether the page finds `text` an English of its own (an exact key or a title
// pattern, or a template when `template` allows it); the failure otherwise.
function reach(text, { template }) {
  const way = en.lookupWay(text);
  if (!way) return 'no English';
  reached.add(way.key ?? text.replace(/\s+/g, ' '));
  if (way.way === 'words') return 'only word by word';
  if (way.way === 'template' && !template) return `only through the template "${way.key}"`;
  return null;
}

// Whether a text shaped by a script (values as holes) finds its key: a tag `tr`
// looks the key up itself; any other way meets the text with its values, which
// the key's template must translate as the key says.
function reachShape(text, tagged) {
  let hole = 0;
  const key = text.replace(/\{\d+\}/g, () => `{${hole++}}`);
  if (en.lookupWay(key.replace(/\{\d+\}/g, '1.2.3'))?.way === 'title') return null;
  if (!KEYS.has(key.replace(/\s+/g, ' '))) {
    // A wider template may take the text whole, its pieces found on their own.
    const wider = tagged ? null : en.lookupWay(sample(key));
    if (wider?.way !== 'template') return 'no key';
    reached.add(wider.key);
    return FRENCH.test(wider.english) ? `template "${wider.key}" leaves French: ${wider.english}` : null;
  }
  reached.add(key.replace(/\s+/g, ' '));
  if (tagged || !/\{\d+\}/.test(key)) return null;
  const way = en.lookupWay(sample(key));
  if (!way || way.way !== 'template') return 'no template reaches it';
  if (way.english !== ownEnglish(key)) return `template "${way.key}" gives another English`;
  return null;
}

test('every text of the markup has its English', () => {
  const html = fs.readFileSync(path.join(UI, 'index.html'), 'utf8').replaceAll('{{version}}', '1.2.3');
  const failures = [];
  for (const { text, where } of markupTexts(html, NEVER_TRANSLATED, TRANSLATED_ATTRIBUTES)) {
    if (!isLanguage(text)) continue;
    const failure = reach(text, { template: false });
    if (failure) failures.push([where, text, failure]);
  }
  const title = /<title>([^<]*)<\/title>/.exec(html)[1];
  if (en.lookupWay(title)?.way !== 'title') failures.push(['index.html <title>', title, 'no title pattern']);
  assert.deepEqual(failures, [], show(failures));
});

test('every text the scripts translate or show in a dialog has its English', (t) => {
  const dictionary = path.join(UI, 'src', 'dictionary.js');
  const found = scriptTexts(scriptFiles(path.join(UI, 'src'), new Set([dictionary])), ROOT);
  // Count words: a plural noun has its own English; another needs both forms as keys.
  const nouns = createI18n({ language: 'en', dictionary: [], warn: () => { throw new Error('not a plural noun'); } });
  const failures = [];
  for (const { text, holes, tagged, use, singular, where } of found) {
    let failure = null;
    if (!LETTER.test(text)) continue;
    if (use === 'plural') {
      let pluralNoun = true;
      try { nouns.pluralWord(2, singular, text); } catch { pluralNoun = false; }
      failure = pluralNoun ? null : reach(text, { template: false });
    } else if (use === 'raw') {
      failure = LETTER.test(text) ? 'shown without translation' : null;
    } else if (use === 'tr') {
      failure = holes ? reachShape(text, tagged) : reach(text, { template: false });
    } else if (use === 'dom') {
      if (!isLanguage(text.replace(/\{\d+\}/g, ''))) continue;
      failure = holes ? reachShape(text, false) : reach(text.trim(), { template: true });
    } else {
      // A dialog's text is translated line by line; names stay as they are.
      for (const line of text.split('\n').map((l) => l.trim()).filter((l) => isLanguage(l.replace(/\{\d+\}/g, '')))) {
        failure ??= /\{\d+\}/.test(line) ? reachShape(line, false) : reach(line, { template: true });
      }
    }
    if (failure) failures.push([where, text, failure]);
  }
  t.diagnostic(`${found.length} texts of the scripts`);
  assert.deepEqual(failures, [], show(failures));
});

test("the core's French messages are keys, as the core builds them", (t) => {
  const sources = (folder) => fs.readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(folder, entry.name);
    return entry.isDirectory() ? sources(full) : [full];
  });
  const shown = (file) => SHELL_ANSWERS.includes(path.relative(ROOT, file))
    || !NOT_SHOWN.some((folder) => path.relative(ROOT, file).startsWith(`${folder}/`));
  const failures = [];
  let count = 0;
  for (const file of sources(path.join(ROOT, 'src')).filter(shown)) {
    // Messages for the program's own developer are not shown.
    const source = fs.readFileSync(file, 'utf8').replace(/static_assert\([^;]*;/g, '');
    for (const { text: key, line } of cppMessages(source)) {
      if (!isFrenchMessage(key)) continue;
      count++;
      if (!KEYS.has(key)) failures.push([`${path.relative(ROOT, file)}:${line}`, key]);
      reached.add(key);
    }
  }
  t.diagnostic(`${count} messages of the core`);
  assert.deepEqual(failures, [], show(failures));
});

test('templates: none is shadowed into another English', (t) => {
  const shadowed = [];
  const unreachable = [];
  for (const [key] of DICTIONARY) {
    if (!/\{\d+\}/.test(key)) continue;
    const way = en.lookupWay(sample(key));
    if (!way || way.way !== 'template') unreachable.push(key);
    else if (way.key !== key) shadowed.push([key, way.key, way.english === ownEnglish(key)]);
  }
  // Keys whose fixed text is too short to be a template: only a tag `tr` reaches them.
  t.diagnostic(`reached only by a tag tr: ${unreachable.map((k) => JSON.stringify(k)).join(', ')}`);
  t.diagnostic(`shadowed by an earlier template: ${shadowed.map(([k, by]) => `${JSON.stringify(k)} by ${JSON.stringify(by)}`).join(', ')}`);
  const harmful = shadowed.filter(([, , same]) => !same);
  assert.deepEqual(harmful, [], show(harmful));
});

test('keys no source reaches as written', (t) => {
  // Texts built at run time (a variable given to tr, a table of labels) reach
  // the others: they are listed, not refused.
  const unreached = DICTIONARY.map(([key]) => key).filter((key) => !reached.has(key));
  t.diagnostic(`${unreached.length} of ${DICTIONARY.length} keys not reached by a literal: ${unreached.slice(0, 40).map((k) => JSON.stringify(k)).join(', ')}…`);
});
