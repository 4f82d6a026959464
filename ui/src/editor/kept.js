// The program checks' texts kept by the core: each check names the text it
// sends, and the next check of the same program sends only the lines changed
// since, not the whole program again. The editor tells every change of its
// text (`followChanges`), so the changes since each kept text are known.
import { ChangeSet } from '@codemirror/state';
import { validateKept } from '../commands.js';
import { textOf } from './dialect.js';

// As many texts as the core keeps.
const KEPT = 4;

// Names unlike those of the page before a reload, which the core may still keep.
const session = Math.random().toString(36).slice(2);
let counter = 0;

// The texts sent, newest last: { name, base (the text sent), latest (the
// editor's text since), changes (from base to latest) }.
const texts = [];

// The editor's text went from `before` to `after` through `changes`.
export function followChanges(before, changes, after) {
  for (const kept of texts) {
    if (kept.latest !== before) continue;
    kept.changes = kept.changes.compose(changes);
    kept.latest = after;
  }
}

// The lines of `base` that `changes` (from `base` to `doc`) touch, and the
// text of the lines of `doc` that replace them: { first, last, source }.
export function changedLines(base, changes, doc) {
  let fromA = Infinity;
  let toA = -1;
  let fromB = Infinity;
  let toB = -1;
  changes.iterChangedRanges((a1, a2, b1, b2) => {
    fromA = Math.min(fromA, a1);
    toA = Math.max(toA, a2);
    fromB = Math.min(fromB, b1);
    toB = Math.max(toB, b2);
  });
  if (toA < 0) fromA = toA = fromB = toB = 0;
  const first = doc.lineAt(fromB);
  const last = doc.lineAt(toB);
  return { first: first.number, last: base.lineAt(toA).number, source: doc.sliceString(first.from, last.to) };
}

// The request checking `doc`, with the lines changed since a text the core
// keeps when there is one (and `whole` is false), else with all its text; the
// text it names is followed from then on.
export function keptRequest(doc, whole = false) {
  const known = whole ? null : texts.findLast((kept) => kept.latest === doc);
  const texte = `${session}-${++counter}`;
  const request = known
    ? { texte, base: known.name, ...changedLines(known.base, known.changes, doc) }
    : { texte, base: null, first: 0, last: 0, source: textOf(doc) };
  texts.push({ name: texte, base: doc, latest: doc, changes: ChangeSet.empty(doc.length) });
  if (texts.length > KEPT) texts.shift();
  return request;
}

// A text the core did not keep (its request failed) is no base.
function forget(name) {
  const at = texts.findIndex((kept) => kept.name === name);
  if (at >= 0) texts.splice(at, 1);
}

async function send(request, dialect, chemin) {
  const { texte, base, first, last, source } = request;
  try {
    return await validateKept(texte, base, first, last, source, dialect, chemin);
  } catch (error) {
    forget(texte);
    throw error;
  }
}

// The core's findings on `doc` (validate's answer). A base the core no longer
// keeps, or any failure of a request that sent only lines, sends the whole text.
export async function validateDoc(doc, dialect, chemin) {
  const request = keptRequest(doc);
  if (request.base === null) return send(request, dialect, chemin);
  try {
    return await send(request, dialect, chemin);
  } catch {
    return send(keptRequest(doc, true), dialect, chemin);
  }
}
