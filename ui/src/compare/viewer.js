// The side-by-side comparison: two editable editors with the differing lines
// coloured, a gutter of arrows between them that copy or delete runs and
// single lines, and a save button per side. Loaded on first use.
import { Compartment, RangeSetBuilder, StateEffect, StateField, Text } from '@codemirror/state';
import {
  Decoration, EditorView, ViewPlugin, drawSelection, highlightActiveLine, highlightActiveLineGutter, keymap, lineNumbers,
} from '@codemirror/view';
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { fileText, h } from '../dom.js';
import { countWithNoun, errorMessage, tr } from '../i18n.js';
import { readSetting, writeSetting } from '../storage.js';
import { compareLines, deleteLinesChange, hunkChange, lineCopyChange } from './model.js';
import './compare.css';

const WHITESPACE_KEY = 'tornivex_diffIgnoreWhitespace';
const RECOMPUTE_DELAY = 300;
const GROUP_ABOVE = 19; // pixels between a run's arrows and its first line

const OTHER = { a: 'b', b: 'a' };

// The theme, highlight style and grammar of both editors, swapped when the page's theme changes.
const lookSlot = new Compartment();

// The differing lines of one side as sorted runs [first, last, first, last, …].
const setRuns = StateEffect.define();
const runsField = StateField.define({
  create: () => [],
  update(runs, transaction) {
    for (const effect of transaction.effects) if (effect.is(setRuns)) return effect.value;
    return runs;
  },
});

// Colours the differing lines that are drawn (a program may differ on
// every one of its 100,000 lines: only the visible ones get a class).
function lineClasses(className) {
  const mark = Decoration.line({ class: className });
  return ViewPlugin.fromClass(class {
    constructor(view) {
      this.decorations = this.build(view);
    }

    update(u) {
      if (u.docChanged || u.viewportChanged || u.startState.field(runsField) !== u.state.field(runsField)) {
        this.decorations = this.build(u.view);
      }
    }

    build(view) {
      const runs = view.state.field(runsField);
      const { doc } = view.state;
      const builder = new RangeSetBuilder();
      let next = 1; // first line not decorated yet
      for (const { from, to } of view.visibleRanges) {
        const last = doc.lineAt(to).number;
        let line = Math.max(next, doc.lineAt(from).number);
        let lo = 0;
        let hi = runs.length / 2;
        while (lo < hi) {
          const mid = (lo + hi) >> 1;
          if (runs[2 * mid + 1] < line) lo = mid + 1; else hi = mid;
        }
        for (let r = lo; r < runs.length / 2 && runs[2 * r] <= last; r++) {
          for (let n = Math.max(runs[2 * r], line); n <= Math.min(runs[2 * r + 1], last); n++) {
            const start = doc.line(n).from;
            builder.add(start, start, mark);
          }
          line = Math.max(line, runs[2 * r + 1] + 1);
        }
        next = last + 1;
      }
      return builder.finish();
    }
  }, { decorations: (plugin) => plugin.decorations });
}

// The first index of `hunks` whose run ends at or after line `line` of side
// `side`, where `start` and `size` read a hunk's first line and count there.
function firstHunkFrom(hunks, side, line) {
  let lo = 0;
  let hi = hunks.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (hunks[mid][side] + hunks[mid][`n${side}`] < line) lo = mid + 1; else hi = mid;
  }
  return lo;
}

const button = (text, title, dataset) => h('button', { type: 'button', class: 'diff-arrow', title, 'data-action': 'diff.arrow', dataset }, text);

export class DiffViewer {
  // `hooks`: save(path, text) writes a side's file and refreshes its tab
  // (rejects with the core's reason); keepInTab(tabId, text) gives a side
  // without a file its text back in its tab; ask(text, options) and
  // toast(text, kind) speak to the user.
  constructor(container, hooks) {
    this.container = container;
    this.hooks = hooks;
    this.sides = null;
    this.hunks = [];
    this.approximate = false;
    this.ignoreNNumbers = false;
    this.ignoreWhitespace = readSetting(WHITESPACE_KEY) !== 'false';
    this.timer = null;
    this.frame = 0;
    this.leader = 'a';
    this.generation = 0; // counts the comparisons; each arrow carries the one it was drawn for
    this.drawn = 0;      // the comparison the gutter shows
  }

  isOpen() {
    return this.sides !== null;
  }

