import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import {
  alignFleet, alignMachine, analyse, buildRows, drawnRows, keptKey, rebuildText, textColumns, widestItems, widestLines,
} from '../src/fleets/compare-model.js';
import { alignedOnModel, controlState, modelTakingMachine, spreadPlan } from '../src/fleets/control-model.js';
import { splitLines } from '../src/diff/lines.js';

const example = (machine) => readFileSync(new URL(`../../resources/Exemples/exemple-parc/${machine}/AXE_D12.MPF`, import.meta.url), 'utf8');

function compare(modelText, texts, { kept = new Set(), expanded = new Set() } = {}) {
  const { modelLines, aligns } = alignFleet(modelText, texts);
  const rows = buildRows(modelLines, aligns);
  const machines = texts.map((_, v) => ({ name: `M${v + 2}` }));
  const read = texts.map((t) => t !== null);
  const analysis = analyse({ rows, machines, read, kept, program: 'P.MPF', expanded });
  return { modelLines, aligns, rows, machines, read, analysis };
}

test('the example fleet: three differences, a group of two, one comment ignored, a majority and an isolated one', () => {
  const c = compare(example('M01'), ['M02', 'M03', 'M04'].map(example));
  const { numbered, columns, counts, summary } = c.analysis;
  assert.equal(numbered.length, 3);
  assert.deepEqual(columns.map((col) => col.members), [[0, 2], [1]]);
  assert.deepEqual(counts, { modified: 3, added: 0, absent: 0, comments: 1, kept: 0 });
  assert.deepEqual(summary.machines, { M2: { ecarts: 1, gardes: 0 }, M3: { ecarts: 2, gardes: 0 }, M4: { ecarts: 1, gardes: 0 } });
  const control = controlState(c.rows, c.analysis, c.machines, c.read, []);
  assert.equal(control.alerts.length, 1);
  assert.deepEqual(control.alerts[0].machines, [0, 1, 2]);
  assert.equal(c.rows[control.alerts[0].rows[0]].lineNum, 7);
  assert.deepEqual(control.isolated.map((d) => c.rows[d.r].lineNum), [31]);
  assert.deepEqual(control.cards, []);
});

test('a kept difference no longer counts and a group column opens on request', () => {
  const base = compare(example('M01'), ['M02', 'M03', 'M04'].map(example));
  const row31 = base.rows.find((r) => r.lineNum === 31 && !r.inserted);
  const key = keptKey('P.MPF', 'M3', row31, row31.variants[1]);
  assert.equal(key, 'P.MPF|M3|N250 G1 G42 X7 Z0 F0.1|N250 G1 G42 X7 Z0 F0.08');
  const c = compare(example('M01'), ['M02', 'M03', 'M04'].map(example), { kept: new Set([key]), expanded: new Set(['M2']) });
  assert.deepEqual(c.analysis.summary.machines.M3, { ecarts: 1, gardes: 1 });
  assert.equal(c.analysis.counts.kept, 1);
  assert.deepEqual(c.analysis.columns.map((col) => col.members), [[0], [1], [2]]);
});

test('changed, removed and added lines between the same equal lines', () => {
  const model = 'A\nG0 X10\nG0 Z5\nB';
  const machine = 'A\nG0 X12\nG0 Z5.5\nM8\nB';
  const a = alignMachine(splitLines(model), splitLines(machine));
  assert.deepEqual(a.atModel.map((c) => c.same), [true, false, false, true]);
  assert.deepEqual(a.inserts.get(3), ['M8']);
  assert.equal(rebuildText(a), machine);
});

test('trailing blanks and carriage returns are no difference, and a missing program leaves no column', () => {
  const c = compare('G0 X1\nM30\n', ['G0 X1  \r\nM30\r\n', null]);
  assert.equal(c.analysis.numbered.length, 0);
  assert.deepEqual(c.analysis.columns.map((col) => col.members), [[0]]);
  assert.deepEqual(Object.keys(c.analysis.summary.machines), ['M2']);
});

