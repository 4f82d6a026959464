// The fleet control without the page: majorities against the model, isolated
// differences, machines without the program, and the texts each action writes.
import { DIFF_KINDS, rebuildText } from './compare-model.js';

// Runs of rows where a strict majority of the fleet (reference included)
// shares one difference: { rows, machines, total }.
export function majorityAlerts(rows, analysis) {
  const { kindAt, taken } = analysis;
  const total = taken.length + 1;
  const alerts = [];
  for (const r of analysis.diffRows) {
    const byValue = new Map();
    for (const v of taken) {
      const kind = kindAt(r, v);
      if (!DIFF_KINDS.has(kind)) continue;
      const cell = rows[r].variants[v];
      const value = rows[r].inserted ? `+${cell.text.trim()}` : cell.absent ? '∅' : cell.text.trim();
      if (!byValue.has(value)) byValue.set(value, []);
      byValue.get(value).push(v);
    }
    const machines = [...byValue.values()].find((g) => g.length >= 2 && 2 * g.length > total);
    if (!machines) continue;
    const lastAlert = alerts.at(-1);
    if (lastAlert && lastAlert.rows.at(-1) === r - 1 && lastAlert.machines.join() === machines.join()) lastAlert.rows.push(r);
    else alerts.push({ rows: [r], machines, total });
  }
  return alerts;
}

const covers = (alert, d) => alert.machines.includes(d.v) && d.rows.every((r) => alert.rows.includes(r));

// Splits the numbered differences between the alerts, the isolated ones and
// the ordinary cards; splits the unread machines into missing and ignored.
export function controlState(rows, analysis, machines, read, ignored) {
  const alerts = majorityAlerts(rows, analysis);
  const { kindAt, taken, numbered } = analysis;
  const covered = (d) => alerts.some((a) => covers(a, d));
  const isolated = taken.length < 2 ? [] : numbered.filter((d) => d.membres.length === 1 && !covered(d)
    && d.rows.every((r) => taken.every((v) => v === d.v || !DIFF_KINDS.has(kindAt(r, v)))));
  const cards = numbered.filter((d) => !covered(d) && !isolated.includes(d));
  const unread = machines.map((_, v) => v).filter((v) => !read[v]);
  return {
    alerts,
    isolated,
    cards,
    manquantes: unread.filter((v) => !ignored.includes(machines[v].name)),
    ignorees: unread.filter((v) => ignored.includes(machines[v].name)),
  };
}

function copyAlignment(alignment) {
  return {
    atModel: alignment.atModel.slice(),
    inserts: new Map([...alignment.inserts].map(([s, lines]) => [s, lines.slice()])),
  };
}

// Machine v's text aligned back on the model over `rowIndexes`: its lines of
// inserted rows removed and the model line set on model rows.
export function alignedOnModel(rows, alignment, rowIndexes) {
  const next = copyAlignment(alignment);
  const removals = [];
  for (const r of rowIndexes) {
    const row = rows[r];
    if (row.inserted) removals.push(row);
    else next.atModel[row.lineNum - 1] = { text: row.modelText, same: true };
  }
  removals.sort((a, b) => b.insertIdx - a.insertIdx);
  for (const row of removals) {
    const slot = next.inserts.get(row.slot);
    if (slot && row.insertIdx < slot.length) slot.splice(row.insertIdx, 1);
  }
  return rebuildText(next);
}

// The reference's lines as an alignment of itself.
export function modelAlignment(modelLines) {
  return { atModel: modelLines.map((text) => ({ text, same: true })), inserts: new Map() };
}

// Sets `source`'s line of each row into `target` (an alignment copy):
// an inserted row appends it to the slot, a model row replaces the line or
// removes it when the source lacks it.
function takeRow(target, row, sourceCell) {
  if (row.inserted) {
    const slot = target.inserts.get(row.slot) ?? [];
    slot.push(sourceCell.text);
    target.inserts.set(row.slot, slot);
  } else if (sourceCell.absent) target.atModel[row.lineNum - 1] = { text: '(absente)', same: false, absent: true };
  else target.atModel[row.lineNum - 1] = { text: sourceCell.text, same: false };
}

// The reference's text with the first machine's lines of `rowIndexes`.
export function modelTakingMachine(rows, modelLines, rowIndexes, v) {
  const target = modelAlignment(modelLines);
  for (const r of rowIndexes) takeRow(target, rows[r], rows[r].variants[v]);
  return rebuildText(target);
}

// The spread of machine v's lines over `rowIndexes` to the reference and the
// `others` (machine indices with their alignments): { texts: [{ v (-1 for
// the reference), text }], left } where left counts the lines not taken by a
// target that has its own line there.
export function spreadPlan(rows, modelLines, rowIndexes, v, others) {
  const targets = [{ v: -1, alignment: modelAlignment(modelLines) }, ...others];
  let left = 0;
  const texts = [];
  for (const target of targets) {
    const next = copyAlignment(target.alignment);
    let changed = false;
    for (const r of rowIndexes) {
      const row = rows[r];
      const own = target.v < 0 ? null : row.variants[target.v];
      const hasOwn = row.inserted ? own && !own.none : own && !own.same;
      if (hasOwn) { left += 1; continue; }
      takeRow(next, row, row.variants[v]);
      changed = true;
    }
    if (changed) texts.push({ v: target.v, text: rebuildText(next) });
  }
  return { texts, left };
}