  // Opens the comparison of `left` and `right` ({ text, title, path, tabId })
  // in editors with the extensions `look` (theme, highlight style, grammar).
  open(left, right, look) {
    this.container.replaceChildren();
    this.container.hidden = false;
    const texts = { a: left.text, b: right.text };
    const sideOf = ({ title, path, tabId }) => ({ title, path, tabId });
    this.sides = { a: sideOf(left), b: sideOf(right) };
    const save = (key, title) => {
      const saveButton = h('button', { type: 'button', class: 'btn diff-save', title, 'data-action': 'diff.save', dataset: { side: key }, hidden: true }, tr`💾 Sauver`);
      this.sides[key].saveButton = saveButton;
      return saveButton;
    };
    const option = (checked, text, onChange) => h('label', { class: 'diff-option' },
      h('input', { type: 'checkbox', checked, onchange: (event) => onChange(event.target.checked) }), ' ', text);
    this.note = h('span', { class: 'diff-approximate', hidden: true },
      tr`Comparaison approchée : la partie trop différente pour être alignée ligne à ligne est montrée en un seul bloc.`);
    const header = h('div', { class: 'diff-header' },
      fileText('span', { class: 'diff-title' }, left.title),
      save('a', tr`Sauvegarder le fichier de gauche`),
      h('button', { type: 'button', class: 'btn', title: tr`Copier toutes les différences de gauche vers droite`, 'data-action': 'diff.copyAll', dataset: { direction: 'right' } }, tr`≫ Tout →`),
      option(this.ignoreNNumbers, tr`Ignorer N-numbers`, (checked) => { this.ignoreNNumbers = checked; this.recalc(); }),
      option(this.ignoreWhitespace, tr`Ignorer les espaces`, (checked) => {
        this.ignoreWhitespace = checked;
        writeSetting(WHITESPACE_KEY, String(checked));
        this.recalc();
      }),
      h('button', { type: 'button', class: 'btn', title: tr`Copier toutes les différences de droite vers gauche`, 'data-action': 'diff.copyAll', dataset: { direction: 'left' } }, tr`← Tout ≪`),
      save('b', tr`Sauvegarder le fichier de droite`),
      h('button', { type: 'button', class: 'btn diff-close', title: tr`Fermer le diff`, 'data-action': 'diff.close' }, '×'),
      fileText('span', { class: 'diff-title diff-title-right' }, right.title),
      this.note);
    this.gutterInner = h('div', { class: 'diff-gutter-inner' });
    this.gutter = h('div', { class: 'diff-gutter' }, this.gutterInner);
    const columns = { a: h('div', { class: 'diff-side' }), b: h('div', { class: 'diff-side' }) };
    this.container.append(header, h('div', { class: 'diff-body' }, columns.a, this.gutter, columns.b));
    for (const key of ['a', 'b']) {
      const side = this.sides[key];
      side.reference = Text.of(texts[key].split('\n'));
      side.view = new EditorView({ doc: side.reference, parent: columns[key], extensions: this.extensions(key, look) });
      const scroller = side.view.scrollDOM;
      for (const type of ['wheel', 'pointerdown', 'keydown', 'touchstart']) {
        side.view.dom.addEventListener(type, () => { this.leader = key; }, { passive: true, capture: true });
      }
      scroller.addEventListener('scroll', () => this.scrolled(key), { passive: true });
    }
    this.recalc();
  }

  extensions(key, look) {
    return [
      lineNumbers(),
      highlightActiveLineGutter(),
      drawSelection(),
      highlightActiveLine(),
      history(),
      keymap.of([...defaultKeymap, ...historyKeymap]),
      lookSlot.of(look),
      runsField,
      lineClasses(key === 'a' ? 'diff-line-removed' : 'diff-line-added'),
      EditorView.updateListener.of((u) => {
        if (u.docChanged) {
          this.schedule();
          this.showSaveButtons();
        }
        if (u.geometryChanged || u.heightChanged) this.drawSoon();
      }),
    ];
  }

  // Gives both editors the look `look` (the page's theme changed).
  restyle(look) {
    if (!this.sides) return;
    for (const key of ['a', 'b']) this.sides[key].view.dispatch({ effects: lookSlot.reconfigure(look) });
  }

  // The user scrolled one side: the other side and the gutter follow.
  scrolled(key) {
    if (key !== this.leader || !this.sides) return;
    const from = this.sides[key].view.scrollDOM;
    const to = this.sides[OTHER[key]].view.scrollDOM;
    to.scrollTop = from.scrollTop;
    to.scrollLeft = from.scrollLeft;
    this.gutter.scrollTop = from.scrollTop;
    this.drawSoon();
  }

