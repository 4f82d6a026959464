// Pure rules of the tool-path views: number format, tool colours, the arc
// geometry shared by the drawing and the pass length, and the program plan.
import { commentStart, isBlankLine } from '../editor/dialect.js';

// Tool colours, shared by the plan, the legend and the drawing.
const TOOL_COLOURS = ['#5b8cff', '#3fcf8e', '#f0b43c', '#c49bff', '#5fd0e8', '#f07a9a'];

// The colour of tool number `n`: (max(1, n) − 1) mod 6.
export function toolColour(n) {
  return TOOL_COLOURS[(Math.max(1, Number(n) || 0) - 1) % TOOL_COLOURS.length];
}

// A value with `decimals` decimals: "—" for a missing (overflowed) value,
// never "-0.000".
export function formatNumber(value, decimals = 3) {
  if (value === null || value === undefined || !Number.isFinite(value)) return '—';
  const text = (Math.abs(value) < 1e-9 ? 0 : value).toFixed(decimals);
  return /^-0\.?0*$/.test(text) ? text.slice(1) : text;
}

// Which grid lines carry their value: every `stride`-th one (1, 2, 5, 10, 20…),
// the first of these whose lines lie at least `room` pixels apart, so that
// labels `room` pixels wide never overlap whatever the zoom and the width.
export function labelStride(linePixels, room) {
  if (!(linePixels > 0)) return 1;
  for (let power = 1; ; power *= 10) {
    for (const m of [1, 2, 5]) if (m * power * linePixels >= room) return m * power;
  }
}

// A value doubled when `diameter` holds; null stays null.
export const shownX = (x, diameter) => (x === null || x === undefined ? null : diameter ? x * 2 : x);

// The axes of an arc's plane, as indices of (x, y, z): G17 draws (x, y),
// G18 (z, x), G19 (y, z); G3 turns counter-clockwise in these axes.
export const PLANE_AXES = { G17: [0, 1], G18: [2, 0], G19: [1, 2] };

// The arc from `start` to `end` around `centre` in `plane`, turning
// counter-clockwise for "G3" and clockwise for "G2": { radius, startAngle,
// sweep } (sweep signed, a full turn when the ends meet), or null when it
// cannot be computed (a missing value or a zero radius).
function arcGeometry(start, end, centre, motion, plane) {
  const [a, b] = PLANE_AXES[plane] ?? PLANE_AXES.G17;
  const values = [start[a], start[b], end[a], end[b], centre[a], centre[b]];
  if (values.some((v) => v === null || !Number.isFinite(v))) return null;
  const [sa, sb, ea, eb, ca, cb] = values;
  const radius = Math.hypot(sa - ca, sb - cb);
  if (radius < 1e-9) return null;
  const startAngle = Math.atan2(sb - cb, sa - ca);
  let sweep = Math.atan2(eb - cb, ea - ca) - startAngle;
  if (motion === 'G3') {
    while (sweep <= 1e-12) sweep += 2 * Math.PI;
  } else {
    while (sweep >= -1e-12) sweep -= 2 * Math.PI;
  }
  return { radius, startAngle, sweep, axes: [a, b] };
}

function chord(start, end) {
  const d = [0, 1, 2].map((k) => (end[k] ?? NaN) - (start[k] ?? NaN));
  return Math.hypot(...d);
}

// How far a segment moves: for an arc with a centre, the length swept in the
// state's plane (the out-of-plane axis adds its straight part, as a helix);
// otherwise, or when the arc cannot be computed, the chord. NaN when a value is missing.
export function passLength(segment, plane) {
  if ((segment.motion === 'G2' || segment.motion === 'G3') && segment.arc_center) {
    const arc = arcGeometry(segment.start, segment.end, segment.arc_center, segment.motion, plane);
    if (arc) {
      const other = 3 - arc.axes[0] - arc.axes[1];
      const rise = (segment.end[other] ?? NaN) - (segment.start[other] ?? NaN);
      return Math.hypot(arc.radius * Math.abs(arc.sweep), rise);
    }
  }
  return chord(segment.start, segment.end);
}

