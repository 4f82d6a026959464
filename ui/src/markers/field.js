// The change markers in the editor: a state field holding the saved text (as
// an editor text) and the range of the current text touched since, and a
// gutter drawing each changed line's mark. Only the touched lines are
// compared, so a keystroke costs the size of the change, not of the program.
// Once the touched lines span a large part of a program (a replace all, a
// paste over many lines), the marks follow the text through each change and
// the lines are compared again when typing pauses.
import { RangeSet, StateEffect, StateField } from '@codemirror/state';
import { GutterMarker, ViewPlugin, gutter } from '@codemirror/view';
import { tr } from '../i18n.js';
import { changeMarkers } from './model.js';

export const resetMarkers = StateEffect.define();
export const recomputeMarkers = StateEffect.define();

// Touched spans of up to this many lines are compared inside the keystroke.
const SYNC_LINES = 5000;
// The pause after which a larger span is compared again.
const PAUSE_MS = 300;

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

// The lines of `baseline` and `doc` that [from, to) of `doc` touches (the
// text before and after it is the baseline's own): { first, lastA, lastB }.
function touchedLines(baseline, doc, from, to) {
  return {
    first: doc.lineAt(from).number,
    lastA: baseline.lineAt(baseline.length - (doc.length - to)).number,
    lastB: doc.lineAt(to).number,
  };
}

// The marks of `doc` against `baseline`, where only [from, to) of `doc` may
// differ. One touched line on each side (typing within a line) is modified
// or not, without aligning anything.
function marksOf(baseline, doc, from, to) {
  if (from < 0) return RangeSet.empty;
  const { first, lastA, lastB } = touchedLines(baseline, doc, from, to);
  if (first === lastA && first === lastB) {
    const line = doc.line(first);
    return line.text === baseline.line(first).text ? RangeSet.empty : RangeSet.of([MARKS.modified.range(line.from)]);
  }
  const markers = changeMarkers(linesOf(baseline, first, lastA), linesOf(doc, first, lastB), first);
  return RangeSet.of(markers.map((m) => MARKS[m.kind].range(doc.line(m.line).from)));
}

function fresh(doc) {
  return { baseline: doc, from: -1, to: -1, marks: RangeSet.empty, stale: false };
}

// `stale`: the marks were carried through changes without comparing the lines again.
export const markersField = StateField.define({
  create: (state) => fresh(state.doc),
  update(value, transaction) {
    if (transaction.effects.some((effect) => effect.is(resetMarkers))) return fresh(transaction.state.doc);
    const now = transaction.effects.some((effect) => effect.is(recomputeMarkers));
    if (!transaction.docChanged && !(now && value.stale)) return value;
    const { changes } = transaction;
    let from = value.from < 0 ? Infinity : changes.mapPos(value.from, -1);
    let to = value.from < 0 ? -Infinity : changes.mapPos(value.to, 1);
    changes.iterChangedRanges((_fromA, _toA, fromB, toB) => {
      from = Math.min(from, fromB);
      to = Math.max(to, toB);
    });
    const { baseline } = value;
    const doc = transaction.state.doc;
    const { first, lastA, lastB } = touchedLines(baseline, doc, from, to);
    if (!now && Math.min(lastA, lastB) - first > SYNC_LINES) {
      return { baseline, from, to, marks: value.marks.map(changes), stale: true };
    }
    return { baseline, from, to, marks: marksOf(baseline, doc, from, to), stale: false };
  },
});

// Compares the lines again once typing pauses while the marks are stale.
const recomputeAfterPause = ViewPlugin.fromClass(class {
  constructor(view) {
    this.view = view;
    this.timer = null;
  }

  update(u) {
    if (!u.state.field(markersField).stale) {
      clearTimeout(this.timer);
      this.timer = null;
    } else if (u.docChanged || this.timer === null) {
      clearTimeout(this.timer);
      this.timer = setTimeout(() => {
        this.timer = null;
        this.view.dispatch({ effects: recomputeMarkers.of(null) });
      }, PAUSE_MS);
    }
  }

  destroy() {
    clearTimeout(this.timer);
  }
});

const spacer = new ChangeMarker('spacer');

export const changeMarkersExtension = [
  markersField,
  recomputeAfterPause,
  gutter({
    class: 'cm-change-markers',
    markers: (view) => view.state.field(markersField).marks,
    initialSpacer: () => spacer,
  }),
];
