// The editor's grammars, highlight styles and themes, dark and light. Loaded
// with CodeMirror, on first use.
//
// A grammar colours only the lines on screen: no state crosses lines, so each
// shown line is read on its own, and a keystroke or a jump to the end of a
// 100,000-line program costs the lines shown, never the rest of the text.
// A change of the text reads again only the lines it touched: the marks of
// the other lines move with the text.
import { Facet, Prec, RangeSetBuilder, StateEffect } from '@codemirror/state';
import { Decoration, EditorView, ViewPlugin } from '@codemirror/view';
import { afterPaint } from '../pace.js';
import { STYLE_NAMES, fanucToken, lineTokens, siemensToken } from './tokenizers.js';

// The dialect whose grammar the editor uses.
export const grammarDialect = Facet.define({ combine: (values) => values[0] ?? null });

// Each token carries the fixed class "tnx-{style name}", whatever the theme;
// the theme's highlight style gives the class its colour. A character typed
// at a token's end joins it until its line is read again, as the browser
// puts it in the token's element: the editor then keeps the browser's
// elements as they are.
const MARKS = Object.fromEntries(STYLE_NAMES.map((name) => [name, Decoration.mark({ class: `tnx-${name}`, inclusiveEnd: true })]));

// Calls `add(from, to, mark)` for the tokens of the lines of `doc` that
// [from, to] touches, in order.
function tokensOfLines(doc, from, to, token, add) {
  for (let pos = from; pos <= to;) {
    const line = doc.lineAt(pos);
    const found = lineTokens(line.text, token);
    for (let k = 0; k < found.length; k += 3) add(line.from + found[k], line.from + found[k + 1], MARKS[found[k + 2]]);
    pos = line.to + 1;
  }
}

// The marks of the lines of `doc` within `ranges` ({ from, to }, in order).
export function colourRanges(doc, ranges, token) {
  const builder = new RangeSetBuilder();
  for (const { from, to } of ranges) tokensOfLines(doc, from, to, token, (a, b, mark) => builder.add(a, b, mark));
  return builder.finish();
}

// Whether `ranges`, carried through `changes`, are `now`: then the lines
// within `now` that a change did not touch were within `ranges` before.
function followRanges(ranges, changes, now) {
  return ranges.length === now.length
    && ranges.every((r, i) => changes.mapPos(r.from, -1) === now[i].from && changes.mapPos(r.to, 1) === now[i].to);
}

// The marks of `colourRanges(doc, now, token)`, from `marks`, those of the
// text before `changes` within `ranges`: the lines the changes touched are
// read again, the others' marks are carried. Null when the ranges moved
// otherwise than with the text (scrolled, folded): then every line is read.
export function recolourRanges(marks, ranges, changes, doc, now, token) {
  if (!followRanges(ranges, changes, now)) return null;
  let from = Infinity;
  let to = -Infinity;
  changes.iterChangedRanges((_fromA, _toA, fromB, toB) => {
    from = Math.min(from, fromB);
    to = Math.max(to, toB);
  });
  if (from > to) return marks;
  const start = doc.lineAt(from).from;
  const end = doc.lineAt(to).to;
  const add = [];
  for (const r of now) {
    const a = Math.max(r.from, start);
    const b = Math.min(r.to, end);
    if (a <= b) tokensOfLines(doc, a, b, token, (x, y, mark) => add.push(mark.range(x, y)));
  }
  return marks.map(changes).update({ filter: () => false, filterFrom: start, filterTo: end, add });
}

// Asks the colouring to read the lines typed since it last read them.
const recolour = StateEffect.define();

// The pause in the keys after which the typed lines are read again: shorter
// than the gap between a fast typist's keys, so their colours come between
// two keys. Keys coming closer than BURST_GAP_MS are a burst, which has them
// once, at its end: a burst's keys do not come at an even pace (a busy page
// takes them in clusters), and reading the line again within it redraws it,
// which may make the browser place its selection and lay the page out at once.
const QUIET_MS = 50;
const BURST_GAP_MS = 75;
const BURST_QUIET_MS = 200;

// Whether the text changes of `u` are all keystrokes (typing, Backspace, Delete).
function typedOnly(u) {
  return u.transactions.every((tr) => !tr.docChanged
    || tr.isUserEvent('input.type') || tr.isUserEvent('delete.backward') || tr.isUserEvent('delete.forward'));
}

// Whether two sets of marks hold the same marks at the same places.
function sameMarks(a, b) {
  for (const x = a.iter(), y = b.iter(); x.value || y.value; x.next(), y.next()) {
    if (x.value !== y.value || x.from !== y.from || x.to !== y.to) return false;
  }
  return true;
}

