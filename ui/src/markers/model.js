// Change markers without the editor: from the line edit of the saved lines
// into the current ones, the marker of each line of the current text.
import { diffEdit } from '../diff/line-diff.js';

// The bound that keeps a recompute inside a keystroke: large gaps are cut at
// their unique lines first, then Myers' search gets this many diagonals;
// beyond them a gap shows as modified lines.
const STEPS = 2_000_000;

// The markers of the edit `ops` (flat triples from diffEdit) as sorted
// { line, kind } with lines of the current text counted from `firstLine`:
// kind "inserted", "modified" (runs of removed and added lines paired one to
// one) or "deleted" (removed lines only: the mark sits on the line above,
// even above the lines given, or on the first line when nothing is above).
export function markersFromOps(ops, firstLine = 1) {
  const markers = [];
  let lastB = -1;      // index in B of the last line seen in the current text
  let k = 0;
  while (k < ops.length) {
    if (ops[k] === 0) { lastB = ops[k + 2]; k += 3; continue; }
    let removed = 0;
    const added = [];
    while (k < ops.length && ops[k] !== 0) {
      if (ops[k] === 1) removed++;
      else added.push(ops[k + 2]);
      k += 3;
    }
    if (added.length === 0) {
      markers.push({ line: Math.max(1, lastB + firstLine), kind: 'deleted' });
      continue;
    }
    added.forEach((j, n) => markers.push({ line: j + firstLine, kind: n < removed ? 'modified' : 'inserted' }));
    lastB = added[added.length - 1];
  }
  // Two deletions cannot meet on one line, but a deletion can sit on a line
  // that is itself marked: keep the line's own mark.
  return markers.filter((m, i) => !(m.kind === 'deleted' && markers[i + 1]?.line === m.line)
    && !(m.kind === 'deleted' && markers[i - 1]?.line === m.line));
}

// The markers of the lines `current` against the lines `saved`, counted from `firstLine`.
export function changeMarkers(saved, current, firstLine = 1) {
  return markersFromOps(diffEdit(saved, current, { steps: STEPS }).ops, firstLine);
}
