// The line difference that aligns one text's lines on another's: common
// prefix and suffix, the full table for small gaps, Myers' bisection beyond.
// Memory stays linear beyond the table; an optional step budget bounds the
// time, past which a gap is reported as removed then added as a whole.

// Gaps of at most this many table cells are aligned with the full table, so
// that ties between equally long alignments fall as the table's walk decides.
const TABLE_CELLS = 4_000_000;

// The edit being built: triples (kind 0 equal / 1 removed / 2 added, index
// in A or -1, index in B or -1) in one typed array, in order.
class Edit {
  constructor(size) {
    this.ops = new Int32Array(3 * size);
    this.length = 0;
  }

  push(kind, i, j) {
    this.ops[this.length++] = kind;
    this.ops[this.length++] = i;
    this.ops[this.length++] = j;
  }
}

// Longest common subsequence by the full table, walked back from the ends:
// an unequal pair goes to "added" when B still has lines and dropping B's line
// keeps at least as long a subsequence as dropping A's.
function tableDiff(a, aLo, aHi, b, bLo, bHi, out) {
  const n = aHi - aLo;
  const m = bHi - bLo;
  const width = m + 1;
  const table = new Int32Array((n + 1) * width);
  for (let i = 1; i <= n; i++) {
    const ai = a[aLo + i - 1];
    for (let j = 1; j <= m; j++) {
      table[i * width + j] = ai === b[bLo + j - 1]
        ? table[(i - 1) * width + j - 1] + 1
        : Math.max(table[(i - 1) * width + j], table[i * width + j - 1]);
    }
  }
  const back = [];
  let i = n;
  let j = m;
  while (i > 0 || j > 0) {
    if (i > 0 && j > 0 && a[aLo + i - 1] === b[bLo + j - 1]) {
      back.push(0, aLo + i - 1, bLo + j - 1);
      i--; j--;
    } else if (j > 0 && (i === 0 || table[i * width + j - 1] >= table[(i - 1) * width + j])) {
      back.push(2, -1, bLo + j - 1);
      j--;
    } else {
      back.push(1, aLo + i - 1, -1);
      i--;
    }
  }
  for (let k = back.length - 3; k >= 0; k -= 3) out.push(back[k], back[k + 1], back[k + 2]);
}

// The middle of an optimal edit path between a[aLo,aHi) and b[bLo,bHi)
// (Myers' bisection), as [x, y] offsets into both ranges; null when the
// budget of diagonals ({ left }) runs out first.
function middleSnake(a, aLo, aHi, b, bLo, bHi, budget) {
  const n = aHi - aLo;
  const m = bHi - bLo;
  const maxD = Math.ceil((n + m) / 2);
  const offset = maxD;
  const length = 2 * maxD + 2;
  const v1 = new Int32Array(length).fill(-1);
  const v2 = new Int32Array(length).fill(-1);
  v1[offset + 1] = 0;
  v2[offset + 1] = 0;
  const delta = n - m;
  const front = delta % 2 !== 0;
  let k1start = 0; let k1end = 0; let k2start = 0; let k2end = 0;
  for (let d = 0; d < maxD; d++) {
    budget.left -= 2 * d + 2;
    if (budget.left < 0) return null;
    for (let k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
      const k1o = offset + k1;
      let x1 = k1 === -d || (k1 !== d && v1[k1o - 1] < v1[k1o + 1]) ? v1[k1o + 1] : v1[k1o - 1] + 1;
      let y1 = x1 - k1;
      while (x1 < n && y1 < m && a[aLo + x1] === b[bLo + y1]) { x1++; y1++; }
      v1[k1o] = x1;
      if (x1 > n) k1end += 2;
      else if (y1 > m) k1start += 2;
      else if (front) {
        const k2o = offset + delta - k1;
        if (k2o >= 0 && k2o < length && v2[k2o] !== -1 && x1 >= n - v2[k2o]) return [x1, y1];
      }
    }
    for (let k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
      const k2o = offset + k2;
      let x2 = k2 === -d || (k2 !== d && v2[k2o - 1] < v2[k2o + 1]) ? v2[k2o + 1] : v2[k2o - 1] + 1;
      let y2 = x2 - k2;
      while (x2 < n && y2 < m && a[aHi - x2 - 1] === b[bHi - y2 - 1]) { x2++; y2++; }
      v2[k2o] = x2;
      if (x2 > n) k2end += 2;
      else if (y2 > m) k2start += 2;
      else if (!front) {
        const k1o = offset + delta - k2;
        if (k1o >= 0 && k1o < length && v1[k1o] !== -1) {
          const x1 = v1[k1o];
          const y1 = offset + x1 - k1o;
          if (x1 >= n - x2) return [x1, y1];
        }
      }
    }
  }
  return null;
}

// Appends the edit of a[aLo,aHi) into b[bLo,bHi) to `out`.
function diffRange(a, aLo, aHi, b, bLo, bHi, out, cells, budget) {
  while (aLo < aHi && bLo < bHi && a[aLo] === b[bLo]) { out.push(0, aLo, bLo); aLo++; bLo++; }
  // The common tail is contiguous: it is written after the middle.
  const aEnd = aHi;
  while (aLo < aHi && bLo < bHi && a[aHi - 1] === b[bHi - 1]) { aHi--; bHi--; }
  const tailB = bHi;
  if (aLo === aHi) for (let j = bLo; j < bHi; j++) out.push(2, -1, j);
  else if (bLo === bHi) for (let i = aLo; i < aHi; i++) out.push(1, i, -1);
  else if ((aHi - aLo + 1) * (bHi - bLo + 1) <= cells) tableDiff(a, aLo, aHi, b, bLo, bHi, out);
  else {
    const split = middleSnake(a, aLo, aHi, b, bLo, bHi, budget);
    if (split) {
      diffRange(a, aLo, aLo + split[0], b, bLo, bLo + split[1], out, cells, budget);
      diffRange(a, aLo + split[0], aHi, b, bLo + split[1], bHi, out, cells, budget);
    } else {
      for (let i = aLo; i < aHi; i++) out.push(1, i, -1);
      for (let j = bLo; j < bHi; j++) out.push(2, -1, j);
    }
  }
  for (let i = aHi, j = tailB; i < aEnd; i++, j++) out.push(0, i, j);
}

// The edit of the lines `a` into the lines `b` as flat triples (kind 0 equal,
// 1 removed, 2 added; index in A or -1; index in B or -1) in an Int32Array;
// `tableCells` bounds the gaps aligned with the full table, `steps` the
// diagonals Myers' search may visit in all (a gap left when they run out is
// reported as removed then added).
export function diffOps(a, b, tableCells = TABLE_CELLS, steps = Infinity) {
  const out = new Edit(a.length + b.length);
  diffRange(a, 0, a.length, b, 0, b.length, out, tableCells, { left: steps });
  return out.ops.subarray(0, out.length);
}

const KINDS = ['equal', 'removed', 'added'];

// The edit of the lines `a` into the lines `b`, lines compared exactly, as
// entries { type, lineA, lineB, text } from the first line to the last
// (numbers 1-based, null where the line is on one side only).
export function diffLines(a, b) {
  const ops = diffOps(a, b);
  const entries = [];
  for (let k = 0; k < ops.length; k += 3) {
    const [kind, i, j] = [ops[k], ops[k + 1], ops[k + 2]];
    entries.push({
      type: KINDS[kind],
      lineA: i < 0 ? null : i + 1,
      lineB: j < 0 ? null : j + 1,
      text: i < 0 ? b[j] : a[i],
    });
  }
  return entries;
}