function grammar(dialect, token) {
  const colouring = ViewPlugin.fromClass(class {
    constructor(view) {
      this.view = view;
      this.pending = null;  // the changes since `settled` was read, or null
      this.waiting = false; // a reading after the paint is asked
      this.typedAt = -Infinity; // when the last key came, and the gap before it
      this.gap = Infinity;
      this.quietMs = QUIET_MS;
      this.colour(view);
    }

    update(u) {
      if (u.docChanged) this.pending = this.pending ? this.pending.compose(u.changes) : u.changes;
      if (!this.pending && !u.viewportChanged) return;
      // A keystroke is painted with the colours of the text around it moved
      // along, and its line read again once the keys pause: redrawing its
      // line before the paint would make the browser lay out the editor at
      // once, and redrawing it after each key would do so once a key.
      if (this.pending && u.docChanged && typedOnly(u) && followRanges(this.ranges, this.pending, u.view.visibleRanges)) {
        this.decorations = this.decorations.map(u.changes);
        const now = performance.now();
        const gap = now - this.typedAt;
        // One of the last two gaps short: the keys come in a burst.
        this.quietMs = gap < BURST_GAP_MS || this.gap < BURST_GAP_MS ? BURST_QUIET_MS : QUIET_MS;
        this.gap = gap;
        this.typedAt = now;
        this.readWhenQuiet();
        return;
      }
      const kept = this.pending
        ? recolourRanges(this.settled, this.ranges, this.pending, u.state.doc, u.view.visibleRanges, token)
        : null;
      if (kept) {
        this.settle(kept, u.view.visibleRanges);
      } else {
        this.colour(u.view);
      }
    }

    // Reads the typed lines again once the last key is painted and no key
    // came for the quiet time of the keys' pace. When their colours are those
    // already shown (a character joined its token), the editor is left alone:
    // nothing to draw again.
    async readWhenQuiet() {
      if (this.waiting) return;
      this.waiting = true;
      for (;;) {
        await afterPaint();
        const left = this.quietMs - (performance.now() - this.typedAt);
        if (left <= 0) break;
        await new Promise((resolve) => setTimeout(resolve, left));
      }
      this.waiting = false;
      if (!this.pending || this.destroyed) return;
      const { view } = this;
      const read = recolourRanges(this.settled, this.ranges, this.pending, view.state.doc, view.visibleRanges, token);
      if (read && sameMarks(read, this.decorations)) this.settle(this.decorations, view.visibleRanges);
      else view.dispatch({ effects: recolour.of(null) });
    }

    settle(decorations, ranges) {
      this.decorations = this.settled = decorations;
      this.ranges = ranges;
      this.pending = null;
    }

    colour(view) {
      this.settle(colourRanges(view.state.doc, view.visibleRanges, token), view.visibleRanges);
    }

    destroy() {
      this.destroyed = true;
    }
  }, { decorations: (plugin) => plugin.decorations });
  // Ahead of the other decorations, as a syntax highlighter is: a token's
  // mark sits inside an underline, never cutting it in pieces.
  return [grammarDialect.of(dialect), Prec.high(colouring)];
}

const siemensGrammar = grammar('siemens840d', siemensToken);
const fanucGrammar = grammar('fanuc', fanucToken);

// The grammar for a dialect: Fanuc for "fanuc", Siemens 840D for anything else.
export function languageFor(dialect) {
  return dialect === 'fanuc' ? fanucGrammar : siemensGrammar;
}

const PALETTES = {
  dark: {
    blockNumber: '#9a9a9a', skip: '#ff7eb6', gcode: '#6ab0f3', mcode: '#4ec9b0', axis: '#9cdcfe',
    arcCenter: '#56cfe1', feed: '#bb50f1', spindle: '#e6dc78', tool: '#dcb67a', variable: '#b3a0ff',
    sysVariable: '#b3a0ff', keyword: '#d69bdb', cycle: '#d69bdb', func: '#d9a0bd', comment: '#10b981',
    address: '#b5cea8', number: '#b5cea8', string: '#d9a0bd', operator: '#e4e7ec', label: '#e06c75',
  },
  light: {
    blockNumber: '#5f6368', skip: '#a3005c', gcode: '#0b5cad', mcode: '#0e6b5c', axis: '#0a5f8f',
    arcCenter: '#0a6a75', feed: '#9513ec', spindle: '#6b6100', tool: '#8a5300', variable: '#5b3fd3',
    sysVariable: '#5b3fd3', keyword: '#8b2fa8', cycle: '#8b2fa8', func: '#8c3f5f', comment: '#0e7a43',
    address: '#2b6a17', number: '#2b6a17', string: '#8c3f5f', operator: '#15181d', label: '#a01b2b',
  },
};
const BOLD = new Set(['cycle', 'sysVariable', 'label']);

