// The tool-path views at work: the viewer under the editor with its
// playback, the modal-state card and plan beside the editor, the
// simulation window, and how they follow the editor. Loaded on first use.
import { EditorView, Decoration, WidgetType } from '@codemirror/view';
import { StateEffect, StateField } from '@codemirror/state';
import { appState, update } from '../store.js';
import { errorMessage, tr } from '../i18n.js';
import { togglePanel } from '../frame/frame.js';
import { activeFilePath, currentCodeSystem, currentDialect, textOf } from '../editor/dialect.js';
import { lastSegmentOfLine, sameSegments, segmentRecord, stateIndexForLine, stateRecord } from './compact.js';
import { sameSource, sameText, toolpathFor } from './result.js';
import { afterOwnFrame, eachLineInSlices, yieldToPage } from '../pace.js';
import { toolpathViewer } from './viewer.js';
import { SimulationWindow } from './simulation.js';
import { markPlanItem, renderCard, renderPlan } from './card.js';
import { passNote, planReader } from './format.js';

const byId = (id) => document.getElementById(id);

export { toolpathViewer };

// What the editor shows: its text with the dialect and system it is read in;
// a blank text on the welcome screen.
// The text of a long program is built when first read, which a request on
// the document leaves until it is sent.
export function editorSource() {
  const view = appState.editorView;
  const doc = view && !appState.showWelcome ? view.state.doc : null;
  return {
    get text() {
      return doc ? textOf(doc) : '';
    },
    dialect: currentDialect(),
    system: currentCodeSystem(),
    chemin: activeFilePath(),
    doc,
  };
}

const areaOpen = () => !byId('toolpath-container').classList.contains('collapsed');

// Viewer ----------------------------------------------------------------

let shownRequest = 0;
// The editor document the viewer's drawing is of, and its tab.
let shownDoc = null;
let shownTab = null;

// Computes `source` ({ text, dialect, system, chemin, doc }) and loads it in
// the viewer: a failed computation empties it and shows the error, a blank
// text empties it. A drawing of the program already shown, or of the same
// tab's edited text whose moves did not change (a blank, a comment), stays as
// it is, with the user's step. Resolves once the drawing is finished.
export async function showToolpathFor(source) {
  const tab = appState.activeTabId;
  toolpathViewer.init(byId('toolpath-canvas'));
  toolpathPause();
  // An area just opened is laid out and painted in a frame of its own, not
  // in the one that starts the drawing.
  const opened = areaOpen() ? null : afterOwnFrame();
  if (opened) togglePanel('toolpath-container');
  const request = ++shownRequest;
  const result = await toolpathFor(source);
  await opened;
  if (request !== shownRequest) return;
  if (!sameText(result, source)) return;
  const shown = toolpathViewer.result;
  const known = shown && sameSource(shown, result);
  const sameMoves = shown && !known && shownTab === tab
    && await sameSegments(shown.toolpath, result.toolpath, yieldToPage);
  if (request !== shownRequest) return;
  shownDoc = source.doc;
  shownTab = tab;
  // Its error, if any, was told when it was loaded.
  if (known) return toolpathViewer.drawing.renderDone;
  update('toolpath/load', { toolpathData: result });
  if (result.error) {
    import('../log/log.js').then(({ log }) => log(tr`Calcul du parcours impossible : ${errorMessage(result.error)}`, 'error'));
  }
  if (sameMoves) {
    toolpathViewer.takeResult(result);
    return toolpathViewer.drawing.renderDone;
  }
  await toolpathViewer.loadData(result);
}

// Computes the active program's tool path and shows it.
export function computeAndShowToolpath() {
  return showToolpathFor(editorSource());
}

// Playback --------------------------------------------------------------

export function updateAutoButton() {
  const button = byId('tp-auto');
  button.classList.toggle('active', appState.toolpathPlaying);
  button.title = appState.toolpathPlaying ? tr('Arrêter la lecture (Espace)') : tr('Lecture automatique (Espace)');
}

let playTimer = null;
let playStartIndex = 0;

export function toolpathPause() {
  clearInterval(playTimer);
  playTimer = null;
  update('toolpath/pause', { toolpathPlaying: false });
  updateAutoButton();
}

function startPlayTimer() {
  clearInterval(playTimer);
  playTimer = setInterval(() => {
    if (toolpathViewer.isAtEnd()) {
      if (appState.toolpathLooping) toolpathViewer.navigateTo(playStartIndex);
      else toolpathPause();
    } else {
      toolpathViewer.stepForward();
    }
  }, appState.toolpathSpeed);
}