// The line-end note of a segment: "ΔØ -10.000 · ΔZ -22.000 · 22.56 mm".
export function passNote(segment, plane, diameter) {
  const f = diameter ? 2 : 1;
  const parts = [];
  const delta = (label, k, factor) => {
    const d = ((segment.end[k] ?? NaN) - (segment.start[k] ?? NaN)) * factor;
    if (Number.isNaN(d)) parts.push(`${label} —`);
    else if (Math.abs(d) > 1e-9) parts.push(`${label} ${d > 0 ? '+' : ''}${formatNumber(d)}`);
  };
  delta(diameter ? 'ΔØ' : 'ΔX', 0, f);
  delta('ΔZ', 2, 1);
  parts.push(`${formatNumber(passLength(segment, plane), 2)} mm`);
  return parts.join(' · ');
}

// The N number a line starts with (after optional blanks), or null.
export function blockNumber(line) {
  const m = /^\s*N(\d+)/i.exec(line);
  return m ? m[1] : null;
}

// The tool number the walker reads from the digits of a T word: in Fanuc,
// with three digits or more, all but the last two (the offset): T0101 → 1.
function walkerToolNumber(digits, dialect) {
  const n = dialect === 'fanuc' && digits.length >= 3 ? digits.slice(0, -2) : digits;
  return Number.parseInt(n, 10);
}

// Where the ";" comment of a line starts, or -1: in Siemens, a ";" inside a
// string is text.
function commentAt(line, dialect) {
  return dialect === 'fanuc' ? line.indexOf(';') : commentStart(line);
}

// The code part of a line: before its ";" comment; in Fanuc, "(…)" are
// comments too, while in Siemens parentheses are code (T="FINISH(2)").
function codePart(line, dialect) {
  const at = commentAt(line, dialect);
  const code = at >= 0 ? line.slice(0, at) : line;
  return dialect === 'fanuc' ? code.replace(/\([^)]*\)?/g, ' ') : code;
}

// Reads the program plan line by line: `line(text)` for each line of the
// program in order, then `items()`: one per tool change, { tool (label as
// written), colour, label (the comment), first, last (1-based lines),
// firstN, lastN }. An item ends on the last line before the next one that
// is not blank.
export function planReader(dialect) {
  const items = [];
  let number = 0;
  // The last line not blank so far: its number and text.
  let filledNumber = 0;
  let filledText = '';
  const close = () => {
    const item = items[items.length - 1];
    if (!item) return;
    item.last = filledNumber;
    item.lastN = blockNumber(filledText);
  };
  return {
    line(text) {
      number += 1;
      // Only a line with a T can name a tool.
      if (text.indexOf('T') >= 0 || text.indexOf('t') >= 0) {
        const code = codePart(text, dialect);
        const numbered = /(?:^|[^A-Za-z_$])T(\d+)/i.exec(code);
        const named = numbered ? null : /(?:^|[^A-Za-z_$])T\s*=\s*"([^"]+)"/i.exec(code);
        if (numbered || named) {
          close();
          const at = commentAt(text, dialect);
          items.push({
            tool: numbered ? `T${numbered[1]}` : `"${named[1]}"`,
            colour: toolColour(numbered ? walkerToolNumber(numbered[1], dialect) : 1),
            label: at >= 0 ? text.slice(at + 1).trim() : '',
            first: number,
            firstN: blockNumber(text),
          });
        }
      }
      if (!isBlankLine(text)) {
        filledNumber = number;
        filledText = text;
      }
    },
    items() {
      close();
      return items;
    },
  };
}

// The range shown for a plan item: "N20 – N70", or its lines as `lines` writes them ("l. 3 – 8").
export function planRange(item, lines = (first, last) => `l. ${first} – ${last}`) {
  return item.firstN !== null && item.lastN !== null
    ? `N${item.firstN} – N${item.lastN}`
    : lines(item.first, item.last);
}

// The index of the plan item holding `line`, or -1.
export function activePlanItem(items, line) {
  let found = -1;
  items.forEach((item, k) => {
    if (line >= item.first) found = k;
  });
  return found;
}
