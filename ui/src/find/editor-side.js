// The find feature inside the editor, loaded with it: the highlight query (a
// state field set as a whole by one effect) with the matches the find worker
// located, the marks drawn over the visible part of the text only, and the
// one-step changes of a replacement.
import { RangeSetBuilder, StateEffect, StateField } from '@codemirror/state';
import { Decoration, EditorView, ViewPlugin } from '@codemirror/view';
import { isolateHistory } from '@codemirror/commands';
import { firstAbove } from './pattern.js';

// Sets the highlight: null (no marks) or { query: { search, caseSensitive,
// regexp, wholeWord, activeIndex }, matches: { doc, starts, ends } }, the
// matches being those of the query in the text `doc`.
export const setHighlight = StateEffect.define();

export const highlightField = StateField.define({
  create: () => null,
  update(value, transaction) {
    for (const effect of transaction.effects) if (effect.is(setHighlight)) value = effect.value;
    return value;
  },
});

// Told (with the view) of every change of a text that has a highlight.
let onChange = null;

export function watchChanges(listener) {
  onChange = listener;
}

const matchMark = Decoration.mark({ class: 'cm-custom-search-match' });
const activeMark = Decoration.mark({ class: 'cm-custom-search-match cm-custom-search-match-active' });

// The marks of the visible ranges, or null when the matches are of an older text.
function marksOf(view) {
  const value = view.state.field(highlightField);
  if (!value || !value.query.search) return Decoration.none;
  const { doc, starts, ends } = value.matches;
  if (doc !== view.state.doc) return null;
  const builder = new RangeSetBuilder();
  let next = 0;
  for (const { from, to } of view.visibleRanges) {
    for (let i = Math.max(next, firstAbove(ends, from)); i < starts.length && starts[i] < to; i++) {
      builder.add(starts[i], ends[i], i === value.query.activeIndex ? activeMark : matchMark);
      next = i + 1;
    }
  }
  return builder.finish();
}

const marks = ViewPlugin.fromClass(class {
  constructor(view) {
    this.decorations = marksOf(view) ?? Decoration.none;
  }

  update(update) {
    const queryChanged = update.startState.field(highlightField) !== update.state.field(highlightField);
    if (!queryChanged && !update.viewportChanged && !update.docChanged) return;
    // Until the matches of the new text come, the marks follow the edits.
    const drawn = marksOf(update.view);
    if (drawn) this.decorations = drawn;
    else if (update.docChanged) this.decorations = this.decorations.map(update.changes);
  }
}, { decorations: (plugin) => plugin.decorations });

const changes = EditorView.updateListener.of((update) => {
  if (update.docChanged && update.state.field(highlightField)) onChange?.(update.view);
});

export const searchHighlight = [highlightField, marks, changes];

// The matches kept for the view's current text, or null when they are of another text.
export function currentMatches(view) {
  const value = view.state.field(highlightField, false);
  return value && value.matches.doc === view.state.doc ? value.matches : null;
}

export function hasHighlight(view) {
  return Boolean(view.state.field(highlightField, false));
}

// Selects [from, to) and scrolls it into view.
export function selectMatch(view, from, to) {
  view.dispatch({ selection: { anchor: from, head: to }, effects: EditorView.scrollIntoView(from, { y: 'center' }) });
}

// Replaces [from, to) by `insert` as one undoable step of its own.
export function applyReplacement(view, { from, to, insert }, userEvent) {
  view.dispatch({ changes: { from, to, insert }, userEvent, annotations: isolateHistory.of('full') });
}
