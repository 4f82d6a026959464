// The change markers in the editor: a state field holding the saved text (as
// an editor text) and the range of the current text touched since, and a
// gutter drawing each changed line's mark. Only the touched lines are
// compared, so a keystroke costs the size of the change, not of the program.
import { RangeSet, StateEffect, StateField } from '@codemirror/state';
import { GutterMarker, gutter } from '@codemirror/view';
import { tr } from '../i18n.js';
import { changeMarkers } from './model.js';

export const resetMarkers = StateEffect.define();

class ChangeMarker extends GutterMarker {
  constructor(kind) {
    super();
    this.kind = kind;
  }

  eq(other) {
    return other.kind === this.kind;
  }

  toDOM() {
    const mark = document.createElement('div');
    mark.className = `cm-change-marker cm-change-${this.kind}`;
    if (this.kind === 'deleted') mark.title = tr`Lignes supprimées ici`;
    return mark;
  }
}

const MARKS = {
  inserted: new ChangeMarker('inserted'),
  modified: new ChangeMarker('modified'),
  deleted: new ChangeMarker('deleted'),
};

function linesOf(text, first, last) {
  const lines = [];
  for (const iter = text.iterLines(first, last + 1); !iter.next().done;) lines.push(iter.value);
  return lines;
}

// The marks of `doc` against `baseline`, where only [from, to) of `doc` may
// differ (the text before and after it is the baseline's own).
function marksOf(baseline, doc, from, to) {
  if (from < 0) return RangeSet.empty;
  const first = doc.lineAt(from).number;
  const lastB = doc.lineAt(to).number;
  const lastA = baseline.lineAt(baseline.length - (doc.length - to)).number;
  const markers = changeMarkers(linesOf(baseline, first, lastA), linesOf(doc, first, lastB), first);
  return RangeSet.of(markers.map((m) => MARKS[m.kind].range(doc.line(m.line).from)));
}

function fresh(doc) {
  return { baseline: doc, from: -1, to: -1, marks: RangeSet.empty };
}

export const markersField = StateField.define({
  create: (state) => fresh(state.doc),
  update(value, transaction) {
    if (transaction.effects.some((effect) => effect.is(resetMarkers))) return fresh(transaction.state.doc);
    if (!transaction.docChanged) return value;
    const { changes } = transaction;
    let from = value.from < 0 ? Infinity : changes.mapPos(value.from, -1);
    let to = value.from < 0 ? -Infinity : changes.mapPos(value.to, 1);
    changes.iterChangedRanges((_fromA, _toA, fromB, toB) => {
      from = Math.min(from, fromB);
      to = Math.max(to, toB);
    });
    return { baseline: value.baseline, from, to, marks: marksOf(value.baseline, transaction.state.doc, from, to) };
  },
});

const spacer = new ChangeMarker('spacer');

export const changeMarkersExtension = [
  markersField,
  gutter({
    class: 'cm-change-markers',
    markers: (view) => view.state.field(markersField).marks,
    initialSpacer: () => spacer,
  }),
];
