// The two changes across a part family, planned without writing anything:
// a new value for one variable in every part that still holds the model's,
// and the model's lines put back where a part differs outside the variables.
// Each change entry keeps the text it was planned from (`lu`), so the write
// can refuse a part changed since.
import { lineSpan, splitLines } from '../diff/lines.js';
import { toLineFeeds } from '../tabs/paths.js';
import { isModelPart, nWord } from './family.js';

// How many times `value` stands in `line`, occurrences that overlap included.
function occurrences(line, value) {
  let n = 0;
  for (let at = line.indexOf(value); at >= 0; at = line.indexOf(value, at + 1)) n += 1;
  return n;
}

// Reads every part of the scan at once; `read(path)` resolves to the text or rejects.
function readAll(files, read) {
  return Promise.all(files.map((file) => read(file.path).then((text) => ({ text }), (error) => ({ error: String(error) }))));
}

// The value change of `variable` to `value`: one entry per part of the scan,
// in its order: { fi, nouveau, avant, apres, lu } for a part to change,
// { fi, raison } for a part left as it is.
export async function planChangerValeur(entry, variable, value, read) {
  const files = entry.scanResult?.files ?? [];
  const { line, name, default_value: model } = variable;
  const plan = files.map((fi) => {
    if (fi.error || fi.status === 'Incompatible') return { fi, raison: 'programme différent du modèle' };
    if ((fi.diff_lines ?? []).includes(line)) return { fi, raison: `ligne ${line + 1} différente du modèle` };
    const own = fi.values?.[name];
    if (own !== undefined && own !== model) return { fi, raison: `a sa propre valeur (${own}), non modifiée` };
    return { fi };
  });
  const toRead = plan.filter((p) => !p.raison);
  const texts = await readAll(toRead.map((p) => p.fi), read);
  toRead.forEach((p, k) => {
    const { text, error } = texts[k];
    if (error !== undefined) {
      p.raison = `illisible : ${error}`;
      return;
    }
    // The line is found and changed in place: a part is never cut into lines.
    const lf = toLineFeeds(text);
    const span = lineSpan(lf, line);
    if (!span) {
      p.raison = `pas de ligne ${line + 1}`;
      return;
    }
    const [start, end] = span;
    const own = lf.slice(start, end);
    const count = occurrences(own, model);
    if (count === 0) p.raison = `${model} introuvable ligne ${line + 1}`;
    else if (count > 1) p.raison = `${model} présent plusieurs fois ligne ${line + 1}`;
    else {
      const nouveau = lf.slice(0, start) + own.replace(model, () => value) + lf.slice(end);
      Object.assign(p, { nouveau, avant: model, apres: value, lu: text });
    }
  });
  return plan;
}

const NEUTRAL = /^O\d+\s*(\([^)]*\))?\s*;?$/i;

// A line that holds no machining: empty, a comment, or a program number.
function neutral(line) {
  const t = line.trim();
  return t === '' || t.startsWith(';') || (t.startsWith('(') && t.endsWith(')')) || NEUTRAL.test(t);
}

// The model's line `model` for the part's line `own`: a part keeps its own
// block number when both lines carry one.
function alignedLine(model, own) {
  const modelN = nWord(model);
  const ownN = nWord(own);
  if (!modelN || !ownN) return model;
  const ownEnd = own.indexOf(ownN) + ownN.length;
  const modelEnd = model.indexOf(modelN) + modelN.length;
  return own.slice(0, ownEnd) + model.slice(modelEnd);
}

// The alignment on the model: { plans, changements } with a plan per part to
// consider ({ fi, nouveau, lu } or { fi, raison }) and, per changed path, the
// list of "ligne {n} : {old} → {new}".
export async function planAligner(entry, read) {
  const model = splitLines(entry.modelSource ?? '');
  const variableLines = new Set((entry.variables ?? []).map((v) => v.line));
  const files = (entry.scanResult?.files ?? []).filter((fi) => !isModelPart(entry, fi) && fi.diff_count > 0);
  const plans = files.map((fi) => (fi.error || fi.status === 'Incompatible' ? { fi, raison: 'programme trop différent du modèle' } : { fi }));
  const toRead = plans.filter((p) => !p.raison);
  const texts = await readAll(toRead.map((p) => p.fi), read);
  const changements = new Map();
  toRead.forEach((p, k) => {
    const { text, error } = texts[k];
    if (error !== undefined) {
      p.raison = `illisible : ${error}`;
      return;
    }
    const lines = splitLines(text);
    if (lines.length !== model.length) {
      p.raison = 'pas le même nombre de lignes que le modèle';
      return;
    }
    const diff = p.fi.diff_lines ?? [];
    const held = diff.find((d) => variableLines.has(d));
    if (held !== undefined) {
      p.raison = `valeur d'une variable illisible ligne ${held + 1}`;
      return;
    }
    const changes = [];
    for (const m of diff) {
      if (m >= lines.length || (neutral(model[m]) && neutral(lines[m]))) continue;
      const next = alignedLine(model[m], lines[m]);
      if (next === lines[m]) continue;
      changes.push(`ligne ${m + 1} : ${lines[m].trim()} → ${next.trim()}`);
      lines[m] = next;
    }
    if (changes.length === 0) {
      p.raison = 'seuls des commentaires diffèrent';
      return;
    }
    changements.set(p.fi.path, changes);
    Object.assign(p, { nouveau: lines.join('\n'), lu: text });
  });
  return { plans, changements };
}

// The variables after `variable` took `value` in the model written: its end
// follows the new length, and the later variables of its line move with it.
export function shiftVariables(variables, variable, value) {
  const d = value.length - variable.default_value.length;
  return variables.map((v) => {
    if (v.name === variable.name) return { ...v, default_value: value, col_end: v.col_start + value.length };
    if (v.line === variable.line && v.col_start > variable.col_start) {
      return { ...v, col_start: v.col_start + d, col_end: v.col_end + d };
    }
    return v;
  });
}
