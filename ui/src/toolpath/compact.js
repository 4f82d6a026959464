// Reads the compact form of a tool path (the core's compute_toolpath_compact)
// into typed arrays, and gives back any record in the JSON form of
// compute_toolpath, so the page draws 100,000 moves without building 100,000
// objects and still reads one state or one segment as the JSON form has it.

const MOTIONS = ['G0', 'G1', 'G2', 'G3'];
const COORD_MODES = ['G90', 'G91'];
const FEED_MODES = ['G94', 'G95'];
const PLANES = ['G17', 'G18', 'G19'];
const SPINDLES = ['M5', 'M3', 'M4'];

// Offsets of each segment's numbers in `segNumbers`.
export const SEG = { sx: 0, sy: 1, sz: 2, ex: 3, ey: 4, ez: 5, cx: 6, cy: 7, cz: 8, feed: 9, size: 10 };

const finite = (v) => (Number.isFinite(v) ? v : null);

// The tool path of `buffer` (an ArrayBuffer in the compact form of
// toolpath/compact.h), with what the form leaves out filled in again:
// segNumbers (SEG per segment), stateNumbers (x, y, z, feed, speed),
// segInts (block_index, line_number, tool, tool name), stateInts (tool,
// d_offset, active_wcs, tool name, state line), segCodes (motion, has
// centre), stateCodes (motion, coord, feed mode, plane, spindle, coolant,
// css, diameter mode).
// Decoding a long program takes a while: `pause()` is awaited every few
// thousand records so the page keeps its frames (none by default).
export async function decodeToolpath(buffer, pause = null) {
  if (String.fromCharCode(...new Uint8Array(buffer, 0, 4)) !== 'TPC2') throw new Error('tool path: unknown compact form');
  const [nseg, nstate, nnon, ntext, textBytes, nStarts, nCentres, nFeeds, nSegInts, nPositions, nModal, nStateInts] =
    new Uint32Array(buffer, 4, 12);
  let at = 56;
  const take = (Type, count) => {
    const view = new Type(buffer, at, count);
    at = Math.ceil((at + count * Type.BYTES_PER_ELEMENT) / 8) * 8;
    return view;
  };
  const ends = take(Float64Array, nseg * 3);
  const starts = take(Float64Array, nStarts * 3);
  const centres = take(Float64Array, nCentres * 3);
  const feeds = take(Float64Array, nFeeds);
  const positions = take(Float64Array, nPositions * 3);
  const modal = take(Float64Array, nModal * 2);
  const blocks = take(Uint32Array, nseg);
  const givenSeg = take(Uint32Array, nSegInts * 3);
  const givenState = take(Uint32Array, nStateInts * 5);
  const nonTraceInts = take(Uint32Array, nnon * 2);
  const offsets = take(Uint32Array, ntext + 1);
  const segFlags = take(Uint8Array, nseg * 2);
  const stateFlags = take(Uint8Array, nstate * 2);
  const bytes = new Uint8Array(buffer, at, textBytes);
  const decoder = new TextDecoder();
  const texts = [];
  for (let i = 0; i < ntext; i += 1) texts.push(decoder.decode(bytes.subarray(offsets[i], offsets[i + 1])));

  const stateNumbers = new Float64Array(nstate * 5);
  const stateInts = new Uint32Array(nstate * 5);
  const stateCodes = new Uint8Array(nstate * 8);
  let pos = 0;
  let mod = 0;
  let given = 0;
  let seg = 0;
  let px = 0;
  let py = 0;
  let pz = 0;
  for (let i = 0; i < nstate; i += 1) {
    if (pause && (i & 8191) === 8191) await pause();
    const a = stateFlags[i * 2];
    const b = stateFlags[i * 2 + 1];
    const c = i * 8;
    stateCodes[c] = a & 3;
    stateCodes[c + 1] = (a >> 2) & 1;
    stateCodes[c + 2] = (a >> 3) & 1;
    stateCodes[c + 3] = (a >> 4) & 3;
    stateCodes[c + 4] = (a >> 6) & 3;
    stateCodes[c + 5] = b & 1;
    stateCodes[c + 6] = (b >> 1) & 1;
    stateCodes[c + 7] = (b >> 2) & 1;
    while (seg < nseg && blocks[seg] < i) seg += 1;
    while (seg < nseg && blocks[seg] === i) {
      px = ends[seg * 3];
      py = ends[seg * 3 + 1];
      pz = ends[seg * 3 + 2];
      seg += 1;
    }
    if (b & 8) {
      px = positions[pos * 3];
      py = positions[pos * 3 + 1];
      pz = positions[pos * 3 + 2];
      pos += 1;
    }
    const n = i * 5;
    stateNumbers[n] = px;
    stateNumbers[n + 1] = py;
    stateNumbers[n + 2] = pz;
    if (b & 16) {
      stateNumbers[n + 3] = modal[mod * 2];
      stateNumbers[n + 4] = modal[mod * 2 + 1];
      mod += 1;
    } else if (i > 0) {
      stateNumbers[n + 3] = stateNumbers[n - 2];
      stateNumbers[n + 4] = stateNumbers[n - 1];
    }
    if (b & 32) {
      for (let j = 0; j < 5; j += 1) stateInts[n + j] = givenState[given * 5 + j];
      given += 1;
    } else {
      for (let j = 0; j < 4; j += 1) stateInts[n + j] = stateInts[n - 5 + j];
      stateInts[n + 4] = stateInts[n - 1] + 1;
    }
  }

  const segNumbers = new Float64Array(nseg * SEG.size);
  const segInts = new Uint32Array(nseg * 4);
  const segCodes = new Uint8Array(nseg * 2);
  let start = 0;
  let centre = 0;
  let feed = 0;
  given = 0;
  for (let k = 0; k < nseg; k += 1) {
    if (pause && (k & 8191) === 8191) await pause();
    const flags = segFlags[k * 2 + 1];
    const o = k * SEG.size;
    const block = blocks[k];
    segCodes[k * 2] = segFlags[k * 2];
    segCodes[k * 2 + 1] = flags & 1;
    if (flags & 2) {
      segNumbers[o] = starts[start * 3];
      segNumbers[o + 1] = starts[start * 3 + 1];
      segNumbers[o + 2] = starts[start * 3 + 2];
      start += 1;
    } else {
      segNumbers[o] = segNumbers[o - SEG.size + 3];
      segNumbers[o + 1] = segNumbers[o - SEG.size + 4];
      segNumbers[o + 2] = segNumbers[o - SEG.size + 5];
    }
    segNumbers[o + 3] = ends[k * 3];
    segNumbers[o + 4] = ends[k * 3 + 1];
    segNumbers[o + 5] = ends[k * 3 + 2];
    if (flags & 1) {
      segNumbers[o + 6] = centres[centre * 3];
      segNumbers[o + 7] = centres[centre * 3 + 1];
      segNumbers[o + 8] = centres[centre * 3 + 2];
      centre += 1;
    }
    segNumbers[o + 9] = flags & 4 ? feeds[feed++] : stateNumbers[block * 5 + 3];
    segInts[k * 4] = block;
    if (flags & 8) {
      segInts[k * 4 + 1] = givenSeg[given * 3];
      segInts[k * 4 + 2] = givenSeg[given * 3 + 1];
      segInts[k * 4 + 3] = givenSeg[given * 3 + 2];
      given += 1;
    } else {
      segInts[k * 4 + 1] = block + 1;
      segInts[k * 4 + 2] = stateInts[block * 5];
      segInts[k * 4 + 3] = stateInts[block * 5 + 3];
    }
  }
  const nonTraces = [];
  for (let i = 0; i < nnon; i += 1) {
    nonTraces.push({ line_number: nonTraceInts[i * 2], raison: texts[nonTraceInts[i * 2 + 1]] });
  }
  return {
    segmentCount: nseg, stateCount: nstate, segNumbers, stateNumbers, segInts, stateInts, segCodes, stateCodes, texts, nonTraces,
  };
}