export async function toolpathPlay() {
  if (appState.toolpathPlaying) {
    toolpathPause();
    return;
  }
  if (!toolpathViewer.getSegments()) {
    await computeAndShowToolpath();
    if (!toolpathViewer.getSegments()) return;
  }
  playStartIndex = toolpathViewer.getCurrentIndex();
  if (toolpathViewer.isAtEnd()) {
    playStartIndex = 0;
    toolpathViewer.goStart();
  }
  update('toolpath/play', { toolpathPlaying: true });
  updateAutoButton();
  startPlayTimer();
}

export function toggleToolpathLoop() {
  update('toolpath/loop', { toolpathLooping: !appState.toolpathLooping });
  byId('tp-loop').classList.toggle('active', appState.toolpathLooping);
}

export function setToolpathSpeed(ms) {
  update('toolpath/speed', { toolpathSpeed: ms });
  byId('tp-speed-label').textContent = `${ms}ms`;
  if (appState.toolpathPlaying) startPlayTimer();
}

// Simulation ------------------------------------------------------------

let simWindow = null;

// Opens the simulation on `first` … `last` of `source`, computing its tool
// path unless the shared one is of that very text, dialect and system.
export async function simulateLines(source, first, last, lineText) {
  const result = await toolpathFor(source);
  if (!sameText(result, source)) return false;
  if (!simWindow) {
    simWindow = new SimulationWindow();
    update('toolpath/sim', { simWindow });
  }
  return simWindow.show(result, first, last, lineText);
}

// The Simuler button: the lines of the editor's selection.
export function simulateSelection() {
  const view = appState.editorView;
  const selection = view && !appState.showWelcome ? view.state.selection.main : null;
  if (!selection || selection.empty) {
    globalThis.alert(tr("Sélectionnez des lignes dans l'éditeur, puis cliquez Simuler."));
    return false;
  }
  const doc = view.state.doc;
  const first = doc.lineAt(selection.from).number;
  const last = doc.lineAt(selection.to).number;
  return simulateLines(editorSource(), first, last, (n) => doc.line(n).text);
}

// Card and plan ---------------------------------------------------------

let insight = { doc: null, result: null, plan: [] };
let insightTimer = null;

// Shows the card of `line` and the plan of `source` from its tool path.
export async function refreshInsightFor(source, line) {
  const result = await toolpathFor(source);
  // A result the viewer waited for too is drawn first: the card follows in a task of its own.
  await yieldToPage();
  if (!sameText(result, source)) return;
  insight = { doc: source.doc, result, source, plan: [] };
  const lineText = source.doc.line(line).text;
  renderCard(byId('modal-state'), result.error ? null : result, line, lineText);
  appState.editorView?.dispatch({ effects: insightChanged.of(null) });
  // The plan is read from the lines a slice at a time: a program of millions
  // of lines takes longer than a frame.
  const reader = planReader(source.dialect);
  if (!(await eachLineInSlices(source.doc, (text) => reader.line(text), () => insight.source === source))) return;
  insight.plan = reader.items();
  const view = appState.editorView;
  renderPlan(byId('program-plan'), insight.plan, view?.state.doc === source.doc ? cursorLine(view) : line);
}

const cursorLine = (view) => view.state.doc.lineAt(view.state.selection.main.head).number;

// Computes the card again 300 ms after the last change.
export function scheduleInsight() {
  clearTimeout(insightTimer);
  insightTimer = setTimeout(() => {
    insightTimer = null;
    const view = appState.editorView;
    if (!view || appState.showWelcome) {
      byId('modal-state').replaceChildren();
      byId('program-plan').replaceChildren();
      return;
    }
    refreshInsightFor(editorSource(), cursorLine(view));
  }, 300);
}

function cursorMoved(view) {
  const line = cursorLine(view);
  const current = insight.doc === view.state.doc && insight.source?.dialect === currentDialect()
    && insight.source?.system === currentCodeSystem();
  if (!current) {
    if (!insightTimer) scheduleInsight();
    return;
  }
  renderCard(byId('modal-state'), insight.result.error ? null : insight.result, line, view.state.doc.line(line).text);
  markPlanItem(byId('program-plan'), insight.plan, line);
}

// The line-end note of the cursor's block: how far it moves.
const insightChanged = StateEffect.define();

