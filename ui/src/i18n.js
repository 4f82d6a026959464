// Translation of the page. The page is written in French; in English mode its
// texts, the texts its scripts show and the core's French messages are looked
// up in the dictionary, widened by title patterns, hole templates and, as a last
// resort, a word-by-word replacement. In French mode every function returns its input.
import { DICTIONARY, IN_CONTEXT } from './dictionary.js';
import { readSetting, writeSetting } from './storage.js';

const LANGUAGE_KEY = 'tornivex_langue';
const LETTER = /[A-Za-zÀ-ÿ]/;
const WORD_CLASS = "A-Za-zÀ-ÿ'’-";
const SINGLE_WORD = new RegExp(`^[${WORD_CLASS}]{3,}$`);
const WORDS = new RegExp(`[${WORD_CLASS}]{3,}`, 'g');
const HOLE = /\{(\d+)\}/g;
// How deep the pieces a template captures are translated in turn: a core
// message may hold another ("Cannot read {0}: {1}", {1} a reason of its own)
// inside the page's own sentence.
const PIECE_DEPTH = 3;

// An entry of the word table: a single word of at least three letters whose English is one word too.
export function isTableWord(key, english) {
  return SINGLE_WORD.test(key) && !/\s/.test(english);
}

// Zones of the document whose text is never translated.
export const NEVER_TRANSLATED = 'script, style, .cm-editor, [data-i18n-non], .mono, .ajout-chips, .ajout-in, '
  + '.mass-compare-table tbody, .pc-chg, .family-search-value, .mc-file-select, .family-item-name, '
  + '.family-file-name, .fam-mach > b, .file-name, #family-editor-title, .pieces-nom';

// Attributes translated along with the text.
export const TRANSLATED_ATTRIBUTES = ['title', 'placeholder', 'aria-label'];

const TITLE_PATTERNS = [
  [/^Tornivex v([\d.]+) — Programmation ISO CNC$/, 'Tornivex v$1 — ISO CNC programming'],
  [/^Tornivex v([\d.]+) — Référence rapide$/, 'Tornivex v$1 — Quick reference'],
  [/^v([\d.]+) — Éditeur G-code CNC$/, 'v$1 — CNC G-code editor'],
  [/^Tornivex v([\d.]+) démarré$/, 'Tornivex v$1 started'],
];

// French singular noun → [English singular, English plural].
const PLURAL_NOUNS = new Map([
  ['machine', ['machine', 'machines']], ['programme', ['program', 'programs']],
  ['fichier', ['file', 'files']], ['écart', ['difference', 'differences']],
  ['ligne', ['line', 'lines']], ['pièce', ['part', 'parts']],
  ['variable', ['variable', 'variables']], ['dossier', ['folder', 'folders']],
  ['onglet', ['tab', 'tabs']], ['colonne', ['column', 'columns']],
  ['erreur', ['error', 'errors']], ['avertissement', ['warning', 'warnings']],
  ['bloc', ['block', 'blocks']], ['outil', ['tool', 'tools']],
  ['version', ['version', 'versions']], ['incohérence', ['inconsistency', 'inconsistencies']],
  ['parc', ['fleet', 'fleets']], ['famille', ['family', 'families']],
  ['caractère', ['character', 'characters']], ['occurrence', ['occurrence', 'occurrences']],
  ['minute', ['minute', 'minutes']], ['seconde', ['second', 'seconds']],
  ['élément', ['item', 'items']], ['appel', ['call', 'calls']], ['saut', ['jump', 'jumps']],
  ['remplacement', ['replacement', 'replacements']],
]);

// The language of the page: the stored choice, else French for a French browser, else English.
export function detectLanguage(stored = readSetting(LANGUAGE_KEY), browserLanguage = globalThis.navigator?.language) {
  if (stored === 'fr' || stored === 'en') return stored;
  return /^fr\b/i.test(browserLanguage ?? '') ? 'fr' : 'en';
}