// A tool path with nothing in it: a blank text or a failed computation.
export function emptyToolpath() {
  return {
    segmentCount: 0, stateCount: 0, segNumbers: new Float64Array(0), stateNumbers: new Float64Array(0),
    segInts: new Uint32Array(0), stateInts: new Uint32Array(0), segCodes: new Uint8Array(0),
    stateCodes: new Uint8Array(0), texts: [], nonTraces: [],
  };
}

// Items compared between two looks at `pause`: a millisecond or two.
const ITEMS_BETWEEN_PAUSES = 1 << 18;

// Whether `a` and `b` hold the same items; numbers compare by their bits, so
// a missing value (NaN) equals itself. `pause()` is awaited between slices.
async function sameItems(a, b, pause) {
  const words = (t) => (t instanceof Float64Array ? new Uint32Array(t.buffer, t.byteOffset, t.length * 2) : t);
  const x = words(a);
  const y = words(b);
  if (x.length !== y.length) return false;
  for (let from = 0; from < x.length; from += ITEMS_BETWEEN_PAUSES) {
    if (from > 0 && pause) await pause();
    const to = Math.min(x.length, from + ITEMS_BETWEEN_PAUSES);
    for (let i = from; i < to; i += 1) if (x[i] !== y[i]) return false;
  }
  return true;
}

// Whether two tool paths have the same segments (moves, feeds, lines, tools):
// one drawing shows both. A few milliseconds of work on 100,000 equal
// segments, in slices between which `pause()` (if any) is awaited; moves
// that changed are told at the first that did.
export async function sameSegments(a, b, pause = null) {
  return a.segmentCount === b.segmentCount && await sameItems(a.segNumbers, b.segNumbers, pause)
    && await sameItems(a.segInts, b.segInts, pause) && await sameItems(a.segCodes, b.segCodes, pause);
}

