// The program checks in the editor: 500 ms after the last change the core's
// `validate` checks the text; its findings are underlined, marked in the
// gutter and counted in the status bar. When the core's check cannot run,
// the page's simplified checks take over, and the status bar says so.
// The core's findings come as columns of numbers; when they are many (a
// program checked in the wrong dialect) the editor holds only those near the
// lines shown and takes the others as the view moves: what the user sees
// (underlines, gutter marks, their hovers, counts) stays whole, and no frame
// waits for hundreds of thousands of them.
import { forceLinting, linter, setDiagnostics } from '@codemirror/lint';
import { ViewPlugin } from '@codemirror/view';
import { appState } from '../store.js';
import { afterOwnFrame, eachLineInSlices } from '../pace.js';
import { callService } from '../services.js';
import { errorMessage, tr, translateMessage } from '../i18n.js';
import { activeFilePath, currentDialect, isBlank } from './dialect.js';
import { applyDialect, stillShows } from './dialect-choice.js';
import {
  countDiagnostics, countFindings, fallbackChecker, findingAt, issueToDiagnostic,
} from './checks.js';
import { updateDiagnosticCounts } from './docpanel.js';
import { grammarDialect } from './grammars.js';
import { validateDoc } from './kept.js';

const FANUC_TITLE = 'Contrôles Fanuc : structure du programme seulement (commentaires, crochets, sauts, boucles, '
  + 'contour des cycles, vitesse maxi, fin de programme).';

// Failures of the core's check already written to the activity log.
const logged = new Set();

function logOnce(reason) {
  if (logged.has(reason)) return;
  logged.add(reason);
  callService('log', tr`Contrôle du programme impossible, contrôle simplifié à la place : ${errorMessage(reason)}`, 'error');
}

function setTitle(text) {
  const element = document.getElementById('status-diagnostics');
  if (element) element.title = text;
}

function wholeLine(doc, finding) {
  const line = doc.line(Math.min(finding.line, doc.lines));
  return {
    from: line.from,
    to: Math.max(line.to, Math.min(line.from + 1, doc.length)),
    severity: finding.severity,
    message: translateMessage(finding.message),
  };
}

const settle = (promise) => promise.then((value) => ({ value }), (error) => ({ error }));

// The core's findings per document, dialect and path: a text checked once is
// not checked again (a tab shown again, a change of code system). A failed
// check is forgotten, so the next run asks again.
const findings = new WeakMap();

function validateOnce(doc, dialect, chemin) {
  let known = findings.get(doc);
  if (!known) {
    known = new Map();
    findings.set(doc, known);
  }
  const key = `${dialect}\n${chemin ?? ''}`;
  if (!known.has(key)) {
    known.set(key, validateDoc(doc, dialect, chemin).catch((error) => {
      known.delete(key);
      throw error;
    }));
  }
  return known.get(key);
}

// Past this many findings, the editor holds only those within MARGIN_LINES
// of the lines shown.
const HELD_AT_ONCE = 5000;
const MARGIN_LINES = 250;

// Per view, the core's findings of its text when they are many: { doc,
// findings (decoded), messages (translated), covered: { from, to } (the part
// of the text whose diagnostics the editor holds) }.
const many = new WeakMap();

// The editor diagnostics of the findings of `entry` on lines `first` to `last`.
function diagnosticsOn({ doc, findings, messages }, first, last) {
  const diagnostics = [];
  const { count, line } = findings;
  // The lines kept within the text as issueToDiagnostic keeps them.
  const low = first === 1 ? 0 : first;
  const high = last === doc.lines ? Infinity : last;
  for (let i = 0; i < count; i++) {
    if (line[i] >= low && line[i] <= high) diagnostics.push(issueToDiagnostic(doc, findingAt(findings, i, messages)));
  }
  return diagnostics;
}

// The diagnostics of `entry` near the lines `view` shows, noting that part as covered.
function nearShown(view, entry) {
  const { doc } = entry;
  const first = Math.max(1, doc.lineAt(view.viewport.from).number - MARGIN_LINES);
  const last = Math.min(doc.lines, doc.lineAt(view.viewport.to).number + MARGIN_LINES);
  entry.covered = { from: doc.line(first).from, to: doc.line(last).to };
  return diagnosticsOn(entry, first, last);
}