  schedule() {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => this.recalc(), RECOMPUTE_DELAY);
  }

  // Compares the two texts as they stand now.
  recalc() {
    clearTimeout(this.timer);
    this.timer = null;
    if (!this.sides) return;
    const { a, b } = this.sides;
    const result = compareLines(a.view.state.doc.toJSON(), b.view.state.doc.toJSON(),
      { ignoreN: this.ignoreNNumbers, ignoreSpaces: this.ignoreWhitespace });
    this.hunks = result.hunks;
    this.approximate = result.approximate;
    this.generation++;
    this.note.hidden = !result.approximate;
    for (const key of ['a', 'b']) {
      const runs = [];
      for (const hunk of this.hunks) if (hunk[`n${key}`] > 0) runs.push(hunk[key], hunk[key] + hunk[`n${key}`] - 1);
      this.sides[key].view.dispatch({ effects: setRuns.of(runs) });
    }
    this.showSaveButtons();
    this.drawSoon();
  }

  // A side's save button shows while its text differs from the one it was
  // opened or last saved with, and only when the side has a file.
  showSaveButtons() {
    for (const key of ['a', 'b']) {
      const side = this.sides[key];
      side.saveButton.hidden = !side.path || side.view.state.doc.eq(side.reference);
    }
  }

  drawSoon() {
    if (this.frame) return;
    this.frame = requestAnimationFrame(() => {
      this.frame = 0;
      this.drawGutter();
    });
  }

  // The top of line `line` of side `key` in the scrolled area's coordinates.
  lineTop(key, line) {
    const { view } = this.sides[key];
    return this.documentOffset[key] + view.lineBlockAt(view.state.doc.line(line).from).top;
  }

  // The line of side `key` at height `y` of the scrolled area.
  lineAtHeight(key, y) {
    const { view } = this.sides[key];
    return view.state.doc.lineAt(view.lineBlockAtHeight(y - this.documentOffset[key]).from).number;
  }

  // Draws the arrows of the runs near the visible part (a screen above and below).
  drawGutter() {
    if (!this.sides) return;
    const { a, b } = this.sides;
    this.documentOffset = {};
    for (const key of ['a', 'b']) {
      const { view } = this.sides[key];
      this.documentOffset[key] = view.documentTop - view.scrollDOM.getBoundingClientRect().top + view.scrollDOM.scrollTop;
    }
    this.gutterInner.style.height = `${Math.max(a.view.scrollDOM.scrollHeight, b.view.scrollDOM.scrollHeight)}px`;
    this.gutter.scrollTop = this.sides[this.leader].view.scrollDOM.scrollTop;
    const top = this.gutter.scrollTop;
    const height = this.gutter.clientHeight || 600;
    const low = top - height;
    const high = top + 2 * height;
    const window_ = {};
    for (const key of ['a', 'b']) window_[key] = [this.lineAtHeight(key, Math.max(0, low)), this.lineAtHeight(key, high + GROUP_ABOVE)];
    const indexes = new Set();
    for (const key of ['a', 'b']) {
      for (let i = firstHunkFrom(this.hunks, key, window_[key][0]); i < this.hunks.length && this.hunks[i][key] <= window_[key][1]; i++) indexes.add(i);
    }
    const rows = [];
    for (const index of [...indexes].sort((x, y) => x - y)) rows.push(...this.hunkRows(index, window_));
    // A run's own arrows sit above the line arrows they may overlap when the sides are offset.
    rows.sort((x, y) => x.classList.contains('diff-row-group') - y.classList.contains('diff-row-group'));
    this.gutterInner.replaceChildren(...rows);
    this.drawn = this.generation;
  }

  hunkRows(index, window_) {
    const hunk = this.hunks[index];
    const rows = [];
    const row = (y, className, ...buttons) => rows.push(h('div', { class: `diff-row ${className}`, style: { top: `${y}px` } }, ...buttons));
    const key = hunk.na > 0 ? 'a' : 'b';
    const groupTop = Math.max(0, this.lineTop(key, hunk[key]) - GROUP_ABOVE);
    const lines = (n) => countWithNoun(n, 'ligne');
    const dataset = (op, direction, line = 0) => ({ op, direction, hunk: index, line, generation: this.generation });
    row(groupTop, 'diff-row-group',
      hunk.na > 0
        ? button(`→${hunk.na > 1 ? hunk.na : ''}`, tr`Copier ${lines(hunk.na)} → droite`, dataset('hunk', 'right'))
        : button('→×', tr`Supprimer ${lines(hunk.nb)} à droite`, dataset('hunk', 'right')),
      hunk.nb > 0
        ? button(`${hunk.nb > 1 ? hunk.nb : ''}←`, tr`Copier ${lines(hunk.nb)} ← gauche`, dataset('hunk', 'left'))
        : button('×←', tr`Supprimer ${lines(hunk.na)} à gauche`, dataset('hunk', 'left')));
    for (const side of ['a', 'b']) {
      const first = Math.max(hunk[side], window_[side][0]);
      const last = Math.min(hunk[side] + hunk[`n${side}`] - 1, window_[side][1]);
      for (let line = first; line <= last; line++) {
        const y = this.lineTop(side, line);
        if (side === 'a') {
          row(y, 'diff-row-left',
            button('→', tr`Copier L${line} → droite`, dataset('line', 'right', line)),
            button('×', tr`Supprimer L${line} de gauche`, dataset('delete', 'a', line)));
        } else {
          row(y, 'diff-row-right',
            button('×', tr`Supprimer L${line} de droite`, dataset('delete', 'b', line)),
            button('←', tr`Copier L${line} ← gauche`, dataset('line', 'left', line)));
        }
      }
    }
    return rows;
  }

  // An arrow of the gutter ({ op, direction, hunk, line, generation } from
  // its dataset). Arrows drawn before the last edit or comparison name runs
  // that may have moved: the texts are compared again and the arrows
  // redrawn, without acting.
  arrow({ op, direction, hunk: index, line, generation }) {
    if (!this.sides) return;
    if (this.timer !== null || Number(generation) !== this.generation) {
      this.recalc();
      return;
    }
    const hunk = this.hunks[Number(index)];
    if (!hunk) return;
    const n = Number(line);
    if (op === 'delete') {
      const { view } = this.sides[direction];
      this.edit(direction, deleteLinesChange(view.state.doc, n, n));
      return;
    }
    const [from, to] = direction === 'right' ? ['a', 'b'] : ['b', 'a'];
    const source = this.sides[from].view.state.doc;
    const target = this.sides[to].view.state.doc;
    this.edit(to, op === 'hunk' ? hunkChange(hunk, direction, source, target) : lineCopyChange(hunk, direction, n, source, target));
  }

  // "≫ Tout →" and "← Tout ≪": every run copied at once, one undoable change.
  copyAll(direction) {
    if (!this.sides) return;
    if (this.timer !== null) this.recalc();
    const [from, to] = direction === 'right' ? ['a', 'b'] : ['b', 'a'];
    const source = this.sides[from].view.state.doc;
    const target = this.sides[to].view.state.doc;
    this.edit(to, this.hunks.map((hunk) => hunkChange(hunk, direction, source, target)));
  }

  // Applies `changes` to side `key`, then compares again at once.
  edit(key, changes) {
    this.sides[key].view.dispatch({ changes, userEvent: 'input.diff' });
    this.recalc();
  }

  // Saves side `key` to its file. Answers whether it was written; a failure
  // shows the core's reason and leaves the side's text as it is.
  async save(key) {
    const side = this.sides?.[key];
    if (!side?.path) return false;
    const doc = side.view.state.doc;
    try {
      await this.hooks.save(side.path, doc.toString());
    } catch (error) {
      const reason = typeof error === 'string' ? error : (error?.message ?? String(error));
      this.hooks.toast(tr`Erreur de sauvegarde : ${errorMessage(reason)}`, 'error');
      return false;
    }
    side.reference = doc;
    if (this.sides) this.showSaveButtons();
    this.hooks.toast(tr`Fichier sauvegardé : ${side.path.slice(side.path.lastIndexOf('/') + 1)}`, 'success');
    return true;
  }

  // The sides whose text differs from the one they were opened or last saved with.
  editedSides() {
    return this.sides ? ['a', 'b'].filter((key) => !this.sides[key].view.state.doc.eq(this.sides[key].reference)) : [];
  }

  // Closes the view, asking first when a side holds unsaved edits: on yes
  // each such side is saved (a side without a file gives its text back to
  // its tab). Answers false, and stays open, when a save failed.
  async close() {
    if (!this.sides) return true;
    const edited = this.editedSides();
    if (edited.length > 0) {
      let yes = false;
      try {
        yes = await this.hooks.ask(
          `${tr`Des modifications dans la comparaison ne sont pas sauvegardées.`}\n${tr`Sauvegarder avant de fermer ?`}`,
          { title: tr`Modifications non sauvegardées`, kind: 'warning' });
      } catch {
        yes = false;
      }
      if (yes) {
        for (const key of edited) {
          const side = this.sides[key];
          if (side.path) {
            if (!(await this.save(key))) return false;
          } else {
            this.hooks.keepInTab(side.tabId, side.view.state.doc.toString());
          }
        }
      }
    }
    clearTimeout(this.timer);
    this.timer = null;
    cancelAnimationFrame(this.frame);
    this.frame = 0;
    for (const key of ['a', 'b']) this.sides[key].view.destroy();
    this.sides = null;
    this.hunks = [];
    this.container.replaceChildren();
    this.container.hidden = true;
    return true;
  }
}
