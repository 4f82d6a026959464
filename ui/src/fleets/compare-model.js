// The comparison of one program across a fleet, without the page: each
// machine's lines aligned on the reference's, the table rows, the kind of
// each cell, the columns of identical machines, and the numbered differences.
import { splitLines } from '../diff/lines.js';
import { diffOps } from '../diff/line-diff.js';

export const DIFF_KINDS = new Set(['added', 'absent', 'modified']);

// A text that is empty, a ";" comment, or a whole "(…)" comment.
export function isCommentLine(text) {
  const t = text.trim();
  return t === '' || t.startsWith(';') || (t.startsWith('(') && t.endsWith(')'));
}

// The model lines made ready for aligning many machines on them: trimmed
// once, with one shared cell per line for machines holding it exactly.
export function prepareModel(modelLines) {
  return {
    lines: modelLines,
    trimmed: modelLines.map((l) => l.trim()),
    cells: modelLines.map((text) => ({ text, same: true })),
  };
}

// The alignment of a machine's lines on the model lines: `atModel` one cell per
// model line ({ text, same, absent }), `inserts` the machine's lines that stand
// before model line s (slot s; slot n after the last), as a Map slot → lines.
// Lines are compared trimmed; cells keep the machine's text as read.
export function alignMachine(model, machineLines) {
  const { lines: modelLines, trimmed, cells } = model.trimmed ? model : prepareModel(model);
  const n = modelLines.length;
  const atModel = new Array(n);
  const inserts = new Map();
  const ops = diffOps(trimmed, machineLines.map((l) => l.trim()));
  let removed = [];
  let added = [];
  const settle = (slot) => {
    const paired = Math.min(removed.length, added.length);
    for (let k = 0; k < paired; k++) atModel[removed[k]] = { text: added[k], same: false };
    if (added.length > paired) {
      const list = inserts.get(slot) ?? [];
      list.push(...added.slice(paired));
      inserts.set(slot, list);
    }
    for (let k = paired; k < removed.length; k++) atModel[removed[k]] = { text: '(absente)', same: false, absent: true };
    removed = [];
    added = [];
  };
  for (let k = 0; k < ops.length; k += 3) {
    const kind = ops[k];
    if (kind === 0) {
      const i = ops[k + 1];
      if (removed.length || added.length) settle(i);
      const text = machineLines[ops[k + 2]];
      atModel[i] = text === modelLines[i] ? cells[i] : { text, same: true };
    } else if (kind === 1) removed.push(ops[k + 1]);
    else added.push(machineLines[ops[k + 2]]);
  }
  settle(n);
  return { atModel, inserts };
}

// The machine's program rebuilt from an alignment, lines joined by "\n".
export function rebuildText(alignment) {
  const { atModel, inserts } = alignment;
  const out = [];
  for (let s = 0; s <= atModel.length; s++) {
    const slot = inserts.get(s);
    if (slot) out.push(...slot);
    if (s < atModel.length && !atModel[s].absent) out.push(atModel[s].text);
  }
  return out.join('\n');
}

// The table rows: for each slot its inserted rows, then the model line's row.
// `aligns[v]` is machine v's alignment, or null when its program was not read.
export function buildRows(modelLines, aligns) {
  const n = modelLines.length;
  const rows = [];
  const unread = { text: '', same: true, none: true, manquant: true };
  const noLine = { text: '', same: true, none: true };
  for (let s = 0; s <= n; s++) {
    let extra = 0;
    for (const a of aligns) if (a && a.inserts.size > 0) extra = Math.max(extra, a.inserts.get(s)?.length ?? 0);
    for (let c = 0; c < extra; c++) {
      rows.push({
        lineNum: Math.min(s + 1, n), inserted: true, modelText: '', hasDiff: true, slot: s, insertIdx: c,
        variants: aligns.map((a) => {
          const line = a?.inserts.get(s)?.[c];
          return line === undefined ? noLine : { text: line, same: false };
        }),
      });
    }
    if (s < n) {
      const variants = new Array(aligns.length);
      let hasDiff = false;
      for (let v = 0; v < aligns.length; v++) {
        const cell = aligns[v] ? aligns[v].atModel[s] : unread;
        variants[v] = cell;
        if (!cell.same) hasDiff = true;
      }
      rows.push({ lineNum: s + 1, inserted: false, modelText: modelLines[s], variants, hasDiff });
    }
  }
  return rows;
}