class PassLengthWidget extends WidgetType {
  constructor(text) {
    super();
    this.text = text;
  }

  eq(other) {
    return other.text === this.text;
  }

  toDOM() {
    const span = document.createElement('span');
    span.className = 'cm-pass-length';
    span.setAttribute('data-i18n-non', '');
    span.textContent = this.text;
    return span;
  }
}

function passLengthDecorations(state) {
  if (insight.doc !== state.doc || !insight.result || insight.result.error) return Decoration.none;
  const tp = insight.result.toolpath;
  const line = state.doc.lineAt(state.selection.main.head);
  const k = lastSegmentOfLine(tp, line.number);
  if (k < 0 || tp.segCodes[k * 2] === 0) return Decoration.none;
  const stateIndex = stateIndexForLine(tp, line.number);
  const s = stateIndex >= 0 ? stateRecord(tp, stateIndex) : null;
  const text = passNote(segmentRecord(tp, k), s?.plane ?? 'G17', Boolean(s?.diameter_mode));
  return Decoration.set([Decoration.widget({ widget: new PassLengthWidget(text), side: 1 }).range(line.to)]);
}

const passLengthNote = StateField.define({
  create: (state) => passLengthDecorations(state),
  update: (value, transaction) => passLengthDecorations(transaction.state),
  provide: (field) => EditorView.decorations.from(field),
});

// Editor ----------------------------------------------------------------

// After a change of the editor's text: playback stops (the user edits), the
// card follows 300 ms later. A key costs nothing more when nothing plays.
function editorTextChanged() {
  if (appState.toolpathPlaying) toolpathPause();
  scheduleInsight();
}

// After a move of the editor's cursor: the card and the plan follow, and the
// viewer marks the cursor's block, unless the viewer itself moved the cursor.
function editorCursorMoved() {
  const view = appState.editorView;
  if (!view || appState.showWelcome) return;
  cursorMoved(view);
  if (toolpathViewer.isSyncingFromToolpath()) {
    toolpathViewer.resetSyncFlag();
    return;
  }
  const result = toolpathViewer.result;
  if (!toolpathViewer.drawing || !result || shownDoc !== view.state.doc
    || result.dialect !== currentDialect() || result.system !== currentCodeSystem()) return;
  const k = lastSegmentOfLine(result.toolpath, cursorLine(view));
  if (k >= 0) {
    toolpathViewer.highlightSegment(k);
    toolpathViewer.navigateQuiet(k + 1);
  } else {
    toolpathViewer.highlightSegment(null);
  }
}

let recomputeTimer = null;

// The editor's changes and cursor moves; the viewer recomputes after 1 s of
// quiet editing while its area is open.
function onEditorUpdate(u) {
  if (u.view !== appState.editorView) return;
  if (u.docChanged) {
    editorTextChanged();
    clearTimeout(recomputeTimer);
    if (areaOpen()) recomputeTimer = setTimeout(() => areaOpen() && computeAndShowToolpath(), 1000);
  }
  if (u.selectionSet || u.docChanged) editorCursorMoved();
}

const followEditor = [EditorView.updateListener.of(onEditorUpdate)];
const watchedDom = new WeakSet();

// Makes the shown editor carry the line-end note and tell its changes, and
// pause playback on any key or click in it; then the card follows the shown text.
export function watchEditor() {
  const view = appState.editorView;
  if (!view) return;
  if (view.state.field(passLengthNote, false) === undefined) {
    view.dispatch({ effects: StateEffect.appendConfig.of([passLengthNote, followEditor]) });
  }
  if (!watchedDom.has(view.dom)) {
    watchedDom.add(view.dom);
    const pause = () => {
      if (appState.toolpathPlaying) toolpathPause();
    };
    for (const type of ['keydown', 'mousedown']) view.dom.addEventListener(type, pause, true);
  }
  scheduleInsight();
}

// Test hooks: the end-to-end tests and the page benchmark reach the views through these.
export { decodeToolpath, toolpathRecord } from './compact.js';

export function screenPointOf(x, y, z) {
  const d = toolpathViewer.drawing;
  return d.toScreen(...d.planePoint(x, y, z));
}

export async function drawingFinished() {
  await toolpathViewer.drawing.renderDone;
  return true;
}

export function simulateLinesOfText(source, first, last) {
  const lines = source.text.split('\n');
  return simulateLines(source, first, last, (n) => lines[n - 1] ?? '');
}
