// The program editor: one CodeMirror view in #editor-container, showing the
// active tab. Each tab keeps its editor state (text, undo history, selection,
// folds) while another tab is shown, so switching back is instant. Loaded on
// first use.
import { Compartment, EditorState, Text } from '@codemirror/state';
import {
  EditorView, crosshairCursor, drawSelection, highlightActiveLine, highlightActiveLineGutter,
  highlightSpecialChars, keymap, lineNumbers, rectangularSelection,
} from '@codemirror/view';
import { defaultKeymap, history, historyKeymap, indentWithTab, isolateHistory } from '@codemirror/commands';
import { bracketMatching, foldGutter, indentOnInput } from '@codemirror/language';
import { autocompletion, closeBrackets, closeBracketsKeymap, completionKeymap } from '@codemirror/autocomplete';
import { highlightSelectionMatches, searchKeymap } from '@codemirror/search';
import { lintGutter } from '@codemirror/lint';
import { appState, update } from '../store.js';
import { afterOwnFrame, afterPaint } from '../pace.js';
import { callService, hasService } from '../services.js';
import { currentDialect, rememberText, textOf } from './dialect.js';
import { editorThemes, highlightStyles, languageFor } from './grammars.js';
import { checkAfterGrammar, programLinter } from './lint.js';
import { followChanges, keptAlsoAs } from './kept.js';
import { applyDialect, setLanguageSwitch } from './dialect-choice.js';
import { showCursorPosition, scheduleDocLookup } from './docpanel.js';

export const languageConf = new Compartment();
export const themeConf = new Compartment();
export const highlightConf = new Compartment();

// Search keys the page's own shortcuts take: Ctrl+F and F3 (the page's find
// panel), Ctrl+G (go to line), Ctrl+D (duplicate lines), Ctrl+Shift+L (lower case).
const PAGE_KEYS = new Set(['Mod-f', 'F3', 'Mod-g', 'Mod-d', 'Mod-Shift-l']);

// The tab shown by the view, and per tab its kept state.
let shownTabId = null;
const kept = new Map(); // tab id → { state, scroll, content, saved }
const shownTabs = new WeakMap(); // view → the id of the tab it shows

// The id of the tab `view` shows.
export function tabOfView(view) {
  return shownTabs.get(view) ?? null;
}

// The saved text of `tab` as an editor text, for a cheap comparison. When the
// tab is not modified, the text before the change is the saved one (and
// shares its structure with the edited text, so comparing is near free).
function savedTextOf(entry, tab, before) {
  if (!tab.modified) {
    entry.saved = { ref: tab.savedContent, doc: before, fromDoc: true };
    return before;
  }
  if (typeof tab.savedContent !== 'string') return null;
  if (entry.saved?.ref !== tab.savedContent) {
    entry.saved = { ref: tab.savedContent, doc: Text.of(tab.savedContent.split('\n')) };
  }
  return entry.saved.doc;
}

// Tells the tab list when the tab's modified mark must change. The texts are
// compared as editor texts (`Text.eq`), never joined; the tab list is told
// only when the mark flips. A modified tab whose text is not as long as the
// saved one stays modified: known without looking at the saved text, which
// the engine would compare in full (every key while typing) even with itself.
function reportChange(update_) {
  if (appState._reloadingTab || !hasService('markTabModified')) return;
  const tab = appState.tabs.find((t) => t.id === shownTabId);
  if (!tab || tab.id !== appState.activeTabId) return;
  if (tab.modified && tab.savedContent?.length !== update_.state.doc.length) return;
  const entry = kept.get(tab.id) ?? {};
  kept.set(tab.id, entry);
  const wasModified = Boolean(tab.modified);
  const saved = savedTextOf(entry, tab, update_.startState.doc);
  const modified = saved === null || !update_.state.doc.eq(saved);
  if (modified === wasModified) return;
  const before = update_.startState.doc;
  callService('markTabModified', modified, () => textOf(before));
  // Not modified before: the tab list took the text before the change as the
  // saved text, which is the editor text kept here.
  if (!wasModified && entry.saved?.fromDoc) entry.saved.ref = tab.savedContent;
}

// The status bar's cursor position and the documentation of the code at the
// cursor follow the cursor once its frame is painted, once for all the moves
// of a frame: a key is painted without waiting for them.
let cursorFollowed = null; // the view whose cursor is to be followed after the paint