// The key of a kept difference: program, machine, model line, machine line.
export function keptKey(program, machine, row, cell) {
  return [program, machine, row.inserted ? '+' : row.modelText.trim(), cell.text.trim()].join('|');
}

// The kind of a machine's cell: null (no difference), "kept", "comment",
// "added", "absent" or "modified".
export function cellKind(row, cell, kept, program, machine) {
  if (cell.none || cell.same) return null;
  if (kept.has(keptKey(program, machine, row, cell))) return 'kept';
  if (row.inserted) return isCommentLine(cell.text) ? 'comment' : 'added';
  if (cell.absent) return isCommentLine(row.modelText) ? 'comment' : 'absent';
  if (isCommentLine(row.modelText) && isCommentLine(cell.text)) return 'comment';
  return 'modified';
}

const isDiff = (kind) => kind !== null && DIFF_KINDS.has(kind);

// The indexes of the rows with a difference.
export function rowsWithDiff(rows) {
  const out = [];
  for (let r = 0; r < rows.length; r++) if (rows[r].hasDiff) out.push(r);
  return out;
}

// The rows the table draws, by index, in order: every row, or with `diffOnly`
// the rows with a difference and -1 for each run of identical rows between
// them ("···"). Inserted rows where none of `columns`' machines has a line are
// never drawn, nor do they break a run.
export function drawnRows(rows, diffRows, columns, diffOnly) {
  const hidden = (r) => rows[r].inserted && columns.every((column) => rows[r].variants[column.machine].none);
  if (!diffOnly) {
    const skipped = new Set(diffRows.filter(hidden));
    const out = new Array(rows.length - skipped.size);
    for (let r = 0, k = 0; r < rows.length; r++) if (!skipped.has(r)) out[k++] = r;
    return out;
  }
  const out = [];
  let gap = false;
  let previous = -1;
  for (const r of diffRows) {
    if (r > previous + 1) gap = true;
    previous = r;
    if (hidden(r)) continue;
    if (gap) out.push(-1);
    gap = false;
    out.push(r);
  }
  if (gap || previous < rows.length - 1) out.push(-1);
  return out;
}

