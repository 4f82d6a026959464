// Find and replace without the page: the expression built from the panel's
// parameters, the preset patterns, the search history and the tabs a
// replacement across tabs concerns. No DOM here, so node tests load it.

// The preset patterns of the panel's ⚙ list. Block numbers are anchored at
// the start of every line, not only of the text.
export const PRESETS = [
  { label: 'Appels outils (T...)', pattern: 'T\\d+' },
  { label: 'Avances (F...)', pattern: 'F\\d+' },
  { label: 'Vitesses broche (S...)', pattern: 'S\\d+' },
  { label: 'Codes G', pattern: 'G\\d+(\\.\\d+)?' },
  { label: 'Codes M', pattern: 'M\\d+' },
  { label: 'Cycles Siemens', pattern: 'CYCLE\\d+' },
  { label: 'Variables R', pattern: 'R\\d+' },
  { label: 'Variables système ($...)', pattern: '\\$[A-Z]{2}_\\w+' },
  { label: 'Commentaires (;...)', pattern: ';.*' },
  { label: 'Numéros de bloc (N...)', pattern: '^N\\d+', eachLine: true },
  { label: 'Labels', pattern: '\\w+:' },
  { label: 'Sous-programmes (CALL/PCALL)', pattern: '(CALL|PCALL)\\s+\\w+' },
];

export const HISTORY_KEY = 'tornivex_searchHistory';
export const HISTORY_SIZE = 20;

// The scopes of a replacement: the active program, or several tabs.
export const SCOPES = ['current', 'same-folder', 'all-tabs'];

const SPECIAL = /[.*+?^${}()|[\]\\]/g;

// Whether `params` ({ search, regexp }) is a preset whose "^" means the start of each line.
function eachLine({ search, regexp }) {
  return Boolean(regexp) && PRESETS.some((preset) => preset.eachLine && preset.pattern === search);
}

// The source of the expression for `params` ({ search, caseSensitive,
// regexp, wholeWord }): the pattern as typed, or the text taken literally;
// a whole word is one with no word character just before or after it, so
// "#1" is found in "#1=5".
export function patternSource({ search, regexp, wholeWord }) {
  if (regexp) return search;
  const literal = search.replace(SPECIAL, '\\$&');
  return wholeWord ? `(?<!\\w)${literal}(?!\\w)` : literal;
}

function flagsOf(params, global) {
  return `${global ? 'g' : ''}${params.caseSensitive ? '' : 'i'}${eachLine(params) ? 'm' : ''}`;
}

// The global expression for `params`, or null when the pattern does not compile.
export function buildRegExp(params) {
  try {
    return new RegExp(patternSource(params), flagsOf(params, true));
  } catch {
    return null;
  }
}

// The expression that a whole selection must match to be replaced by
// "Remplacer": the pattern grouped, then anchored at both ends (so "T1|T2"
// does not accept "T1 X10"), on the selection alone; null when it does not compile.
export function anchoredRegExp(params) {
  try {
    return new RegExp(`^(?:${patternSource(params)})$`, params.caseSensitive ? '' : 'i');
  } catch {
    return null;
  }
}

// The history stored as `raw`: texts only, at most HISTORY_SIZE; unreadable is empty.
export function readHistory(raw) {
  try {
    const list = JSON.parse(raw ?? '[]');
    return Array.isArray(list) ? list.filter((entry) => typeof entry === 'string').slice(0, HISTORY_SIZE) : [];
  } catch {
    return [];
  }
}

// `history` with `text` put first (an equal entry moved), cut to HISTORY_SIZE;
// a blank text changes nothing.
export function addToHistory(history, text) {
  if (!text.trim()) return history;
  return [text, ...history.filter((entry) => entry !== text)].slice(0, HISTORY_SIZE);
}

// The folder of a file path: everything before its last "/".
export function folderOf(path) {
  return path.slice(0, Math.max(0, path.lastIndexOf('/')));
}

// The tabs a replacement across tabs concerns. "all-tabs": every tab.
// "same-folder": the tabs with a file in the active tab's folder (paths
// compared exactly), or the active tab alone when it has no file, since the
// question named the tabs of its folder.
export function tabsInScope(tabs, active, scope) {
  if (scope === 'all-tabs') return [...tabs];
  if (!active) return [];
  if (!active.filePath) return tabs.filter((tab) => tab === active);
  const folder = folderOf(active.filePath);
  return tabs.filter((tab) => tab.filePath && folderOf(tab.filePath) === folder);
}

// The index of the first of the ascending `values` above `pos` (their count when none is).
export function firstAbove(values, pos) {
  let low = 0;
  let high = values.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (values[mid] <= pos) low = mid + 1;
    else high = mid;
  }
  return low;
}

// The position (1-based) of the match to go to from the selection [from, to),
// among the non-empty matches { starts, ends } in order (at least one):
// forward the first starting at or after `to`, backward the last ending at or
// before `from`; past the last or the first, round to the other end.
export function positionFromCursor({ starts, ends }, { from, to }, forward) {
  if (forward) {
    const next = firstAbove(starts, to - 1);
    return next < starts.length ? next + 1 : 1;
  }
  const after = firstAbove(ends, from);
  return after > 0 ? after : ends.length;
}

// The position of the match after `current` (1-based, 0 for none) among `count`.
export function nextPosition(current, count) {
  return count === 0 ? 0 : (current % count) + 1;
}

// The position of the match before `current` among `count`.
export function previousPosition(current, count) {
  if (count === 0) return 0;
  return current <= 1 ? count : current - 1;
}
