// One program set line against line with its model, as the step view of a
// machine and the side-by-side comparison show it, and the single-line moves
// that carry model lines over into the program.
import { diffOps, normalizeLine } from '../diff/line-diff.js';

// A program set against its model: both texts' lines, their normalised
// forms (kept in step with the edits, so a redraw normalises nothing again)
// and the entries { type, lineA, lineB, kind } of the last alignment, `kind`
// being "removed" (a model line the file lacks), "added" (a file line the
// model lacks), "equal-diff" (paired lines whose raw texts still differ once
// trimmed) or null.
export function pairing(modelLines, fileLines, ignoreN, ignoreSpaces) {
  const normal = (line) => normalizeLine(line, ignoreN, ignoreSpaces);
  const p = { modelLines, fileLines, normA: modelLines.map(normal), normB: fileLines.map(normal), entries: [] };
  align(p);
  return p;
}

const TYPES = ['equal', 'removed', 'added'];

// Aligns the normalised lines again; answers the entries.
export function align(p) {
  const ops = diffOps(p.normA, p.normB);
  const entries = new Array(ops.length / 3);
  for (let k = 0, e = 0; k < ops.length; k += 3, e++) {
    const type = TYPES[ops[k]];
    const lineA = ops[k + 1] < 0 ? null : ops[k + 1] + 1;
    const lineB = ops[k + 2] < 0 ? null : ops[k + 2] + 1;
    const kind = type !== 'equal' ? type
      : p.modelLines[lineA - 1].trim() !== p.fileLines[lineB - 1].trim() ? 'equal-diff' : null;
    entries[e] = { type, lineA, lineB, kind };
  }
  p.entries = entries;
  return entries;
}

// The number of differences as the step view counts them: each run of
// removed and added entries counts its longer side, each equal-diff entry 1.
export function runDifferences(entries) {
  let count = 0;
  let removed = 0;
  let added = 0;
  for (const entry of entries) {
    if (entry.type === 'removed') removed += 1;
    else if (entry.type === 'added') added += 1;
    else {
      count += Math.max(removed, added) + (entry.kind ? 1 : 0);
      removed = 0;
      added = 0;
    }
  }
  return count + Math.max(removed, added);
}

// The file line (1-based) after which a model line of entry `i` goes: the
// file line of the nearest earlier entry that has one, 0 for the top.
function anchorOf(entries, i) {
  for (let k = i - 1; k >= 0; k--) if (entries[k].lineB !== null) return entries[k].lineB;
  return 0;
}

// Carries entry `i` of the last alignment over into the file lines: a
// removed entry inserts its model line, an added one deletes its file line,
// an equal-diff one takes the model line. Answers the edit made, or null when
// there was none: { type "inserer", ancre (the file line before, or null),
// ligne }, { type "supprimer", avant } or { type "remplacer", avant, apres }.
export function applyEntry(p, i) {
  const entry = p.entries[i];
  if (!entry || !entry.kind) return null;
  const { modelLines, fileLines, normA, normB } = p;
  if (entry.kind === 'removed') {
    const at = anchorOf(p.entries, i);
    const ligne = modelLines[entry.lineA - 1];
    fileLines.splice(at, 0, ligne);
    normB.splice(at, 0, normA[entry.lineA - 1]);
    return { type: 'inserer', ancre: at === 0 ? null : fileLines[at - 1], ligne };
  }
  if (entry.kind === 'added') {
    const [avant] = fileLines.splice(entry.lineB - 1, 1);
    normB.splice(entry.lineB - 1, 1);
    return { type: 'supprimer', avant };
  }
  const avant = fileLines[entry.lineB - 1];
  const apres = modelLines[entry.lineA - 1];
  fileLines[entry.lineB - 1] = apres;
  normB[entry.lineB - 1] = normA[entry.lineA - 1];
  return { type: 'remplacer', avant, apres };
}

// Carries over entries `from` to `to` (inclusive), the last first so that the
// earlier positions stay valid; answers the number of entries taken.
export function applyBlock(p, from, to) {
  let n = 0;
  for (let i = to; i >= from; i--) {
    const entry = p.entries[i];
    if (entry.kind === 'equal-diff' && p.modelLines[entry.lineA - 1].trim() === p.fileLines[entry.lineB - 1].trim()) continue;
    if (applyEntry(p, i)) n += 1;
  }
  return n;
}

// The runs of two or more consecutive marked entries, as [from, to] pairs.
export function blocksOf(entries) {
  const blocks = [];
  let start = -1;
  for (let i = 0; i <= entries.length; i++) {
    const marked = i < entries.length && entries[i].kind;
    if (marked && start < 0) start = i;
    if (!marked && start >= 0) {
      if (i - start >= 2) blocks.push([start, i - 1]);
      start = -1;
    }
  }
  return blocks;
}

// Plays `edits` again on another program's text: a line is found when exactly
// one line equals it once both are trimmed. Answers the new text (lines joined
// by line feeds), or null when one edit cannot be played.
export function replayEdits(lines, edits) {
  const out = [...lines];
  const counts = new Map();
  const add = (line, d) => {
    const key = line.trim();
    counts.set(key, (counts.get(key) ?? 0) + d);
  };
  for (const line of out) add(line, 1);
  const find = (line) => {
    const key = line.trim();
    if (counts.get(key) !== 1) return -1;
    return out.findIndex((x) => x.trim() === key);
  };
  for (const edit of edits) {
    if (edit.type === 'inserer') {
      let at = 0;
      if (edit.ancre !== null) {
        const k = find(edit.ancre);
        if (k < 0) return null;
        at = k + 1;
      }
      if (at < out.length && out[at].trim() === edit.ligne.trim()) return null;
      out.splice(at, 0, edit.ligne);
      add(edit.ligne, 1);
      continue;
    }
    const k = find(edit.avant);
    if (k < 0) return null;
    add(edit.avant, -1);
    if (edit.type === 'supprimer') out.splice(k, 1);
    else {
      out[k] = edit.apres;
      add(edit.apres, 1);
    }
  }
  return out.join('\n');
}