test('actions rebuild texts with line feeds only', () => {
  const model = 'N10 G0 X40\r\nN20 M30\r\n';
  const c = compare(model, ['N10 G0 X41\nN20 M30\n', 'N10 G0 X40\nN15 M8\nN20 M30\n', 'N10 G0 X42\nN20 M30\n']);
  const changed = c.rows.findIndex((r) => r.lineNum === 1 && !r.inserted);
  assert.equal(alignedOnModel(c.rows, c.aligns[0], [changed]), 'N10 G0 X40\nN20 M30\n');
  const inserted = c.rows.findIndex((r) => r.inserted);
  assert.equal(alignedOnModel(c.rows, c.aligns[1], [inserted]), 'N10 G0 X40\nN20 M30\n');
  assert.equal(modelTakingMachine(c.rows, c.modelLines, [changed], 0), 'N10 G0 X41\nN20 M30\n');
  // M2's line spreads to the reference and to M3; M4 keeps its own and is counted as left.
  const plan = spreadPlan(c.rows, c.modelLines, [changed], 0, [{ v: 1, alignment: c.aligns[1] }, { v: 2, alignment: c.aligns[2] }]);
  assert.deepEqual(plan.texts, [
    { v: -1, text: 'N10 G0 X41\nN20 M30\n' },
    { v: 1, text: 'N10 G0 X41\nN15 M8\nN20 M30\n' },
  ]);
  assert.equal(plan.left, 1);
});

test('two machines against one on a line is no majority with four machines', () => {
  const c = compare('G0 X40\nM30', ['G0 X41\nM30', 'G0 X41\nM30', 'G0 X42\nM30', 'G0 X42\nM30']);
  assert.equal(controlState(c.rows, c.analysis, c.machines, c.read, []).alerts.length, 0);
});

test('the rows drawn, with gaps for identical runs, agree with a walk over every row', () => {
  // The walk over every row the table once made.
  const walk = (rows, columns, diffOnly) => {
    const out = [];
    let gap = false;
    rows.forEach((row, r) => {
      if (row.inserted && columns.every((col) => row.variants[col.machine].none)) return;
      if (diffOnly && !row.hasDiff) { gap = true; return; }
      if (gap) out.push(-1);
      gap = false;
      out.push(r);
    });
    if (gap) out.push(-1);
    return out;
  };
  // M3's inserted comment is hidden while M2 and M3 share a column.
  const texts = ['A\nB\nC\nD2\nE', 'A\n; note\nB\nC\nD2\nE'];
  for (const [expanded, shared, every] of [
    [new Set(), [-1, 4, -1], [0, 2, 3, 4, 5]],
    [new Set(['M2']), [-1, 1, -1, 4, -1], [0, 1, 2, 3, 4, 5]],
  ]) {
    const { rows, analysis } = compare('A\nB\nC\nD\nE', texts, { expanded });
    assert.deepEqual(drawnRows(rows, analysis.diffRows, analysis.columns, true), shared);
    assert.deepEqual(drawnRows(rows, analysis.diffRows, analysis.columns, false), every);
    for (const diffOnly of [true, false]) {
      assert.deepEqual(drawnRows(rows, analysis.diffRows, analysis.columns, diffOnly), walk(rows, analysis.columns, diffOnly));
    }
  }
  const same = compare('A\nB', ['A\nB']);
  assert.deepEqual(drawnRows(same.rows, same.analysis.diffRows, same.analysis.columns, true), [-1]);
});

test('the widest texts in a fixed-width font: tabs to the next multiple of 8, wide characters double', () => {
  assert.deepEqual(['ab', 'a\tb', '\t', '日本', 'Ø12 é'].map(textColumns), [2, 9, 8, 4, 5]);
  assert.deepEqual(widestLines(['ab', 'a\tb', 'abcd', '日本語'], 2), ['a\tb', '日本語']);
  const widest = widestItems(2);
  for (const [key, width, item] of [['x', 3, 'a'], ['x', 5, 'b'], ['y', 1, 'd'], ['x', 4, 'c'], ['x', 4, 'e']]) widest.see(key, width, item);
  assert.deepEqual(widest.items(), ['b', 'c', 'd']);
});
