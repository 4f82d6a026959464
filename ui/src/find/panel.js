// The find-and-replace panel: a floating box dragged by its header, over the
// program editor. It counts and marks the matches of the find text (counted
// by the find worker after a short pause), steps through them, replaces one
// or all, in the active program or, through the "replace-all-tabs" event,
// in several tabs.
import { fileText, h } from '../dom.js';
import { tr } from '../i18n.js';
import { readSetting, writeSetting } from '../storage.js';
import { dialog } from '../shell.js';
import {
  HISTORY_KEY, PRESETS, addToHistory, nextPosition, positionFromCursor, previousPosition, readHistory,
} from './pattern.js';
import { countLane, outcomeOf, replaceLane } from './lane.js';
import { replacementQuestion } from './texts.js';

// The pause after the last key in the find field before counting, and after
// the last change of the text before counting again.
const PAUSE_MS = 150;
const REFRESH_PAUSE_MS = 500;
// A selection shorter than this becomes the find text when the panel opens.
const SELECTION_LIMIT = 200;
const FIELD_MAX_HEIGHT = 120;

const sameParams = (a, b) => a.search === b.search && a.caseSensitive === b.caseSensitive
  && a.regexp === b.regexp && a.wholeWord === b.wholeWord;

// A field keeps its one-line height until its text needs more: resizing the
// floating panel can hold a software-drawn window's frames for a second.
function grow(field) {
  field.style.height = '';
  if (field.scrollHeight > field.clientHeight) {
    field.style.height = `${Math.min(field.scrollHeight, FIELD_MAX_HEIGHT)}px`;
  }
}

function option(id, label, title) {
  return h('label', { class: 'sp-option', title: tr(title) }, h('input', { type: 'checkbox', id }), label);
}

export class SearchPanel {
  constructor() {
    this.editor = null;   // the editor view searched
    this.side = null;     // the editor side of the feature, loaded with the editor
    this.visible = false;
    this.history = readHistory(readSetting(HISTORY_KEY));
    this.matchCount = 0;
    this.currentMatch = 0;
    this.drag = null;     // { dx, dy } while the header is dragged
    this.timer = null;    // the count waiting for the pause to end
    this.pendingMode = null;
    this.counting = null; // the count running
    this.build();
  }

  build() {
    this.find = h('textarea', { id: 'sp-find', rows: 1, spellcheck: 'false', placeholder: tr('Rechercher...') });
    this.replace = h('textarea', { id: 'sp-replace', rows: 1, spellcheck: 'false', placeholder: tr('Remplacer par...') });
    this.counter = h('span', { id: 'sp-count' }, '0/0');
    this.historyButton = h('button', { type: 'button', class: 'sp-btn', title: tr('Historique'), 'data-action': 'find.history' }, '▾');
    this.presetsButton = h('button', { type: 'button', class: 'sp-btn', title: tr('Patterns CNC'), 'data-action': 'find.patterns' }, '⚙');
    this.scope = h('select', { id: 'sp-scope' },
      h('option', { value: 'current', selected: true }, tr('Fichier actif')),
      h('option', { value: 'same-folder' }, tr('Onglets du même dossier')),
      h('option', { value: 'all-tabs' }, tr('Tous les onglets ouverts')));
    this.dropdown = h('div', { class: 'sp-dropdown', hidden: true });
    this.header = h('div', { class: 'sp-header' },
      h('span', { class: 'sp-title' }, tr('Rechercher')),
      h('button', { type: 'button', class: 'sp-btn sp-close', title: tr('Fermer (Escape)'), 'data-action': 'find.hide' }, '✕'));
    this.element = h('div', { id: 'search-panel', class: 'search-panel', hidden: true },
      this.header,
      h('div', { class: 'sp-row' }, this.find, this.historyButton, this.presetsButton),
      h('div', { class: 'sp-row sp-options' },
        option('sp-case', 'Aa', 'Respecter la casse (majuscules/minuscules)'),
        option('sp-regex', '.*', 'Expression régulière (regex)'),
        option('sp-word', '|W|', 'Mot entier uniquement'),
        h('span', { class: 'sp-nav' },
          h('button', { type: 'button', class: 'sp-btn', title: tr('Précédent'), 'data-action': 'find.previous' }, '◀'),
          this.counter,
          h('button', { type: 'button', class: 'sp-btn', title: tr('Suivant'), 'data-action': 'find.next' }, '▶'))),
      h('div', { class: 'sp-row' }, this.replace,
        h('button', { type: 'button', class: 'sp-action', 'data-action': 'find.replace' }, tr('Remplacer')),
        h('button', { type: 'button', class: 'sp-action', 'data-action': 'find.replaceAll' }, tr('Tout'))),
      h('div', { class: 'sp-row sp-scope' }, h('label', { for: 'sp-scope' }, tr('Portée:')), this.scope),
      this.dropdown);
    this.options = ['sp-case', 'sp-regex', 'sp-word'].map((id) => this.element.querySelector(`#${id}`));
    document.body.append(this.element);
    this.wire();
  }