// The diagnostics the editor is to hold of the core's `findings` on `doc`,
// the text `view` shows: all of them, or when they are many those near the lines shown.
function held(view, doc, findings) {
  const entry = { doc, findings, messages: findings.messages.map(translateMessage), covered: null };
  if (findings.count <= HELD_AT_ONCE) {
    many.delete(view);
    return diagnosticsOn(entry, 1, doc.lines);
  }
  many.set(view, entry);
  return nearShown(view, entry);
}

// When the lines shown leave the covered part, the editor takes the
// diagnostics around them (once the update is over: none may be dispatched
// during one). After a change, the next check brings them.
const followShown = ViewPlugin.fromClass(class {
  update(u) {
    const entry = many.get(u.view);
    if (!entry || !u.viewportChanged || entry.doc !== u.state.doc || entry.moving) return;
    const { from, to } = u.view.viewport;
    if (from >= entry.covered.from && to <= entry.covered.to) return;
    entry.moving = true;
    Promise.resolve().then(() => {
      entry.moving = false;
      if (many.get(u.view) === entry && u.view.state.doc === entry.doc) {
        u.view.dispatch(setDiagnostics(u.view.state, nearShown(u.view, entry)));
      }
    });
  }
});

// The page's simplified checks of `doc`, the text `view` shows, its lines
// read a slice at a time between frames (a program of millions of lines
// takes seconds); null once the view no longer shows `doc`.
async function simplifiedChecks(view, doc, dialect) {
  const checker = fallbackChecker(dialect);
  const read = await eachLineInSlices(doc, (line) => checker.line(line), () => stillShows(view, doc));
  return read ? checker.findings() : null;
}

function unwrap(settled) {
  if ('error' in settled) throw settled.error;
  return settled.value;
}

// One run of the checks on `view`.
async function checkProgram(view) {
  const doc = view.state.doc;
  if (isBlank(doc)) {
    many.delete(view);
    updateDiagnosticCounts(0, 0);
    return [];
  }
  const chemin = activeFilePath();
  let dialect = currentDialect();
  let diagnostics;
  let counts;
  let simplified = null;
  try {
    // The check starts in the dialect in force while the dialect is decided:
    // the core checks the text once when the dialect stays, which is the
    // usual case; a changed dialect is checked again.
    const guess = dialect;
    const checking = settle(validateOnce(doc, guess, chemin));
    dialect = await applyDialect(view, false);
    if (dialect === null) return [];
    const findings = unwrap(dialect === guess ? await checking : await settle(validateOnce(doc, dialect, chemin)));
    if (!stillShows(view, doc)) return [];
    diagnostics = held(view, doc, findings);
    counts = countFindings(findings);
    // Many findings: reading them and drawing them go in frames of their own.
    if (findings.count > HELD_AT_ONCE) {
      await afterOwnFrame();
      if (!stillShows(view, doc)) return [];
    }
  } catch (error) {
    if (!stillShows(view, doc)) return [];
    simplified = String(error?.message ?? error);
    logOnce(simplified);
    many.delete(view);
    const findings = await simplifiedChecks(view, doc, currentDialect());
    if (findings === null) return [];
    diagnostics = findings.map((finding) => wholeLine(doc, finding));
    counts = countDiagnostics(diagnostics);
  }
  const { errors, warnings } = counts;
  updateDiagnosticCounts(errors, warnings, simplified);
  if (simplified !== null) {
    setTitle(tr`Contrôle simplifié de la page : le contrôle complet n'a pas pu tourner (${errorMessage(simplified)}).`);
  } else {
    setTitle(dialect === 'fanuc' ? tr(FANUC_TITLE) : tr('Contrôles du programme'));
  }
  return diagnostics;
}

// Checks `view` again after a change of dialect: the core starts on its text
// at once, while the editor takes the findings only once the frame drawing
// the new grammar is painted and the next one is due, so the two never
// weigh on one frame (the paint of a screen of new colours ends late, and
// work started then would hold the frame after it).
export function checkAfterGrammar(view) {
  const doc = view.state.doc;
  if (!isBlank(doc)) validateOnce(doc, currentDialect(), activeFilePath()).catch(() => {});
  afterOwnFrame().then(() => {
    if (appState.editorView === view) forceLinting(view);
  });
}

export const programLinter = [
  linter(checkProgram, {
    delay: 500,
    // A change of grammar (the dialect changed) checks again at once.
    needsRefresh: (u) => u.startState.facet(grammarDialect) !== u.state.facet(grammarDialect),
  }),
  followShown,
];