function followCursor(view) {
  if (cursorFollowed === view) return;
  cursorFollowed = view;
  afterPaint().then(() => {
    cursorFollowed = null;
    if (appState.editorView !== view) return;
    showCursorPosition(view.state);
    scheduleDocLookup(view);
  });
}

const listener = EditorView.updateListener.of((u) => {
  if (u.selectionSet) followCursor(u.view);
  if (u.docChanged) {
    // The texts the core keeps (the check, the tool path, the backup) follow the changes.
    followChanges(u.startState.doc, u.changes, u.state.doc);
    reportChange(u);
  }
});

// A pointer resting over a code documents it, as the cursor does.
const hoverDoc = EditorView.domEventHandlers({
  mousemove(event, view) {
    const pos = view.posAtCoords({ x: event.clientX, y: event.clientY });
    if (pos !== null) scheduleDocLookup(view, pos);
  },
});

// Extensions other features join to every editor state.
const joined = [];

export function joinExtensions(list) {
  joined.push(...list);
}

function extensions(dialect, theme) {
  return [
    joined,
    lineNumbers(),
    highlightActiveLineGutter(),
    highlightSpecialChars(),
    history(),
    foldGutter(),
    drawSelection(),
    highlightActiveLine(),
    rectangularSelection(),
    crosshairCursor(),
    indentOnInput(),
    bracketMatching(),
    closeBrackets(),
    autocompletion(),
    highlightSelectionMatches(),
    lintGutter({ hoverTime: 300 }),
    programLinter,
    themeConf.of(editorThemes[theme]),
    highlightConf.of(highlightStyles[theme]),
    languageConf.of(languageFor(dialect)),
    keymap.of([
      ...closeBracketsKeymap,
      ...defaultKeymap,
      ...searchKeymap.filter((binding) => !PAGE_KEYS.has(binding.key)),
      ...historyKeymap,
      ...completionKeymap,
      indentWithTab,
    ]),
    listener,
    EditorView.lineWrapping,
    hoverDoc,
  ];
}

// A new editor state of `doc` (a string or the editor's document) in the
// dialect and theme in force.
function newState(doc) {
  return EditorState.create({ doc, extensions: extensions(currentDialect(), appState.theme) });
}

function themeOf(state) {
  return themeConf.get(state) === editorThemes.light ? 'light' : 'dark';
}

// Keeps the shown tab's state, then takes the view down.
function takeDown() {
  const view = appState.editorView;
  if (!view) return;
  const tab = appState.tabs.find((t) => t.id === shownTabId);
  if (tab) {
    const entry = kept.get(tab.id) ?? {};
    // `content` is the tab's text as it stands when it is left (the tab list
    // copies the editor's text into it first): coming back to the same text
    // takes the kept state back.
    kept.set(tab.id, { ...entry, state: view.state, scroll: view.scrollSnapshot(), content: tab.content });
  }
  view.destroy();
  shownTabId = null;
  update('editor/destroy', { editorView: null });
}

// Drops the kept states of tabs that are closed.
function forgetClosedTabs() {
  for (const id of kept.keys()) if (!appState.tabs.some((t) => t.id === id)) kept.delete(id);
}

// Keeps for `tab`, before it is first shown, an editor state of `doc`, the
// editor's document of its text already built: showing it builds none.
export function keepTabDoc(tab, doc) {
  kept.set(tab.id, { state: newState(doc), content: tab.content, saved: undefined });
}

// Shows `tab` in a new view in #editor-container and answers the view.
export function mountEditor(tab) {
  const container = document.getElementById('editor-container');
  if (!container) throw new Error('editor-container not found');
  takeDown();
  forgetClosedTabs();
  container.replaceChildren();
  const text = tab?.content ?? '';
  const entry = tab ? kept.get(tab.id) : undefined;
  const reuse = entry?.state && entry.content === text;
  const state = reuse ? entry.state : newState(text);
  if (tab && !reuse) kept.set(tab.id, { saved: undefined });
  const view = new EditorView({ state, parent: container });
  // A tab shown for the first time is laid out and measured in one frame and
  // painted in the next: both in one frame held it for 60-120 ms. A tab shown
  // again (its scroll position kept) keeps its look from one frame to the next.
  if (!entry?.scroll) {
    view.dom.style.opacity = '0';
    afterPaint().then(() => { view.dom.style.opacity = ''; });
  }
  if (reuse) {
    const effects = entry.scroll ? [entry.scroll] : [];
    if (themeOf(state) !== appState.theme) effects.push(...themeEffects(appState.theme));
    if (effects.length > 0) view.dispatch({ effects });
  }
  shownTabId = tab?.id ?? null;
  shownTabs.set(view, shownTabId);
  update('editor/create', { editorView: view, showWelcome: false });
  showCursorPosition(view.state);
  applyDialect(view, true);
  return view;
}