  wire() {
    this.find.addEventListener('input', () => {
      grow(this.find);
      this.search();
    });
    this.replace.addEventListener('input', () => grow(this.replace));
    for (const box of this.options) box.addEventListener('change', () => this.search());
    this.find.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') {
        event.preventDefault();
        this.step(!event.shiftKey);
      } else if (event.key === 'Escape') {
        this.hide();
      }
    });
    this.replace.addEventListener('keydown', (event) => {
      if (event.key === 'Escape') this.hide();
    });
    document.addEventListener('click', (event) => {
      if (this.dropdown.hidden) return;
      if ([this.dropdown, this.historyButton, this.presetsButton].some((e) => e.contains(event.target))) return;
      this.dropdown.hidden = true;
    });
    this.header.addEventListener('mousedown', (event) => {
      if (event.button !== 0 || event.target.closest('button')) return;
      const box = this.element.getBoundingClientRect();
      this.drag = { dx: event.clientX - box.left, dy: event.clientY - box.top };
      event.preventDefault();
    });
    document.addEventListener('mousemove', (event) => {
      if (!this.drag) return;
      this.element.style.left = `${event.clientX - this.drag.dx}px`;
      this.element.style.top = `${event.clientY - this.drag.dy}px`;
      this.element.style.right = 'auto';
    });
    document.addEventListener('mouseup', () => {
      this.drag = null;
    });
  }

  // The search parameters as the panel shows them.
  params() {
    const [caseSensitive, regexp, wholeWord] = this.options.map((box) => box.checked);
    return { search: this.find.value, caseSensitive, regexp, wholeWord };
  }

  isVisible() {
    return this.visible;
  }

  // Works on `view` from now on; a view that comes back keeps no marks of an
  // older search, and an open panel searches it.
  setEditor(view) {
    this.editor = view;
    if (!view || !this.side) return;
    if (this.side.hasHighlight(view)) this.setHighlight(null);
    if (this.visible && this.find.value) this.search({ pause: false });
  }

  show(view) {
    if (view) this.editor = view;
    this.visible = true;
    this.element.hidden = false;
    this.find.focus();
    this.find.select();
    const selection = this.editor?.state.selection.main;
    if (selection && !selection.empty && selection.to - selection.from < SELECTION_LIMIT) {
      this.find.value = this.editor.state.sliceDoc(selection.from, selection.to);
      grow(this.find);
      this.find.select();
    }
    if (this.find.value) this.search({ pause: false });
  }

  hide() {
    this.visible = false;
    this.element.hidden = true;
    this.dropdown.hidden = true;
    clearTimeout(this.timer);
    this.timer = null;
    countLane.stop();
    if (this.editor && this.side) {
      this.setHighlight(null);
      this.editor.focus();
    }
  }

  toggle(view) {
    if (this.visible) this.hide();
    else this.show(view);
  }

  showCounter() {
    this.counter.textContent = `${this.currentMatch}/${this.matchCount}`;
  }

  setHighlight(value) {
    this.editor?.dispatch({ effects: this.side.setHighlight.of(value) });
  }

  // Counts again, after the pause unless `pause` is false: "search" starts
  // over at the first match, "refresh" (the text changed) keeps the position.
  search({ pause = true, mode = 'search' } = {}) {
    if (!this.find.value) {
      clearTimeout(this.timer);
      this.timer = null;
      this.matchCount = 0;
      this.currentMatch = 0;
      this.showCounter();
      return Promise.resolve();
    }
    const kind = this.timer && this.pendingMode === 'search' ? 'search' : mode;
    clearTimeout(this.timer);
    this.timer = null;
    if (!pause) return this.count(kind);
    this.pendingMode = kind;
    this.timer = setTimeout(() => {
      this.timer = null;
      this.count(kind);
    }, kind === 'search' ? PAUSE_MS : REFRESH_PAUSE_MS);
    return Promise.resolve();
  }

  // The text of the editor changed under an open search.
  textChanged(view) {
    if (view === this.editor && this.visible) this.search({ mode: 'refresh' });
  }

  // Counts now what is waiting, or what the current text and parameters lack.
  async flush() {
    if (this.timer) {
      clearTimeout(this.timer);
      this.timer = null;
      await this.count(this.pendingMode);
      return;
    }
    if (this.counting) await this.counting;
    if (this.editor && this.side && this.find.value && !this.countedNow()) await this.count('refresh');
  }

  // Whether the marks are those of the current text and parameters.
  countedNow() {
    const value = this.editor.state.field(this.side.highlightField, false);
    return Boolean(value) && value.matches.doc === this.editor.state.doc && sameParams(value.query, this.params());
  }

  async count(mode) {
    const run = this.countNow(mode);
    this.counting = run;
    await run;
    if (this.counting === run) this.counting = null;
  }

  async countNow(mode) {
    const view = this.editor;
    const params = this.params();
    if (!view || !params.search || !this.side) return;
    const doc = view.state.doc;
    const answer = await countLane.run({ op: 'find', text: doc.toString(), params });
    if (answer.superseded || view !== this.editor || !sameParams(params, this.params())) return;
    const found = outcomeOf(answer);
    if (!found) {
      this.matchCount = 0;
      this.currentMatch = 0;
      this.showCounter();
      this.setHighlight(null);
      return;
    }
    this.matchCount = found.count;
    if (found.count === 0) this.currentMatch = 0;
    else if (mode === 'search') this.currentMatch = 1;
    else this.currentMatch = Math.min(Math.max(this.currentMatch, 1), found.count);
    this.showCounter();
    if (!this.visible) return;
    this.setHighlight({
      query: { ...params, activeIndex: this.currentMatch - 1 },
      matches: { doc, starts: found.starts, ends: found.ends },
    });
    // The text changed while it was counted: count it again.
    if (view.state.doc !== doc) this.search({ mode: 'refresh' });
  }

  remember(text) {
    const history = addToHistory(this.history, text);
    if (history === this.history) return;
    this.history = history;
    writeSetting(HISTORY_KEY, JSON.stringify(history));
  }

  // Next (forward) or previous match: selected, shown as the active one.
  // From the cursor, the first match after the selection or the last before
  // it; otherwise the match after or before the current one.
  async step(forward, { fromCursor = false } = {}) {
    this.remember(this.find.value);
    await this.flush();
    const view = this.editor;
    if (!view || !this.side) return;
    if (!this.find.value) {
      this.setHighlight(null);
      return;
    }
    if (this.matchCount === 0) return;
    const matches = this.side.currentMatches(view);
    if (fromCursor && matches?.starts.length) {
      this.currentMatch = positionFromCursor(matches, view.state.selection.main, forward);
    } else {
      this.currentMatch = forward
        ? nextPosition(this.currentMatch, this.matchCount)
        : previousPosition(this.currentMatch, this.matchCount);
    }
    this.showCounter();
    const value = view.state.field(this.side.highlightField);
    const k = this.currentMatch - 1;
    if (matches && k < matches.starts.length) this.side.selectMatch(view, matches.starts[k], matches.ends[k]);
    if (value) this.setHighlight({ ...value, query: { ...value.query, activeIndex: k } });
  }

  // "Remplacer": the selection, when the whole of it matches, takes the
  // replace text as typed; then the search runs again and goes to the next match.
  async replaceOne() {
    const view = this.editor;
    const params = this.params();
    if (!view || !params.search || !this.side) return;
    const { from, to } = view.state.selection.main;
    const doc = view.state.doc;
    const whole = outcomeOf(await replaceLane.run({ op: 'whole', text: doc.sliceString(from, to), params }));
    const selection = view.state.selection.main;
    if (whole && view === this.editor && view.state.doc === doc && selection.from === from && selection.to === to) {
      this.side.applyReplacement(view, { from, to, insert: this.replace.value }, 'input.replace');
    }
    await this.search({ pause: false });
    await this.step(true);
  }

  // "Tout": every match of the active program in one undoable change, or,
  // once the user agrees, of the tabs the scope names.
  async replaceAll() {
    const params = this.params();
    if (!params.search) return;
    const replacement = this.replace.value;
    const scope = this.scope.value;
    if (scope === 'current') {
      const view = this.editor;
      if (!view || !this.side) return;
      const doc = view.state.doc;
      const change = outcomeOf(await replaceLane.run({ op: 'replace', text: doc.toString(), params, replacement }));
      if (change && (change.from !== change.to || change.insert) && view === this.editor && view.state.doc === doc) {
        this.side.applyReplacement(view, change, 'input.replace.all');
      }
    } else {
      const agreed = await dialog.ask(replacementQuestion(params.search, replacement, scope),
        { title: tr('Remplacement multiple'), kind: 'warning' }).catch(() => false);
      if (!agreed) return;
      this.element.dispatchEvent(new CustomEvent('replace-all-tabs', {
        bubbles: true,
        detail: { ...params, replace: replacement, scope },
      }));
    }
    await this.search({ pause: false });
  }

  // The history (kind "history") or preset (kind "patterns") list, shown or hidden.
  toggleList(kind) {
    if (!this.dropdown.hidden && this.dropdown.dataset.kind === kind) {
      this.dropdown.hidden = true;
      return;
    }
    let items;
    if (kind === 'history') {
      items = this.history.length === 0
        ? [h('div', { class: 'sp-dd-empty' }, tr('Aucun historique'))]
        : this.history.map((text, index) => fileText('div', { class: 'sp-dd-item', 'data-action': 'find.pick', dataset: { kind, index } }, text));
    } else {
      items = PRESETS.map((preset, index) => h('div', {
        class: 'sp-dd-item', 'data-action': 'find.pick', dataset: { kind, index },
      }, tr(preset.label)));
    }
    this.dropdown.replaceChildren(...items);
    this.dropdown.dataset.kind = kind;
    this.dropdown.hidden = false;
  }

  // A line of the list was clicked: its text, or its preset's pattern with
  // the regular-expression box ticked, becomes the find text.
  pick(item) {
    const { kind, index } = item.dataset;
    if (kind === 'history') {
      this.find.value = this.history[Number(index)] ?? this.find.value;
    } else {
      this.find.value = PRESETS[Number(index)].pattern;
      this.options[1].checked = true;
    }
    grow(this.find);
    this.dropdown.hidden = true;
    this.search({ pause: false });
  }
}
