import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  activePlanItem, formatNumber, labelStride, passLength, passNote, planReader, planRange, toolColour,
} from '../src/toolpath/format.js';
import { CoverPen, Pen, pixelOf } from '../src/toolpath/raster.js';
import { emptyToolpath, sameSegments, stateIndexForLine } from '../src/toolpath/compact.js';

test('grid labels: every line, or every 2nd, 5th, 10th… one so that labels never overlap', () => {
  // [pixels between lines, room a label needs, stride]
  const rows = [[40, 30, 1], [30, 30, 1], [20, 38, 2], [8, 38, 5], [8, 50, 10], [3, 38, 20], [0, 38, 1]];
  for (const [pixels, room, stride] of rows) assert.equal(labelStride(pixels, room), stride, `${pixels} px, ${room} px`);
});

test('numbers: a missing value is a dash and never -0.000', () => {
  const rows = [[null, '—'], [NaN, '—'], [-1e-12, '0.000'], [-0.0004, '0.000'], [25, '25.000'], [-20, '-20.000']];
  for (const [value, shown] of rows) assert.equal(formatNumber(value), shown, String(value));
  assert.equal(formatNumber(-0.004, 2), '0.00');
});

test('pass length: an arc sweeps in its G2/G3 direction, a full circle is 2πr', () => {
  const arc = (motion, start, end, centre, plane = 'G17') => passLength({ motion, start, end, arc_center: centre }, plane);
  // 270° of radius 10 counter-clockwise from (10, 0) to (0, -10).
  assert.equal(arc('G3', [10, 0, 0], [0, -10, 0], [0, 0, 0]).toFixed(3), '47.124');
  assert.equal(arc('G2', [10, 0, 0], [0, -10, 0], [0, 0, 0]).toFixed(3), '15.708');
  assert.equal(arc('G2', [10, 0, 0], [10, 0, 0], [0, 0, 0]).toFixed(3), (20 * Math.PI).toFixed(3));
  // The lathe program's line 13: a quarter of radius 5 in the ZX plane.
  assert.equal(arc('G3', [15, 0, -10], [20, 0, -15], [15, 0, -15], 'G18').toFixed(3), '7.854');
  // Without a centre, or a zero radius: the chord.
  assert.equal(passLength({ motion: 'G2', start: [0, 0, 0], end: [3, 4, 0], arc_center: null }, 'G17'), 5);
  assert.equal(arc('G2', [0, 0, 0], [3, 4, 0], [0, 0, 0]), 5);
});

test('pass note: deltas in diameter, none for a zero move', () => {
  const seg = { motion: 'G1', start: [25, 0, 2], end: [20, 0, -20], arc_center: null };
  assert.equal(passNote(seg, 'G18', true), 'ΔØ -10.000 · ΔZ -22.000 · 22.56 mm');
  assert.equal(passNote({ ...seg, start: [20, 0, 0] }, 'G18', false), 'ΔZ -20.000 · 20.00 mm');
});

// The plan of `text`, its lines read one by one as the card reads a document's.
function planItems(text, dialect) {
  const reader = planReader(dialect);
  for (const line of text.split('\n')) reader.line(line);
  return reader.items();
}

test('plan: tools read as the walker reads them, comments ignored, blank ends dropped', () => {
  const text = ['O0001', 'N10T0101 ; EBAUCHE', 'N20 G0 X100 (RETOUR T0303)', '', 'G0X100Z100T0202', 'N30 M30', '', ''].join('\n');
  const items = planItems(text, 'fanuc');
  assert.deepEqual(items.map((i) => [i.tool, i.colour, i.label, i.first, i.last]), [
    ['T0101', '#5b8cff', 'EBAUCHE', 2, 3],
    ['T0202', '#3fcf8e', '', 5, 6],
  ]);
  assert.equal(planRange(items[0]), 'N10 – N20');
  assert.equal(planRange(items[1]), 'l. 5 – 6');
  assert.equal(activePlanItem(items, 1), -1);
  assert.equal(activePlanItem(items, 9), 1);
  // A Siemens name as written, parentheses and ";" inside its quotes included.
  const named = planItems('T="FINISH" ; fin\nG1 X1 ; T5\nT="FINISH(2)" ; (re)prise\nT="R;1"', 'siemens840d');
  assert.deepEqual(named.map((i) => [i.tool, i.colour, i.label]),
    [['"FINISH"', '#5b8cff', 'fin'], ['"FINISH(2)"', '#5b8cff', '(re)prise'], ['"R;1"', '#5b8cff', '']]);
  assert.deepEqual([0, 1, 7, 2].map(toolColour), ['#5b8cff', '#5b8cff', '#5b8cff', '#3fcf8e']);
  // Lines counted across a blank start, CR LF ends and lines with a T but no tool; the last tool on the last line.
  const crlf = planItems('\r\nN10 T1 (A)\r\nN20 G0 (T)\r\n\r\nN30 T2\r\n\r\n\r\nN40 T3', 'fanuc');
  assert.deepEqual(crlf.map((i) => [i.tool, i.first, i.last, planRange(i)]),
    [['T1', 2, 3, 'N10 – N20'], ['T2', 5, 5, 'N30 – N30'], ['T3', 8, 8, 'N40 – N40']]);
});

