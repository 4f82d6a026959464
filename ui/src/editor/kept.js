// The program texts kept by the core. Each command on the editor's text (its
// check, its tool path, its backup) names the text it sends; the next one on
// the same program sends only the lines changed since a text the core keeps,
// or no line at all when that text is the very one asked about. A name stands
// for one state of the text, whichever command sent it, so the core's few
// places serve every command. The editor tells every change of its text
// (`followChanges`), so the changes since each kept text are known.
import { validateCompactKept } from '../commands.js';
import { decodeFindings } from './checks.js';
import { textOf } from './dialect.js';

// As many texts as the core keeps; like the core, the text used last goes
// last, and a base goes after the text built on it.
const KEPT = 4;

// Names unlike those of the page before a reload, which the core may still keep.
const session = Math.random().toString(36).slice(2);
let counter = 0;

// The texts sent, least recently used first: { name, order (of sending),
// base (the text sent), latest (the editor's text since), changes (from base
// to latest, null while none), kept (the core answered the request that sent
// it), settled (a promise resolved once that request ended) }.
const texts = [];
// The texts whose request has not ended yet, by name (some may have left `texts`).
const sending = new Map();

// The editor's text went from `before` to `after` through `changes`.
export function followChanges(before, changes, after) {
  for (const kept of texts) {
    if (kept.latest !== before) continue;
    kept.changes = kept.changes ? kept.changes.compose(changes) : changes;
    kept.latest = after;
  }
}

// `doc` holds the very text of `same`, built apart (a document put whole in
// place of another): the texts the core keeps as `same` serve as `doc`.
export function keptAlsoAs(same, doc) {
  for (const kept of texts) {
    if (kept.base !== same || kept.latest !== same) continue;
    kept.base = doc;
    kept.latest = doc;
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

function touch(kept) {
  texts.splice(texts.indexOf(kept), 1);
  texts.push(kept);
}

// The name of a text for the core to keep as it reads it (read_file_kept);
// once the page holds that text as `doc`, `keptAs(name, doc)` notes it, and
// the commands on `doc` name it instead of sending it.
export const keptName = () => `${session}-${++counter}`;

export function keptAs(name, doc) {
  texts.push({ name, order: ++counter, base: doc, latest: doc, changes: null, kept: true, settled: Promise.resolve(), settle() {} });
  if (texts.length > KEPT) texts.shift();
}

// The text the core keeps that is `doc` itself, unchanged since.
const keptAsItIs = (doc) => texts.find((kept) => kept.kept && kept.latest === doc && kept.base === doc);

// The request { texte, base, first, last, source } naming `doc`: the name of
// the text the core keeps when it is `doc` itself (no line sent); else a new
// name with the lines changed since a text the core keeps; else (or when
// `whole`) a new name with all its text.
export function keptRequest(doc, whole = false) {
  const same = whole ? undefined : keptAsItIs(doc);
  if (same) {
    touch(same);
    return { texte: same.name, base: same.name, first: 0, last: 0, source: '' };
  }
  const usable = whole ? [] : texts.filter((kept) => kept.kept && kept.latest === doc);
  // The base sent last: the fewest lines changed since.
  const known = usable.reduce((newest, kept) => (!newest || kept.order > newest.order ? kept : newest), null);
  const texte = keptName();
  // The whole text, a long one built here, only when no kept text serves as a base.
  const request = known
    ? { texte, base: known.name, ...changedLines(known.base, known.changes, doc) }
    : { texte, base: null, first: 0, last: 0, source: textOf(doc) };
  let settle;
  const settled = new Promise((resolve) => { settle = resolve; });
  const text = { name: texte, order: counter, base: doc, latest: doc, changes: null, kept: false, settled, settle };
  texts.push(text);
  sending.set(texte, text);
  // As the core does: the base used again after the new text.
  if (known) touch(known);
  if (texts.length > KEPT) texts.shift();
  return request;
}

// The request naming `name` ended: the core keeps its text when `kept`, else
// it is no base.
export function settleKept(name, kept) {
  const text = sending.get(name) ?? texts.find((known) => known.name === name);
  sending.delete(name);
  if (!text) return;
  if (kept) text.kept = true;
  else if (texts.includes(text)) texts.splice(texts.indexOf(text), 1);
  text.settle();
}

// The core's refusals of a request's name: its base is not (or no longer)
// kept, or lacks the lines the request replaces. The core keeps a text before
// the command runs on it, so any other failure is the command's own (a
// program too large to check), on a text the core keeps.
const NAMING_FAILURES = ['texte de base inconnu', 'lignes absentes du texte de base'];
const namingFailure = (error) => NAMING_FAILURES.some((start) => String(error?.message ?? error).startsWith(start));

async function sendNamed(request, send) {
  try {
    const answer = await send(request);
    settleKept(request.texte, true);
    return answer;
  } catch (error) {
    settleKept(request.texte, !namingFailure(error));
    throw error;
  }
}

// The answer of `send(request)`, a command of the core on `doc` named by
// `request`. A text of `doc` still on its way to the core is waited for
// rather than sent again. A name the core refuses (its base no longer kept)
// sends the whole text; the command's own failure is its answer.
export async function sendKept(doc, send) {
  const known = (kept) => kept.latest === doc;
  const onItsWay = texts.findLast((kept) => known(kept) && !kept.kept);
  if (onItsWay && !texts.some((kept) => known(kept) && kept.kept)) await onItsWay.settled;
  const request = keptRequest(doc);
  if (request.base === null) return sendNamed(request, send);
  try {
    return await sendNamed(request, send);
  } catch (error) {
    if (!namingFailure(error)) throw error;
    return sendNamed(keptRequest(doc, true), send);
  }
}

// The answer of `ask(name)`, a question to the core about the very text of
// `doc` by the name it keeps it under, so the text does not cross again;
// null when the core keeps no such text (or no longer). Rejects as `ask`
// does for any other reason.
export async function askAboutKept(doc, ask) {
  const same = keptAsItIs(doc);
  if (!same) return null;
  touch(same);
  try {
    return await ask(same.name);
  } catch (error) {
    if (!namingFailure(error)) throw error;
    settleKept(same.name, false);
    return null;
  }
}

// The core's findings on `doc`, decoded (checks.js `decodeFindings`).
export async function validateDoc(doc, dialect, chemin) {
  return decodeFindings(await sendKept(doc, ({ texte, base, first, last, source }) =>
    validateCompactKept(texte, base, first, last, source, dialect, chemin)));
}