// The smallest and largest x, y and z of the start and end points of
// segments [from, to), worked out once per tool path and range:
// { min: [x, y, z], max: [x, y, z] } (infinite when there is no point).
const extentsCache = new WeakMap();
export function extentsOf(tp, from, to) {
  const key = `${from}:${to}`;
  const known = extentsCache.get(tp)?.get(key);
  if (known) return known;
  const min = [Infinity, Infinity, Infinity];
  const max = [-Infinity, -Infinity, -Infinity];
  const f = tp.segNumbers;
  for (let i = from * SEG.size, end = to * SEG.size; i < end; i += SEG.size) {
    for (let k = 0; k < 6; k += 1) {
      const v = f[i + k];
      const axis = k % 3;
      if (v < min[axis]) min[axis] = v;
      if (v > max[axis]) max[axis] = v;
    }
  }
  const found = { min, max };
  if (!extentsCache.has(tp)) extentsCache.set(tp, new Map());
  extentsCache.get(tp).set(key, found);
  return found;
}

const optionalText = (tp, n) => (n ? tp.texts[n - 1] : null);

// Segment `i` as compute_toolpath writes it.
export function segmentRecord(tp, i) {
  const f = tp.segNumbers;
  const o = i * SEG.size;
  const point = (k) => [finite(f[o + k]), finite(f[o + k + 1]), finite(f[o + k + 2])];
  return {
    block_index: tp.segInts[i * 4],
    line_number: tp.segInts[i * 4 + 1],
    start: point(SEG.sx),
    end: point(SEG.ex),
    motion: MOTIONS[tp.segCodes[i * 2]],
    feed: finite(f[o + SEG.feed]),
    tool: tp.segInts[i * 4 + 2],
    arc_center: tp.segCodes[i * 2 + 1] ? point(SEG.cx) : null,
    tool_name: optionalText(tp, tp.segInts[i * 4 + 3]),
  };
}

// State `i` as compute_toolpath writes it.
export function stateRecord(tp, i) {
  const f = tp.stateNumbers;
  const u = tp.stateInts;
  const b = tp.stateCodes;
  return {
    x: finite(f[i * 5]),
    y: finite(f[i * 5 + 1]),
    z: finite(f[i * 5 + 2]),
    feed: finite(f[i * 5 + 3]),
    speed: finite(f[i * 5 + 4]),
    tool: u[i * 5],
    d_offset: u[i * 5 + 1],
    motion_mode: MOTIONS[b[i * 8]],
    coord_mode: COORD_MODES[b[i * 8 + 1]],
    feed_mode: FEED_MODES[b[i * 8 + 2]],
    plane: PLANES[b[i * 8 + 3]],
    spindle: SPINDLES[b[i * 8 + 4]],
    coolant: b[i * 8 + 5] === 1,
    active_wcs: tp.texts[u[i * 5 + 2]],
    tool_name: optionalText(tp, u[i * 5 + 3]),
    css: b[i * 8 + 6] === 1,
    diameter_mode: b[i * 8 + 7] === 1,
  };
}

// The line after which state `i` holds.
export const stateLine = (tp, i) => tp.stateInts[i * 5 + 4];

// The whole tool path in the JSON form of compute_toolpath.
export function toolpathRecord(tp) {
  return {
    segments: Array.from({ length: tp.segmentCount }, (_, i) => segmentRecord(tp, i)),
    states: Array.from({ length: tp.stateCount }, (_, i) => stateRecord(tp, i)),
    state_lines: Array.from({ length: tp.stateCount }, (_, i) => stateLine(tp, i)),
    non_traces: tp.nonTraces,
  };
}

// The last index below `count` whose key is at most `value`, or -1; keys
// grow with the index.
function lastAtMost(count, keyOf, value) {
  let lo = 0;
  let hi = count - 1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (keyOf(mid) <= value) lo = mid + 1;
    else hi = mid - 1;
  }
  return hi;
}

// Index of the state that holds after line `line` (1-based): the last one
// whose line is at most `line`, or -1.
export function stateIndexForLine(tp, line) {
  return lastAtMost(tp.stateCount, (i) => stateLine(tp, i), line);
}

const segmentLine = (tp, i) => tp.segInts[i * 4 + 1];

// Index of the last segment drawn for line `line`, or -1. Segments are in
// line order, so a binary search finds it.
export function lastSegmentOfLine(tp, line) {
  const last = lastAtMost(tp.segmentCount, (i) => segmentLine(tp, i), line);
  return last >= 0 && segmentLine(tp, last) === line ? last : -1;
}

// Index of the first segment drawn for line `line`, or -1.
export function firstSegmentOfLine(tp, line) {
  const first = lastAtMost(tp.segmentCount, (i) => segmentLine(tp, i), line - 1) + 1;
  return first < tp.segmentCount && segmentLine(tp, first) === line ? first : -1;
}
