// The page-wide dialect and G-code system that every request to the core
// sends, the user's dialect choice per file or per unsaved tab, and small
// helpers other features import directly. No CodeMirror here: this module is
// part of the page's start.
import { appState } from '../store.js';
import { readObjectSetting, readSetting, writeSetting } from '../storage.js';
import { detectDialect } from '../commands.js';

export const CHOICES_KEY = 'tornivex_dialecte_par_fichier';
export const CODE_SYSTEM_KEY = 'tornivex_systeme_g';

let dialect = 'siemens840d';

// "fanuc" or "siemens840d"; "siemens840d" until a program sets it.
export function currentDialect() {
  return dialect;
}

// Makes `value` ("fanuc" or "siemens840d") the current dialect.
export function setCurrentDialect(value) {
  dialect = value;
}

function activeTabRecord() {
  return appState.tabs.find((t) => t.id === appState.activeTabId) ?? null;
}

// The active tab's file path, or null (a new program, or the welcome screen).
export function activeFilePath() {
  return activeTabRecord()?.filePath ?? null;
}

// The Fanuc G-code system "A", "B" or "C"; "A" unless "B" or "C" is stored.
export function currentCodeSystem() {
  const stored = readSetting(CODE_SYSTEM_KEY);
  return stored === 'B' || stored === 'C' ? stored : 'A';
}

// Stores the Fanuc G-code system.
export function saveCodeSystem(value) {
  writeSetting(CODE_SYSTEM_KEY, value);
}

// The stored map path → "fanuc" | "siemens840d"; an unreadable value is empty.
export function readDialectChoices() {
  return readObjectSetting(CHOICES_KEY);
}

// Sets (or, for "auto", removes) the stored choice of `path`.
function storeChoice(path, value) {
  const map = readDialectChoices();
  if (value === 'auto') delete map[path];
  else map[path] = value;
  writeSetting(CHOICES_KEY, JSON.stringify(map));
}

// What each tab's choice was last seen under: tab id → { path, choice }. A tab
// whose path changed (saved under a name, renamed) carries its choice to the
// new path, so an imposed dialect never falls back to detection.
const seen = new Map();

function choiceOf(tab) {
  if (!tab.filePath) return tab.dialecteChoisi ?? 'auto';
  const last = seen.get(tab.id);
  if (last && last.path !== tab.filePath) {
    storeChoice(tab.filePath, last.choice);
    return last.choice;
  }
  return readDialectChoices()[tab.filePath] ?? 'auto';
}

// "auto", "fanuc" or "siemens840d": the choice of the active tab ("auto" without one).
export function dialectChoiceOfActiveTab() {
  const tab = activeTabRecord();
  if (!tab) return 'auto';
  const choice = choiceOf(tab);
  seen.set(tab.id, { path: tab.filePath ?? null, choice });
  for (const id of seen.keys()) if (!appState.tabs.some((t) => t.id === id)) seen.delete(id);
  return choice;
}

// Records `value` as the active tab's choice: in the tab, and for a file in
// the stored map.
export function recordDialectChoice(value) {
  const tab = activeTabRecord();
  if (!tab) return;
  if (tab.filePath) storeChoice(tab.filePath, value);
  tab.dialecteChoisi = value;
  seen.set(tab.id, { path: tab.filePath ?? null, choice: value });
}

// How the modal-state card and the tool-path viewer name the coordinate and
// feed modes (the core writes G90/G91 and G94/G95 whatever the dialect).
// Fanuc system A names them U/W or X/Z and G98/G99; systems B and C use the
// codes themselves.
export function fanucModeLabels(coord, avance, dialectNow = currentDialect(), system = currentCodeSystem()) {
  if (dialectNow !== 'fanuc' || system !== 'A') return { coord, avance };
  return {
    coord: coord === 'G91' ? 'U/W' : 'X/Z',
    avance: avance === 'G95' ? 'G99' : 'G98',
  };
}

// The text of an editor document (CodeMirror's Text) as one string, made
// once per document: the checks, the modal-state card, the tool path and the
// session backup of one pause share one copy of a long program.
const texts = new WeakMap();

export function textOf(doc) {
  let text = texts.get(doc);
  if (text === undefined) {
    text = doc.toString();
    texts.set(doc, text);
  }
  return text;
}

// Notes `text` as the text of `doc`, when the page has both already (a
// program read from its file): the string is then never made again.
export function rememberText(doc, text) {
  texts.set(doc, text);
}

// Whether the line `text` holds only white space (read without copying it).
const NOT_BLANK = /\S/;
export const isBlankLine = (text) => !NOT_BLANK.test(text);

// Whether `doc` holds only white space (read up to its first other character).
export function isBlank(doc) {
  for (const lines = doc.iterLines(); !lines.next().done;) if (!isBlankLine(lines.value)) return false;
  return true;
}

// The core's detection reads the first 400 lines of a program (blank lines
// count): only those go to it, so detecting a long program costs no more
// than a short one.
export const DETECTION_LINES = 400;

// The first DETECTION_LINES lines of `source`, a string or an editor document.
export function detectionHead(source) {
  if (typeof source !== 'string') return source.sliceString(0, source.line(Math.min(DETECTION_LINES, source.lines)).to);
  let end = -1;
  for (let n = 0; n < DETECTION_LINES; n += 1) {
    end = source.indexOf('\n', end + 1);
    if (end < 0) return source;
  }
  return source.slice(0, end);
}

// The core's dialect for `source` (a string or an editor document),
// "siemens840d" when the call fails.
export async function detectDialectOrSiemens(source, chemin = null) {
  try {
    return await detectDialect(detectionHead(source), chemin);
  } catch {
    return 'siemens840d';
  }
}

const FANUC_COMMENT = /\(([^)]*)\)?/g;

// A line cut into its code and its comment. Fanuc comments are parentheses
// (possibly unclosed) and a final ";"; otherwise a ";" outside a double-quoted
// string starts the comment.
export function splitCodeComment(line, dialectOfLine) {
  if (dialectOfLine === 'fanuc') {
    const comments = [];
    const code = line.replace(FANUC_COMMENT, (whole, inner) => {
      const text = inner.trim();
      if (text) comments.push(text);
      return ' ';
    }).replace(/;\s*$/, '');
    return { code, commentaire: comments.join(' · ') };
  }
  const at = commentStart(line);
  if (at < 0) return { code: line, commentaire: '' };
  return { code: line.slice(0, at), commentaire: line.slice(at + 1).trim() };
}

// The code of a line (splitCodeComment's `code`): a line without any
// character that starts a comment is its own code, read as it stands, so a
// program of a million lines is checked line by line without copies of them.
export function codeOf(line, dialectOfLine) {
  const commented = line.includes(';') || (dialectOfLine === 'fanuc' && line.includes('('));
  return commented ? splitCodeComment(line, dialectOfLine).code : line;
}

// The offset of the first ";" outside a double-quoted string, or -1.
export function commentStart(line) {
  let quoted = false;
  for (let i = 0; i < line.length; i++) {
    const c = line.charCodeAt(i);
    if (c === 34) quoted = !quoted;
    else if (c === 59 && !quoted) return i;
  }
  return -1;
}