test('pen: lines clipped to the buffer, dashed, and a far line costs nothing outside', () => {
  const pixels = new Uint32Array(10 * 5);
  const pen = new Pen(pixels, 10, 5);
  pen.style(7, 1, 0);
  pen.stroke(-1e9, 2, 1e9, 2);
  assert.deepEqual([...pixels.subarray(20, 30)], Array(10).fill(7));
  assert.deepEqual(pen.take(), { x: 0, y: 1, width: 10, height: 3 });
  pixels.fill(0);
  pen.style(9, 1, 2);
  pen.stroke(0, 0, 9, 0);
  assert.deepEqual([...pixels.subarray(0, 10)], [9, 9, 0, 0, 9, 9, 0, 0, 9, 9]);
  pen.stroke(NaN, 0, 3, 3);
  assert.equal(pixelOf('#ff0000'), 0xff0000ff);
  assert.equal(pixelOf('rgba(0, 0, 255, 0.5)'), ((128 << 24) | (255 << 16)) >>> 0);
});

test('pen: drawing on from a saved state gives the pixels of one drawing; a cover pen boxes every pixel drawn', () => {
  const strokes = [[0, 0, 9, 3], [9, 3, 2, 8], [2, 8, 2, 0], [2, 0, 7, 9]];
  const draw = (pixels, list, pen = new Pen(pixels, 10, 10)) => {
    if (pen.colour === 0) pen.style(5, 2, 2);
    for (const s of list) pen.stroke(...s);
    return pen;
  };
  const whole = new Uint32Array(100);
  draw(whole, strokes);
  const parts = new Uint32Array(100);
  const saved = draw(parts, strokes.slice(0, 2)).state();
  const before = parts.slice();
  const again = new Pen(parts, 10, 10);
  again.restore(saved);
  draw(parts, strokes.slice(2), again);
  assert.deepEqual(parts, whole);
  const cover = new CoverPen(10, 10);
  for (const s of strokes.slice(2)) cover.stroke(...s);
  const box = cover.take();
  for (let i = 0; i < 100; i += 1) {
    const [x, y] = [i % 10, Math.floor(i / 10)];
    if (before[i] !== whole[i]) assert.ok(x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height, `${x},${y}`);
  }
});

test('an empty tool path has no state for any line', () => {
  const tp = emptyToolpath();
  assert.equal(tp.segmentCount, 0);
  assert.equal(stateIndexForLine(tp, 3), -1);
});

test('same segments: equal moves, lines and tools, a missing coordinate equal to itself', async () => {
  // Two segments: a rapid move, then a line whose end X is missing (an overflow).
  const path = () => ({
    segmentCount: 2,
    segNumbers: new Float64Array([0, 0, 2, 50, 0, 2, 0, 0, 0, 0, 50, 0, 2, NaN, 0, -20, 0, 0, 0, 0.25]),
    segInts: new Uint32Array([4, 5, 1, 0, 5, 6, 1, 0]),
    segCodes: new Uint8Array([0, 0, 1, 0]),
  });
  const changed = (change) => {
    const tp = path();
    change(tp);
    return tp;
  };
  const cases = [
    [path(), true],
    [changed((tp) => { tp.segNumbers[15] = -20.0001; }), false],
    [changed((tp) => { tp.segNumbers[19] = 0.2; }), false],
    [changed((tp) => { tp.segInts[5] = 7; }), false],
    [changed((tp) => { tp.segCodes[2] = 2; }), false],
    [changed((tp) => Object.assign(tp, {
      segmentCount: 1, segNumbers: tp.segNumbers.slice(0, 10), segInts: tp.segInts.slice(0, 4), segCodes: tp.segCodes.slice(0, 2),
    })), false],
  ];
  for (const [other, same] of cases) assert.equal(await sameSegments(path(), other), same);
  assert.equal(await sameSegments(emptyToolpath(), emptyToolpath()), true);
});
