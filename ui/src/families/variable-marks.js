// Variable marks of a code editor: the list of variables in the editor's
// state, each drawn as a coloured mark with its name in a badge, moving with
// the text as it is edited. The main editor and the family editor carry it.
import { StateEffect, StateField } from '@codemirror/state';
import { Decoration, EditorView, WidgetType } from '@codemirror/view';
import { tr } from '../i18n.js';

// Mark background and underline colours, by the variable's position modulo 6.
export const VARIABLE_COLOURS = [
  ['rgba(78, 201, 176, 0.20)', '#4EC9B0'],
  ['rgba(206, 145, 120, 0.20)', '#CE9178'],
  ['rgba(197, 134, 192, 0.20)', '#C586C0'],
  ['rgba(86, 156, 214, 0.20)', '#569CD6'],
  ['rgba(220, 220, 170, 0.20)', '#DCDCAA'],
  ['rgba(244, 71, 71, 0.20)', '#F44747'],
];

export const addVariableEffect = StateEffect.define();    // one variable, appended
export const removeVariableEffect = StateEffect.define(); // a variable id: every variable with it removed
export const setVariablesEffect = StateEffect.define();   // a list replacing the whole list
export const setVariableMarks = setVariablesEffect;

// The span of `v` in `doc` ({ from, to }, columns clamped to its line), or
// null when the line does not exist.
function spanIn(doc, v) {
  if (!Number.isInteger(v.line) || v.line < 0 || v.line >= doc.lines) return null;
  const line = doc.line(v.line + 1);
  return { from: line.from + Math.min(v.col_start, line.length), to: line.from + Math.min(v.col_end, line.length) };
}

// The variables of `list` carried through `changes` from `before` to `after`
// (editor texts): text inserted at a mark's edges stays outside it, a mark
// whose text is all deleted goes. `list` itself when no variable moved.
export function moveVariables(list, changes, before, after) {
  let moved = null; // the new list, from the first variable that moved
  list.forEach((v, i) => {
    const span = spanIn(before, v);
    let next = v;
    if (span) {
      const from = changes.mapPos(span.from, 1);
      const to = changes.mapPos(span.to, -1);
      if (from >= to) {
        next = null;
      } else {
        const line = after.lineAt(from);
        const place = { line: line.number - 1, col_start: from - line.from, col_end: to - line.from };
        // Kept as it is when the change leaves its span and its edges alone.
        const same = place.line === v.line && place.col_start === v.col_start && place.col_end === v.col_end
          && !changes.touchesRange(span.from, span.to);
        if (!same) next = { ...v, ...place };
      }
    }
    if (next !== v && !moved) moved = list.slice(0, i);
    if (moved && next) moved.push(next);
  });
  return moved ?? list;
}

class Badge extends WidgetType {
  constructor(id, name) {
    super();
    this.id = id;
    this.name = name;
  }

  eq(other) {
    return other.id === this.id && other.name === this.name;
  }

  toDOM() {
    const badge = document.createElement('span');
    badge.className = 'tornivex-var-badge';
    badge.textContent = this.name;
    badge.title = tr`Variable: ${this.name} (clic pour modifier)`;
    badge.dataset.varId = this.id;
    return badge;
  }

  // A click on a badge reaches the editor as on text.
  ignoreEvent() {
    return false;
  }
}

// The marks and badges of `list` over `doc`.
export function variableDecorations(list, doc) {
  const ranges = [];
  list.forEach((v, i) => {
    const span = spanIn(doc, v);
    if (!span || span.from >= span.to) return;
    const [background, border] = VARIABLE_COLOURS[i % VARIABLE_COLOURS.length];
    ranges.push(Decoration.mark({
      class: 'tornivex-var-mark',
      attributes: {
        style: `background: ${background}; border-bottom: 2px solid ${border}; border-radius: 2px;`,
        'data-var-id': String(v.id), 'data-var-name': String(v.name), title: `${v.name}: ${v.default_value}`,
      },
    }).range(span.from, span.to));
    ranges.push(Decoration.widget({ widget: new Badge(String(v.id), String(v.name)), side: 1 }).range(span.to));
  });
  return Decoration.set(ranges, true);
}

const marksField = StateField.define({
  create: () => ({ list: [], decorations: Decoration.none }),
  update(value, transaction) {
    let { list } = value;
    let touched = false;
    for (const effect of transaction.effects) {
      if (effect.is(addVariableEffect)) list = [...list, effect.value];
      else if (effect.is(removeVariableEffect)) list = list.filter((v) => v.id !== effect.value);
      else if (effect.is(setVariablesEffect)) list = [...effect.value];
      else continue;
      touched = true;
    }
    if (!touched && (!transaction.docChanged || list.length === 0)) return value;
    if (transaction.docChanged && list.length > 0) {
      const moved = moveVariables(list, transaction.changes, transaction.startState.doc, transaction.state.doc);
      // Every variable kept its line and columns: the drawn marks only move along.
      if (!touched && moved === list) {
        return { list, decorations: value.decorations.map(transaction.changes) };
      }
      list = moved;
    }
    return { list, decorations: variableDecorations(list, transaction.state.doc) };
  },
  provide: (field) => EditorView.decorations.from(field, (value) => value.decorations),
});

const marksTheme = EditorView.baseTheme({
  '.tornivex-var-mark': { borderRadius: '2px' },
  '.tornivex-var-badge': {
    display: 'inline-block', fontSize: '9px', fontFamily: 'var(--font-ui, sans-serif)', padding: '0 4px',
    marginLeft: '2px', borderRadius: '3px', background: 'rgba(78, 201, 176, 0.25)', color: '#4EC9B0',
    border: '1px solid rgba(78, 201, 176, 0.4)', verticalAlign: 'middle', lineHeight: '14px',
    cursor: 'pointer', userSelect: 'none',
  },
  '.tornivex-var-badge:hover': { background: 'rgba(78, 201, 176, 0.45)' },
});

// The extension an editor carries for its variable marks.
export function variableMarks() {
  return [marksField, marksTheme];
}

// The editor's current variables (its marks).
export function getEditorVariables(view) {
  return view?.state.field(marksField, false)?.list ?? [];
}