function escapeRegExp(text) {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

// Replaces the trimmed part `part` inside `text` by `replacement`, keeping the white space around it.
function replacePart(text, part, replacement) {
  const at = text.indexOf(part);
  return text.slice(0, at) + replacement + text.slice(at + part.length);
}

// A template from a key with holes, or null when its fixed text holds fewer than four letters.
function buildTemplate(key, english) {
  const pieces = key.split(/\{\d+\}/);
  const letters = pieces.join('').match(new RegExp(LETTER.source, 'g'));
  if (!letters || letters.length < 4) return null;
  const holes = [...key.matchAll(HOLE)].map((m) => m[1]);
  const renumbered = english.replace(HOLE, (whole, k) => {
    const j = holes.indexOf(k);
    return j < 0 ? whole : `{${j}}`;
  });
  let indice = '';
  for (const piece of pieces) if (piece.length > indice.length) indice = piece;
  return {
    key,
    regex: new RegExp(`^${pieces.map(escapeRegExp).join('(.*?)')}$`, 's'),
    english: renumbered,
    indice,
    fixe: pieces.reduce((total, piece) => total + piece.length, 0),
  };
}

// Builds the translation functions over a dictionary for a fixed language.
// `onWords` hears each text translated word by word only.
export function createI18n({
  language, dictionary = DICTIONARY, inContext = IN_CONTEXT, warn = (...a) => console.warn(...a), onWords = null,
}) {
  const entries = dictionary.filter(([, english]) => english != null);
  const exact = new Map(entries);
  const contextual = new Map(Object.entries(inContext).map(([context, list]) => [context, new Map(list)]));
  const reported = new Set();
  let templates = null;
  let wordTable = null;

  function getTemplates() {
    if (!templates) {
      templates = entries
        .filter(([key]) => /\{\d+\}/.test(key))
        .map(([key, english]) => buildTemplate(key, english))
        .filter(Boolean)
        .sort((a, b) => b.fixe - a.fixe);
    }
    return templates;
  }

  function getWordTable() {
    if (!wordTable) {
      wordTable = new Map(entries.filter(([key, english]) => isTableWord(key, english)));
    }
    return wordTable;
  }

  function replaceWords(text) {
    if (!/\s/.test(text.trim()) || /[\\/]|\.\w{2,4}\b/.test(text)) return undefined;
    const table = getWordTable();
    let changed = false;
    const result = text.replace(WORDS, (word) => {
      const english = table.get(word);
      if (english === undefined) return word;
      changed = true;
      return english;
    });
    return changed ? result : undefined;
  }

  // The English of `text` and the way it was found: "exact", "title", "template"
  // (with the template's key) or "words"; nothing when there is none.
  function find(text, depth) {
    const collapsed = String(text).replace(/\s+/g, ' ');
    const found = exact.get(collapsed);
    if (found !== undefined) return { english: found, way: 'exact' };
    for (const [pattern, replacement] of TITLE_PATTERNS) {
      if (pattern.test(collapsed)) return { english: collapsed.replace(pattern, replacement), way: 'title' };
    }
    for (const template of getTemplates()) {
      if (!collapsed.includes(template.indice)) continue;
      const match = template.regex.exec(collapsed);
      if (!match) continue;
      const pieces = match.slice(1).map((piece) => {
        if (depth >= PIECE_DEPTH) return piece;
        const translated = lookupTranslation(piece.trim(), depth + 1);
        return translated === undefined ? piece : translated;
      });
      const built = template.english.replace(HOLE, (whole, i) => (i < pieces.length ? pieces[i] : whole));
      return { english: replaceWords(built) ?? built, way: 'template', key: template.key };
    }
    const words = replaceWords(collapsed);
    if (words === undefined) return undefined;
    if (onWords && depth === 0 && words !== collapsed) onWords(collapsed);
    return { english: words, way: 'words' };
  }

  function lookupTranslation(text, depth = 0) {
    return find(text, depth)?.english;
  }

  function translateText(text) {
    if (language !== 'en') return text;
    const translated = lookupTranslation(text);
    if (translated !== undefined) return translated;
    if (!reported.has(text)) {
      reported.add(text);
      warn('[i18n] traduction manquante :', text);
    }
    return text;
  }

  function tr(pieces, ...values) {
    if (!Array.isArray(pieces)) return translateText(pieces);
    const key = pieces.reduce((joined, piece, i) => joined + (i > 0 ? `{${i - 1}}` : '') + piece, '');
    return translateText(key).replace(HOLE, (whole, n) => String(values[n] ?? ''));
  }

  // `text` as it reads in `context` (a key of IN_CONTEXT), else as `tr` gives it.
  function trIn(context, text) {
    if (language !== 'en') return text;
    return contextual.get(context)?.get(text) ?? translateText(text);
  }

  function translateMessage(text) {
    if (language !== 'en' || !text) return text;
    return String(text).split('\n').map((line) => {
      const part = line.trim();
      if (!part || !LETTER.test(part)) return line;
      const translated = lookupTranslation(part);
      return translated === undefined ? line : replacePart(line, part, translated);
    }).join('\n');
  }

  // The text of a failure (a core message, an Error, any value) in the
  // language, whole: a value given to a tag `tr` is never translated, so a
  // failure goes in this way.
  function errorMessage(error) {
    return translateMessage(typeof error === 'string' ? error : String(error?.message ?? error));
  }

  function pluralWord(count, singular, plural) {
    if (language !== 'en') return count > 1 ? plural : singular;
    const noun = PLURAL_NOUNS.get(singular);
    if (noun) return count === 1 ? noun[0] : noun[1];
    return translateText(count > 1 ? plural : singular);
  }

  const countWithNoun = (count, singular, plural = `${singular}s`) => `${count} ${pluralWord(count, singular, plural)}`;
  const nounForCount = (count, singular, plural = `${singular}s`) => pluralWord(count, singular, plural);

  function translateTextNode(node) {
    const text = node.nodeValue ?? '';
    const part = text.trim();
    if (!part || !LETTER.test(part) || node.parentElement?.closest(NEVER_TRANSLATED)) return;
    const context = node.parentElement?.closest('[data-i18n-context]')?.getAttribute('data-i18n-context');
    const translated = contextual.get(context)?.get(part) ?? lookupTranslation(part);
    if (translated !== undefined && translated !== part) node.nodeValue = replacePart(text, part, translated);
  }

  function translateAttributes(element) {
    for (const name of TRANSLATED_ATTRIBUTES) {
      const value = element.getAttribute(name);
      if (!value) continue;
      const translated = lookupTranslation(value);
      if (translated !== undefined && translated !== value) element.setAttribute(name, translated);
    }
  }

  function translateTree(root = globalThis.document.body) {
    if (language !== 'en') return;
    const walker = root.ownerDocument.createTreeWalker(root, 4 /* NodeFilter.SHOW_TEXT */);
    const nodes = [];
    while (walker.nextNode()) nodes.push(walker.currentNode);
    nodes.forEach(translateTextNode);
    translateAttributes(root);
    root.querySelectorAll('*').forEach(translateAttributes);
  }

  function observeTranslations() {
    if (language !== 'en' || typeof globalThis.MutationObserver !== 'function') return;
    const observer = new MutationObserver((mutations) => {
      for (const mutation of mutations) {
        if (mutation.type === 'childList') {
          for (const node of mutation.addedNodes) {
            if (node.nodeType === 3) translateTextNode(node);
            else if (node.nodeType === 1 && !node.closest('.cm-editor')) translateTree(node);
          }
        } else if (mutation.type === 'characterData') {
          translateTextNode(mutation.target);
        } else if (mutation.type === 'attributes') {
          translateAttributes(mutation.target);
        }
      }
    });
    observer.observe(globalThis.document.body, {
      childList: true, subtree: true, characterData: true,
      attributes: true, attributeFilter: TRANSLATED_ATTRIBUTES,
    });
  }

  return {
    currentLanguage: () => language,
    lookupTranslation, translateText, tr, trIn, translateMessage, errorMessage,
    // For tests: how a text finds its English.
    lookupWay: (text) => find(text, 0),
    pluralWord, countWithNoun, nounForCount,
    translateTextNode, translateAttributes, translateTree, observeTranslations,
  };
}

// Stores the language and reloads the page, which is how the language changes.
export function setLanguage(language) {
  writeSetting(LANGUAGE_KEY, language);
  globalThis.location.reload();
}

// Under automation, tests read the texts reported as untranslated or translated word by word
// only, and ask how a text finds its English.
const automation = globalThis.navigator?.webdriver ? { missing: [], words: [] } : null;

// The page's translation, in the language decided once when the page loads.
const page = createI18n({
  language: detectLanguage(),
  warn: automation ? (...a) => { automation.missing.push(a[1]); console.warn(...a); } : undefined,
  onWords: automation ? (text) => automation.words.push(text) : null,
});
export const {
  currentLanguage, lookupTranslation, lookupWay, translateText, tr, trIn, translateMessage, errorMessage,
  pluralWord, countWithNoun, nounForCount,
  translateTextNode, translateAttributes, translateTree, observeTranslations,
} = page;
if (automation) globalThis.__tornivexI18n = { ...automation, lookupWay, dictionary: DICTIONARY, never: NEVER_TRANSLATED };

// Start of the page's translation: the document's language attribute, then in
// English mode the window title and the whole body translated once, and the
// observer of later changes.
export function startTranslation() {
  const { document } = globalThis;
  document.documentElement.lang = currentLanguage();
  if (currentLanguage() === 'en') document.title = translateText(document.title);
  translateTree();
  observeTranslations();
}
