// The line difference that aligns one text's lines on another's: common
// prefix and suffix, the full table for small gaps, lines found once on each
// side as anchors for large ones, Myers' bisection where no anchor is left.
// Memory stays linear beyond the table; an optional step budget bounds the
// time, past which a gap is reported as removed then added as a whole (and
// the edit is marked approximate).

// Gaps of at most this many table cells are aligned with the full table, so
// that ties between equally long alignments fall as the table's walk decides.
// 250,000 cells of 4 bytes: 1 MB at most.
const TABLE_CELLS = 250_000;

// Gaps of more lines than this (both sides together) that do not fit the
// table are first cut at their unique lines: a program's lines are mostly
// unique (block numbers, coordinates), so a few hundred scattered changes in
// 100,000 lines cost a pass over the lines instead of Myers' D × N.
const ANCHOR_LINES = 1000;

// Work items of the alignment, done from a stack so that neither many
// anchors nor a deep bisection can exhaust the call stack.
const RANGE = 0;
const SAME = 1;

// The edit being built: triples (kind 0 equal / 1 removed / 2 added, index
// in A or -1, index in B or -1) in one typed array, in order; `approximate`
// when a gap was given up for lack of budget.
class Edit {
  constructor(size) {
    this.ops = new Int32Array(3 * size);
    this.length = 0;
    this.approximate = false;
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
  for (let d = 0; d <= maxD; d++) {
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

// FNV-1a hashes of lines[lo,hi) into `out` at the same indexes.
function hashLines(lines, lo, hi, out) {
  for (let k = lo; k < hi; k++) {
    const line = lines[k];
    let hash = 0x811c9dc5 | 0;
    for (let c = 0; c < line.length; c++) hash = Math.imul(hash ^ line.charCodeAt(c), 0x01000193);
    out[k] = hash;
  }
  return out;
}

// Gives each of lines[lo,hi) its number in `ids` (in place of its hash):
// the number of the first equal line met in the table, else a new one.
function numberLines(lines, lo, hi, ids, table) {
  const { slots, hashes, texts, mask } = table;
  for (let k = lo; k < hi; k++) {
    const hash = ids[k];
    let slot = hash & mask;
    let id = slots[slot];
    while (id >= 0 && (hashes[slot] !== hash || texts[id] !== lines[k])) {
      slot = (slot + 1) & mask;
      id = slots[slot];
    }
    if (id < 0) {
      id = texts.length;
      slots[slot] = id;
      hashes[slot] = hash;
      texts.push(lines[k]);
    }
    ids[k] = id;
  }
}

// The lines a[aLo,aHi) and b[bLo,bHi) as numbers, equal lines sharing one
// (hash of the characters, open addressing, the text compared on a hash
// match): the alignment then compares numbers, and finding the lines that
// occur once takes typed arrays instead of maps of texts. Answers
// { a, b, distinct } with arrays as long as the texts (the numbers stand at
// the same indexes; outside the ranges they are 0 and never read).
function intern(a, aLo, aHi, b, bLo, bHi) {
  let size = 16;
  while (size < 2 * (aHi - aLo + bHi - bLo)) size *= 2;
  const table = { slots: new Int32Array(size).fill(-1), hashes: new Int32Array(size), texts: [], mask: size - 1 };
  const idsA = hashLines(a, aLo, aHi, new Int32Array(a.length));
  const idsB = hashLines(b, bLo, bHi, new Int32Array(b.length));
  numberLines(a, aLo, aHi, idsA, table);
  numberLines(b, bLo, bHi, idsB, table);
  return { a: idsA, b: idsB, distinct: table.texts.length };
}

// The pairs (i, j) of lines found exactly once in a[aLo,aHi) and once in
// b[bLo,bHi), equal, longest chain increasing on both sides (patience
// sorting), as a flat Int32Array [i0, j0, i1, j1, …]. `seen` holds two
// arrays indexed by line number, -1 everywhere, and is left so.
function uniqueAnchors(a, aLo, aHi, b, bLo, bHi, seen) {
  const { inA, inB } = seen; // index of the line on its side, -2 when repeated
  for (let i = aLo; i < aHi; i++) inA[a[i]] = inA[a[i]] === -1 ? i : -2;
  for (let j = bLo; j < bHi; j++) {
    if (inA[b[j]] >= 0) inB[b[j]] = inB[b[j]] === -1 ? j : -2;
  }
  const pairI = new Int32Array(Math.min(aHi - aLo, bHi - bLo));
  const pairJ = new Int32Array(pairI.length);
  let count = 0;
  for (let i = aLo; i < aHi; i++) {
    if (inA[a[i]] === i && inB[a[i]] >= 0) { pairI[count] = i; pairJ[count++] = inB[a[i]]; }
  }
  for (let i = aLo; i < aHi; i++) { inA[a[i]] = -1; inB[a[i]] = -1; }
  // Longest increasing run of B indices: tails[k] is the pair ending the best
  // chain of length k + 1, back[p] the pair before p in its chain.
  const tails = new Int32Array(count);
  const back = new Int32Array(count);
  let length = 0;
  for (let p = 0; p < count; p++) {
    let lo = 0;
    let hi = length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (pairJ[tails[mid]] < pairJ[p]) lo = mid + 1; else hi = mid;
    }
    back[p] = lo > 0 ? tails[lo - 1] : -1;
    tails[lo] = p;
    if (lo === length) length++;
  }
  const chain = new Int32Array(2 * length);
  for (let k = length - 1, p = length > 0 ? tails[length - 1] : -1; k >= 0; k--, p = back[p]) {
    chain[2 * k] = pairI[p];
    chain[2 * k + 1] = pairJ[p];
  }
  return chain;
}

// Appends the edit of a[aLo,aHi) into b[bLo,bHi) to `out`: each range first
// loses its common head and tail; the rest goes to the table, the anchors or
// the bisection. `a` and `b` hold line numbers (see intern).
function diffInto(a, b, range, out, cells, budget, distinct) {
  let seen = null;
  const work = [[RANGE, ...range]];
  while (work.length > 0) {
    const item = work.pop();
    if (item[0] === SAME) {
      for (let k = 0; k < item[3]; k++) out.push(0, item[1] + k, item[2] + k);
      continue;
    }
    let [, aLo, aHi, bLo, bHi] = item;
    while (aLo < aHi && bLo < bHi && a[aLo] === b[bLo]) { out.push(0, aLo, bLo); aLo++; bLo++; }
    const aEnd = aHi;
    while (aLo < aHi && bLo < bHi && a[aHi - 1] === b[bHi - 1]) { aHi--; bHi--; }
    // The common tail comes after the middle: it is done after what is pushed next.
    if (aEnd > aHi) work.push([SAME, aHi, bHi, aEnd - aHi]);
    const n = aHi - aLo;
    const m = bHi - bLo;
    if (n === 0) for (let j = bLo; j < bHi; j++) out.push(2, -1, j);
    else if (m === 0) for (let i = aLo; i < aHi; i++) out.push(1, i, -1);
    else if ((n + 1) * (m + 1) <= cells) tableDiff(a, aLo, aHi, b, bLo, bHi, out);
    else {
      let anchors = null;
      if (n + m > ANCHOR_LINES) {
        seen ??= { inA: new Int32Array(distinct).fill(-1), inB: new Int32Array(distinct).fill(-1) };
        anchors = uniqueAnchors(a, aLo, aHi, b, bLo, bHi, seen);
      }
      if (anchors && anchors.length > 0) {
        // Gaps and runs of adjacent anchors pushed last first: the first gap is done first.
        let i = aHi;
        let j = bHi;
        for (let k = anchors.length - 2; k >= 0;) {
          if (anchors[k] + 1 < i || anchors[k + 1] + 1 < j) work.push([RANGE, anchors[k] + 1, i, anchors[k + 1] + 1, j]);
          let run = 1;
          while (k - 2 * run >= 0 && anchors[k - 2 * run] === anchors[k] - run && anchors[k - 2 * run + 1] === anchors[k + 1] - run) run++;
          i = anchors[k] - run + 1;
          j = anchors[k + 1] - run + 1;
          work.push([SAME, i, j, run]);
          k -= 2 * run;
        }
        if (aLo < i || bLo < j) work.push([RANGE, aLo, i, bLo, j]);
        continue;
      }
      const split = middleSnake(a, aLo, aHi, b, bLo, bHi, budget);
      if (split) {
        work.push([RANGE, aLo + split[0], aHi, bLo + split[1], bHi]);
        work.push([RANGE, aLo, aLo + split[0], bLo, bLo + split[1]]);
      } else {
        out.approximate = true;
        for (let i = aLo; i < aHi; i++) out.push(1, i, -1);
        for (let j = bLo; j < bHi; j++) out.push(2, -1, j);
      }
    }
  }
}

// The edit of the lines `a` into the lines `b`, lines compared exactly:
// { ops, approximate }. `ops` holds flat triples (kind 0 equal, 1 removed,
// 2 added; index in A or -1; index in B or -1) in an Int32Array.
// `tableCells` bounds the gaps aligned with the full table, `steps` the
// diagonals Myers' search may visit in all; a gap left when they run out is
// reported as removed then added, and `approximate` is then true.
export function diffEdit(a, b, { tableCells = TABLE_CELLS, steps = Infinity } = {}) {
  const out = new Edit(a.length + b.length);
  const n = a.length;
  const m = b.length;
  let head = 0;
  while (head < n && head < m && a[head] === b[head]) out.push(0, head, head++);
  let tail = 0;
  while (tail < n - head && tail < m - head && a[n - 1 - tail] === b[m - 1 - tail]) tail++;
  if (head < n - tail && head < m - tail) {
    const lines = intern(a, head, n - tail, b, head, m - tail);
    diffInto(lines.a, lines.b, [head, n - tail, head, m - tail], out, tableCells, { left: steps }, lines.distinct);
  } else {
    // Lines only removed or only added: nothing to align.
    for (let i = head; i < n - tail; i++) out.push(1, i, -1);
    for (let j = head; j < m - tail; j++) out.push(2, -1, j);
  }
  for (let k = tail; k > 0; k--) out.push(0, n - k, m - k);
  return { ops: out.ops.subarray(0, out.length), approximate: out.approximate };
}

// The triples of `diffEdit` alone.
export function diffOps(a, b, tableCells = TABLE_CELLS, steps = Infinity) {
  return diffEdit(a, b, { tableCells, steps }).ops;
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

// White space that collapsing and trimming would change: two in a row, any
// other than a blank, or a blank at either end.
const LOOSE_SPACE = /\s\s|[^\S ]|^\s|\s$/;

// A line as the comparisons see it: without its leading block number
// (ignoreN: optional blanks, N or n, digits, at most one blank) and with its
// white space collapsed to single blanks and trimmed (ignoreSpaces).
export function normalizeLine(line, ignoreN, ignoreSpaces) {
  let out = line;
  if (ignoreN) out = out.replace(/^\s*N\d+\s?/i, '');
  // Most lines are already so: they are kept as they are, without a copy.
  if (ignoreSpaces && LOOSE_SPACE.test(out)) out = out.replace(/\s+/g, ' ').trim();
  return out;
}

// The one change that turns `before` into `after`, leaving their common start
// and end alone: { from, to, insert } on `before` (from = to and "" when the
// texts are equal). What lies outside it (a selection, marks) stays in place.
export function spanChange(before, after) {
  const shorter = Math.min(before.length, after.length);
  let from = 0;
  while (from < shorter && before.charCodeAt(from) === after.charCodeAt(from)) from++;
  let to = before.length;
  let end = after.length;
  while (to > from && end > from && before.charCodeAt(to - 1) === after.charCodeAt(end - 1)) {
    to--;
    end--;
  }
  return { from, to, insert: after.slice(from, end) };
}