// The colours of the token classes in a theme.
function highlightStyle(palette, dark) {
  return EditorView.theme(Object.fromEntries(STYLE_NAMES.map((name) => [`.tnx-${name}`, {
    color: palette[name],
    ...(name === 'comment' ? { fontStyle: 'italic' } : {}),
    ...(BOLD.has(name) ? { fontWeight: 'bold' } : {}),
  }])), { dark });
}

export const highlightStyles = {
  dark: highlightStyle(PALETTES.dark, true),
  light: highlightStyle(PALETTES.light, false),
};

export const EDITOR_FONT = "'JetBrains Mono', Consolas, 'Courier New', monospace";

function theme(c, dark) {
  return EditorView.theme({
    '&': { color: c.text, backgroundColor: c.background },
    '.cm-content': { caretColor: c.text, fontFamily: EDITOR_FONT },
    '.cm-cursor, .cm-dropCursor': { borderLeftColor: c.text, borderLeftWidth: '2px' },
    '&.cm-focused .cm-selectionBackground, .cm-selectionBackground, .cm-content ::selection': { backgroundColor: c.selection },
    '.cm-activeLine': { backgroundColor: c.activeLine },
    '.cm-gutters': { backgroundColor: c.gutter, color: c.gutterText, border: 'none', borderRight: `1px solid ${c.line}` },
    '.cm-activeLineGutter': { backgroundColor: c.activeLine, color: c.text },
    '.cm-foldPlaceholder': { backgroundColor: c.foldBackground, border: 'none', color: c.gutterText },
    '.cm-matchingBracket': { backgroundColor: c.bracket, outline: `1px solid ${c.accent}` },
    '.cm-selectionMatch': { backgroundColor: c.selectionMatch },
    '.cm-searchMatch': { backgroundColor: c.searchMatch, outline: `1px solid ${c.searchOutline}` },
    '.cm-searchMatch.cm-searchMatch-selected': { backgroundColor: c.searchSelected },
    '.cm-tooltip': { backgroundColor: c.gutter, border: `1px solid ${c.line}`, color: c.text },
    '.cm-tooltip.cm-tooltip-autocomplete > ul > li[aria-selected]': { backgroundColor: c.selection, color: c.text },
    '.cm-panels': { backgroundColor: c.gutter, color: c.text },
    '.cm-panels.cm-panels-top': { borderBottom: `1px solid ${c.line}` },
    '.cm-panels.cm-panels-bottom': { borderTop: `1px solid ${c.line}` },
    '.cm-panel.cm-search input, .cm-panel.cm-search button, .cm-panel.cm-search label': { color: c.text },
    '.cm-panel.cm-search input': { backgroundColor: c.input, border: `1px solid ${c.inputBorder}` },
  }, { dark });
}

export const editorThemes = {
  dark: theme({
    text: '#e4e7ec', background: '#111418', selection: 'rgba(91, 140, 255, 0.28)', activeLine: 'rgba(91, 140, 255, 0.08)',
    gutter: '#0e1115', gutterText: '#4d5562', line: '#20262e', foldBackground: '#20262e',
    bracket: 'rgba(0, 120, 212, 0.3)', accent: '#5b8cff', selectionMatch: 'rgba(38, 79, 120, 0.4)',
    searchMatch: 'rgba(234, 167, 0, 0.3)', searchOutline: '#f0b43c', searchSelected: 'rgba(81, 154, 186, 0.4)',
    input: '#20262e', inputBorder: '#555',
  }, true),
  light: theme({
    text: '#15181d', background: '#ffffff', selection: 'rgba(47, 107, 240, 0.18)', activeLine: 'rgba(47, 107, 240, 0.06)',
    gutter: '#f8f9fb', gutterText: '#a2a9b4', line: '#e3e6eb', foldBackground: '#eef0f3',
    bracket: 'rgba(0, 120, 212, 0.2)', accent: '#2f6bf0', selectionMatch: 'rgba(173, 214, 255, 0.5)',
    searchMatch: 'rgba(234, 167, 0, 0.25)', searchOutline: '#b97800', searchSelected: 'rgba(81, 154, 186, 0.3)',
    input: '#ffffff', inputBorder: '#e3e6eb',
  }, false),
};