// Everything drawn from the rows: kinds, columns, runs, numbered differences
// and counts. `machines` are { name } in scan order, `read[v]` whether machine
// v's program was read, `expanded` the first members whose group is opened.
export function analyse({ rows, diffRows = rowsWithDiff(rows), machines, read, kept, program, expanded }) {
  for (const r of diffRows) {
    const row = rows[r];
    row.kinds = row.variants.map((cell, v) => cellKind(row, cell, kept, program, machines[v].name));
  }
  const kindAt = (r, v) => (r >= 0 && rows[r].kinds ? rows[r].kinds[v] : null);
  const taken = machines.map((_, v) => v).filter((v) => read[v]);

  // Machines with equal signatures share a column.
  const signatures = new Map();
  for (const v of taken) {
    let signature = '';
    for (const r of diffRows) {
      const kind = kindAt(r, v);
      if (kind && kind !== 'comment') signature += `${kind}:${rows[r].variants[v].text.trim()}\u0000`;
    }
    if (!signatures.has(signature)) signatures.set(signature, []);
    signatures.get(signature).push(v);
  }
  const groups = [...signatures.values()];
  const columns = [];
  for (const members of groups) {
    if (members.length > 1 && !expanded.has(machines[members[0]].name)) columns.push({ machine: members[0], members });
    else for (const v of members) columns.push({ machine: v, members: [v], groupFirst: members.length > 1 ? members[0] : null });
  }
  columns.sort((a, b) => a.machine - b.machine);

  // Runs per machine, and the numbered differences by row then column.
  const runs = new Map(taken.map((v) => [v, { ecarts: 0, gardes: 0 }]));
  const numbered = [];
  for (const r of diffRows) {
    for (const v of taken) {
      const kind = kindAt(r, v);
      const previous = kindAt(r - 1, v);
      if (isDiff(kind) && !isDiff(previous)) runs.get(v).ecarts += 1;
      if (kind === 'kept' && previous !== 'kept') runs.get(v).gardes += 1;
    }
    for (const column of columns) {
      const v = column.machine;
      if (!isDiff(kindAt(r, v)) || isDiff(kindAt(r - 1, v))) continue;
      const covered = [];
      for (let q = r; q < rows.length && isDiff(kindAt(q, v)); q++) covered.push(q);
      numbered.push({ num: numbered.length + 1, r, v, kind: kindAt(r, v), rows: covered, membres: column.members });
    }
  }

  // Counts of the summary line, over the columns.
  const counts = { modified: 0, added: 0, absent: 0, comments: 0, kept: 0 };
  for (const r of diffRows) {
    if (rows[r].kinds.some((k) => k === 'comment')) counts.comments += 1;
    for (const column of columns) {
      const kind = kindAt(r, column.machine);
      if (DIFF_KINDS.has(kind)) counts[kind] += 1;
    }
  }
  for (const column of columns) counts.kept += runs.get(column.machine).gardes;

  const summary = {
    fichier: program,
    machines: Object.fromEntries(taken.map((v) => [machines[v].name, runs.get(v)])),
    groupes: groups.filter((g) => g.length > 1).map((g) => g.map((v) => machines[v].name)),
    deplies: [...expanded],
  };
  return { kindAt, taken, groups, columns, runs, numbered, counts, summary, diffRows };
}

// The N word of a line: "N" and the digits of the block number that opens it, or null.
export function nWord(line) {
  const match = /^\s*[Nn](\d+)/.exec(line ?? '');
  return match ? `N${match[1]}` : null;
}

// A text cut to n characters, with "…" when it was longer.
export function cut(text, n) {
  return text.length > n ? `${text.slice(0, n)}…` : text;
}

// The model text's lines and each machine's alignment, for texts read
// (null for a machine whose program was not read).
export function alignFleet(modelText, machineTexts) {
  const modelLines = splitLines(modelText);
  const model = prepareModel(modelLines);
  const aligns = machineTexts.map((text) => (text === null ? null : alignMachine(model, splitLines(text))));
  return { modelLines, aligns };
}

// The width of a line in cells of a fixed-width font: a tab reaches the next
// multiple of 8, a wide character (East Asian, emoji) takes two.
export function textColumns(text) {
  if (!/[^\x20-\x7e]/.test(text)) return text.length;
  let n = 0;
  for (const ch of text) {
    if (ch === '\t') n += 8 - (n % 8);
    else n += ch.codePointAt(0) >= 0x2e80 ? 2 : 1;
  }
  return n;
}

// Keeps, for each key, the `keep` items of largest width seen: the cells
// that may be the widest of a table column, for the page to measure.
export function widestItems(keep = 2) {
  const best = new Map();
  return {
    see(key, width, item) {
      let list = best.get(key);
      if (!list) best.set(key, (list = []));
      else if (list.length === keep && width <= list[keep - 1].width) return;
      let at = list.length;
      while (at > 0 && list[at - 1].width < width) at -= 1;
      list.splice(at, 0, { width, item });
      if (list.length > keep) list.pop();
    },
    items: () => [...best.values()].flatMap((list) => list.map((x) => x.item)),
  };
}

// The `keep` widest of `lines` (texts), widest first.
export function widestLines(lines, keep = 3) {
  const best = widestItems(keep);
  for (const line of lines) best.see('', textColumns(line), line);
  return best.items();
}
