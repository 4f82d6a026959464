// The side-by-side comparison without the page: the runs of differing lines
// of two texts, and the edits the arrows make, as ranges of an editor text
// (anything with `lines`, `length` and `line(n)` → { from, to }).
import { diffEdit, normalizeLine } from '../diff/line-diff.js';

// The bound on Myers' search for one comparison: 20 million diagonals, a few
// tenths of a second. The lines found once on each side anchor the search
// first, so only texts with long runs of repeated lines and thousands of
// differences reach it; the part left is then shown as one block and the
// comparison says it is approximate.
export const COMPARE_STEPS = 20_000_000;

// The runs of differing lines of `linesA` against `linesB`, lines compared
// after normalising (without block number with `ignoreN`, white space
// collapsed with `ignoreSpaces`). Answers { hunks, approximate }: each hunk
// { a, na, b, nb } holds the first line on each side (1-based) and the
// count of lines; a side without lines has its first line just after the
// last equal line before the hunk (so line a − 1 is where lines go in).
export function compareLines(linesA, linesB, { ignoreN = false, ignoreSpaces = true } = {}) {
  const normal = (lines) => (ignoreN || ignoreSpaces ? lines.map((l) => normalizeLine(l, ignoreN, ignoreSpaces)) : lines);
  const { ops, approximate } = diffEdit(normal(linesA), normal(linesB), { steps: COMPARE_STEPS });
  return { hunks: hunksOf(ops), approximate };
}

// The hunks of an edit (flat triples of diffEdit).
export function hunksOf(ops) {
  const hunks = [];
  let nextA = 0;   // index of the line after the last one seen on each side
  let nextB = 0;
  let open = null;
  for (let k = 0; k < ops.length; k += 3) {
    const kind = ops[k];
    if (kind === 0) {
      if (open) hunks.push(open);
      open = null;
      nextA = ops[k + 1] + 1;
      nextB = ops[k + 2] + 1;
      continue;
    }
    open ??= { a: nextA + 1, na: 0, b: nextB + 1, nb: 0 };
    if (kind === 1) { open.na++; nextA = ops[k + 1] + 1; } else { open.nb++; nextB = ops[k + 2] + 1; }
  }
  if (open) hunks.push(open);
  return hunks;
}

// The side a hunk's arrow writes to, and the one it reads from.
export const SIDES = { right: { from: 'a', to: 'b' }, left: { from: 'b', to: 'a' } };

// The change that removes lines first..last (1-based) of `doc` with one line
// break: the one before them, or after them when they start the text.
export function deleteLinesChange(doc, first, last) {
  if (first > 1) return { from: doc.line(first - 1).to, to: doc.line(last).to };
  return { from: 0, to: last < doc.lines ? doc.line(last + 1).from : doc.length };
}

// The change that puts `text` (one or more lines) in as new lines after line
// `after` of `doc` (0: before the first line).
export function insertLinesChange(doc, after, text) {
  if (after === 0) return { from: 0, insert: `${text}\n` };
  return { from: doc.line(after).to, insert: `\n${text}` };
}

// The text of lines first..last of `doc`, joined by line feeds.
function linesText(doc, first, last) {
  return doc.sliceString(doc.line(first).from, doc.line(last).to);
}

// The change one hunk makes on the side it is applied to: `source` is the
// text of the side it comes from, `target` the other; `direction` "right"
// (left to right) or "left". Lines present on both sides are replaced; lines
// only on the target side are deleted; lines only on the source side go in
// after the target's last equal line.
export function hunkChange(hunk, direction, source, target) {
  const { from, to } = SIDES[direction];
  const count = { a: hunk.na, b: hunk.nb };
  const first = { a: hunk.a, b: hunk.b };
  if (count[from] === 0) return deleteLinesChange(target, first[to], first[to] + count[to] - 1);
  const text = linesText(source, first[from], first[from] + count[from] - 1);
  if (count[to] === 0) return insertLinesChange(target, first[to] - 1, text);
  return { from: target.line(first[to]).from, to: target.line(first[to] + count[to] - 1).to, insert: text };
}

// The change copying line `line` of the source side: it replaces the k-th
// line of the hunk's target side when there is one, else it goes in after
// the hunk's target lines (so copied lines keep their order).
export function lineCopyChange(hunk, direction, line, source, target) {
  const { from, to } = SIDES[direction];
  const k = line - (from === 'a' ? hunk.a : hunk.b);
  const first = to === 'a' ? hunk.a : hunk.b;
  const count = to === 'a' ? hunk.na : hunk.nb;
  const text = linesText(source, line, line);
  if (k < count) {
    const paired = target.line(first + k);
    return { from: paired.from, to: paired.to, insert: text };
  }
  return insertLinesChange(target, first + count - 1, text);
}