// A short program drawn once by `warmUp`.
const WARM_UP_TEXT = '%\nO0001 (PIECE)\nN10 G0 X100. Z5. T0101 M3 S800\nN20 G1 X20. F0.2\nN30 G2 X30. Z-5. R5.\nM30\n%\n';

// Draws a short program once in a hidden view, then takes it down: the code
// that builds, measures and draws an editor runs compiled when the first
// program is opened, which then shows in fewer and shorter frames.
export async function warmUp() {
  const host = document.createElement('div');
  host.className = 'editor-warm-up';
  host.inert = true;
  host.setAttribute('aria-hidden', 'true');
  document.body.append(host);
  const view = new EditorView({ state: newState(WARM_UP_TEXT), parent: host });
  try {
    await afterOwnFrame();
  } finally {
    view.destroy();
    host.remove();
  }
}

// The editor's document of `tab` as it stands: the view's when it shows the
// tab, else the one kept for it while it holds the tab's text; else null.
export function tabDoc(tab) {
  const view = appState.editorView;
  if (view && shownTabId === tab.id) return view.state.doc;
  const entry = kept.get(tab.id);
  return entry?.state && entry.content === tab.content ? entry.state.doc : null;
}

// Changes the text of `tab` by `changesOf(doc)` as one undoable step of its
// own: in the view when it shows the tab, otherwise in the state kept for the
// tab (made from the tab's text when it has none), so the tab keeps its undo
// history and Ctrl+Z brings the text before the change back. Answers the new
// text. `built`, when the caller has them, is { text, doc }: the text the
// change leaves and an editor document of it, so the text is not built
// again, nor sent again to the core where it keeps the text of `doc`.
export function editTabText(tab, changesOf, userEvent, built = null) {
  const view = appState.editorView;
  const spec = (doc) => ({ changes: changesOf(doc), userEvent, annotations: isolateHistory.of('full') });
  const textOfNew = (doc) => {
    if (!built) return textOf(doc);
    rememberText(doc, built.text);
    keptAlsoAs(built.doc, doc);
    return built.text;
  };
  if (view && shownTabId === tab.id) {
    view.dispatch(spec(view.state.doc));
    return textOfNew(view.state.doc);
  }
  const entry = kept.get(tab.id) ?? {};
  const content = tab.content ?? '';
  const state = entry.state && entry.content === content
    ? entry.state
    : newState(content);
  const transaction = state.update(spec(state.doc));
  const text = textOfNew(transaction.state.doc);
  kept.set(tab.id, { ...entry, state: transaction.state, scroll: entry.scroll?.map(transaction.changes), content: text });
  return text;
}

// Takes the view down, keeping the tab's state; the container is left empty.
export function unmountEditor() {
  takeDown();
}

function themeEffects(theme) {
  return [themeConf.reconfigure(editorThemes[theme]), highlightConf.reconfigure(highlightStyles[theme])];
}

// Puts the editor in `theme` ("dark" or "light"), theme and highlight at once.
export function applyEditorTheme(view, theme) {
  if (themeOf(view.state) === theme) return;
  view.dispatch({ effects: themeEffects(theme) });
}

// The program editor's theme and highlight style for `theme`, and the grammar
// of `dialect` when one is given, for another editor to look the same (the
// comparison, the workspace editor, which sets its grammar itself).
export function lookExtensions(theme, dialect = null) {
  return [editorThemes[theme], highlightStyles[theme], ...(dialect ? [languageFor(dialect)] : [])];
}

// Puts the editor's language slot on `dialect`'s language.
export function reconfigureLanguage(view, dialect) {
  view.dispatch({ effects: languageConf.reconfigure(languageFor(dialect)) });
}

setLanguageSwitch(reconfigureLanguage);

export { checkAfterGrammar, languageFor };
