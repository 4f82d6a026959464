// The part-family record, as the workspace keeps it (one entry of its list,
// mode "flat"), and the pure rules read from it. No DOM, no commands.
//
//   entry.modelFilePath  path of the model program, or null
//   entry.modelSource    its text (line endings as read; cut with splitLines)
//   entry.variables      [{ id, name, var_type, default_value, description,
//                          line, col_start, col_end, end_line, min, max }]
//                        positions in modelSource: `line` 0-based, `col_start`
//                        and `col_end` offsets in that line in UTF-16 units
//                        (end excluded); `default_value` is the text there
//   entry.scanResult     the folder scan: `files` are the parts, each
//                        { path, relative_path, status, values: { name → value },
//                          diff_count, diff_lines (0-based), error }
//
// A part's value of a variable is `values[name]`, the default when absent
// (`partValue`); the model part is the file whose path is modelFilePath,
// compared exactly (`isModelPart`); `orderedParts` gives the order of the
// list and the table.
import { splitLines } from '../diff/lines.js';

export const VARIABLE_NAME = /^[A-Za-z_]\w*$/;
const NUMBER = /^-?\d+(\.\d+)?$/;

// "Numeric" for a number (blanks around it allowed), else "Text".
export function guessType(text) {
  return NUMBER.test(text.trim()) ? 'Numeric' : 'Text';
}

// The name proposed for `text` marked on `line` (0-based).
export function proposeName(text, line) {
  const t = text.trim();
  if (!NUMBER.test(t) && t.length <= 12 && VARIABLE_NAME.test(t)) return t.toLowerCase();
  return `var_L${line + 1}`;
}

// A new variable over `text` at `line`, columns `colStart`…`colEnd`.
export function newVariable({ id, name, text, description = null, line, colStart, colEnd, type = guessType(text) }) {
  return {
    id, name, var_type: type, default_value: text, description: description || null,
    line, col_start: colStart, col_end: colEnd, end_line: null, min: null, max: null,
  };
}

// `variables` with `default_value` taken from `source` at their columns; a
// variable whose line is missing or whose clamped span is empty is kept as is.
export function withDefaults(source, variables) {
  const lines = splitLines(source ?? '');
  return variables.map((v) => {
    const text = lines[v.line];
    if (text === undefined) return v;
    const s = Math.min(v.col_start, text.length);
    const e = Math.min(v.col_end, text.length);
    return s < e ? { ...v, default_value: text.slice(s, e) } : v;
  });
}

// The model handed to the folder scan.
export function scanModel(entry) {
  return {
    id: entry.id, name: entry.name, description: null, source: entry.modelSource ?? '',
    variables: entry.variables ?? [], created_at: '', updated_at: '',
  };
}

// The time as the family files write it: ISO 8601 UTC with milliseconds.
export const nowText = (date = new Date()) => date.toISOString();

// The family file of `model` with the editor's `text` and `variables` (positions
// in that text): the stored source is the text the variables point into.
export function familyFile(model, text, variables, id, date = new Date()) {
  const saved = { ...model, source: text, variables, updated_at: nowText(date) };
  return { id, name: model.name, model: saved, variants: [] };
}

// ----- Parts -----

export const isModelPart = (entry, file) => Boolean(entry.modelFilePath) && file.path === entry.modelFilePath;

// The parts in the order of the list and table: the model part first, then by
// relative path in the user's locale order.
export function orderedParts(entry, collator = new Intl.Collator()) {
  const files = entry.scanResult?.files ?? [];
  const model = files.filter((f) => isModelPart(entry, f));
  const others = files.filter((f) => !isModelPart(entry, f))
    .sort((a, b) => collator.compare(a.relative_path, b.relative_path));
  return [...model, ...others];
}

// The part's value of `variable`: { kind, text }. kind "model" (the model
// part: the default), "same" (the default), "own" (a value of its own),
// "missing" (its line does not match the model: no value can be read).
export function partValue(entry, file, variable, diffLines = new Set(file.diff_lines ?? [])) {
  const model = isModelPart(entry, file);
  if (!model && (file.error || file.status === 'Incompatible' || diffLines.has(variable.line))) {
    return { kind: 'missing', text: '' };
  }
  if (model) return { kind: 'model', text: variable.default_value };
  const value = file.values?.[variable.name];
  if (value === undefined) return { kind: 'same', text: '' };
  return { kind: value === variable.default_value ? 'same' : 'own', text: value };
}

const N_WORD = /^\s*([Nn]\d+)/;

// The block number a line begins with ("N30"), or null.
export const nWord = (line) => N_WORD.exec(line ?? '')?.[1] ?? null;

// "1 ligne", "3 lignes": the state texts are French; the page translates
// them as they are drawn.
const lignes = (n) => `${n} ${n > 1 ? 'lignes' : 'ligne'}`;

// The part's state { couleur, etat, raison }; `modelLines` is the model
// cut once for every part.
export function etatPiece(entry, file, modelLines = splitLines(entry.modelSource ?? '')) {
  if (isModelPart(entry, file)) return { couleur: 'ref', etat: 'modèle', raison: 'programme de référence' };
  if (file.error) return { couleur: 'abs', etat: 'illisible', raison: file.error };
  if (!entry.modelFilePath) return { couleur: 'ok', etat: '—', raison: 'choisissez le programme modèle' };
  if (file.status === 'Incompatible') {
    return { couleur: 'abs', etat: 'programme différent', raison: `${lignes(file.diff_count)} ne correspondent pas au modèle` };
  }
  if (file.diff_count > 0) {
    const first = (file.diff_lines ?? []).slice(0, 3).map((d) => {
      const n = nWord(modelLines[d]);
      return n ? `ligne ${d + 1} (${n})` : `ligne ${d + 1}`;
    });
    const more = (file.diff_lines ?? []).length > 3 ? '…' : '';
    return { couleur: 'mod', etat: `${lignes(file.diff_count)} hors variables`, raison: first.join(', ') + more };
  }
  const own = (entry.variables ?? []).filter((v) => {
    const value = file.values?.[v.name];
    return value !== undefined && value !== v.default_value;
  }).map((v) => v.name);
  if (own.length) return { couleur: 'ok', etat: 'valeurs propres', raison: own.join(', ') };
  return { couleur: 'ok', etat: 'identique au modèle', raison: '' };
}

// Whether the part is one the alignment would change.
export const toAlign = (entry, file) => !isModelPart(entry, file) && !file.error
  && file.status !== 'Incompatible' && file.diff_count > 0;
