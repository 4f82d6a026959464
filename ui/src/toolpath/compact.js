// Reads the compact form of a tool path (the core's compute_toolpath_compact)
// into typed arrays, and gives back any record in the JSON form of
// compute_toolpath, so the page draws 100,000 moves without building 100,000
// objects and still reads one state or one segment as the JSON form has it.

export const MOTIONS = ['G0', 'G1', 'G2', 'G3'];
const COORD_MODES = ['G90', 'G91'];
const FEED_MODES = ['G94', 'G95'];
export const PLANES = ['G17', 'G18', 'G19'];
const SPINDLES = ['M5', 'M3', 'M4'];

// Offsets of each segment's numbers in `segNumbers`.
export const SEG = { sx: 0, sy: 1, sz: 2, ex: 3, ey: 4, ez: 5, cx: 6, cy: 7, cz: 8, feed: 9, size: 10 };

const finite = (v) => (Number.isFinite(v) ? v : null);

// The tool path of `buffer` (an ArrayBuffer in the compact form).
export function decodeToolpath(buffer) {
  const head = new Uint8Array(buffer, 0, 4);
  if (String.fromCharCode(...head) !== 'TPC1') throw new Error('tool path: unknown compact form');
  const [segmentCount, stateCount, nonTraceCount, textCount, textBytes] = new Uint32Array(buffer, 4, 5);
  let at = 24;
  const take = (Type, count) => {
    const view = new Type(buffer, at, count);
    at = Math.ceil((at + count * Type.BYTES_PER_ELEMENT) / 8) * 8;
    return view;
  };
  const segNumbers = take(Float64Array, segmentCount * SEG.size);
  const stateNumbers = take(Float64Array, stateCount * 5);
  const segInts = take(Uint32Array, segmentCount * 4);
  const stateInts = take(Uint32Array, stateCount * 5);
  const nonTraceInts = take(Uint32Array, nonTraceCount * 2);
  const offsets = take(Uint32Array, textCount + 1);
  const segCodes = take(Uint8Array, segmentCount * 2);
  const stateCodes = take(Uint8Array, stateCount * 8);
  const bytes = new Uint8Array(buffer, at, textBytes);
  const decoder = new TextDecoder();
  const texts = [];
  for (let i = 0; i < textCount; i += 1) texts.push(decoder.decode(bytes.subarray(offsets[i], offsets[i + 1])));
  const nonTraces = [];
  for (let i = 0; i < nonTraceCount; i += 1) {
    nonTraces.push({ line_number: nonTraceInts[i * 2], raison: texts[nonTraceInts[i * 2 + 1]] });
  }
  return {
    segmentCount, stateCount, segNumbers, stateNumbers, segInts, stateInts, segCodes, stateCodes, texts, nonTraces,
  };
}

// A tool path with nothing in it: a blank text or a failed computation.
export function emptyToolpath() {
  return decodeToolpath(new Uint32Array([0x31435054, 0, 0, 0, 0, 0, 0, 0]).buffer);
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

// Index of the state that holds after line `line` (1-based): the last one
// whose line is at most `line`, or -1.
export function stateIndexForLine(tp, line) {
  let lo = 0;
  let hi = tp.stateCount - 1;
  let found = -1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (stateLine(tp, mid) <= line) {
      found = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return found;
}

// Index of the last segment drawn for line `line`, or -1. Segments are in
// line order, so a binary search finds it.
export function lastSegmentOfLine(tp, line) {
  let lo = 0;
  let hi = tp.segmentCount - 1;
  let found = -1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    const l = tp.segInts[mid * 4 + 1];
    if (l <= line) {
      if (l === line) found = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return found;
}

// Index of the first segment drawn for line `line`, or -1.
export function firstSegmentOfLine(tp, line) {
  let lo = 0;
  let hi = tp.segmentCount - 1;
  let found = -1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    const l = tp.segInts[mid * 4 + 1];
    if (l >= line) {
      if (l === line) found = mid;
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return found;
}
