// The program checks in the editor: 500 ms after the last change the core's
// `validate` checks the text; its findings are underlined, marked in the
// gutter and counted in the status bar. When the core's check cannot run,
// the page's simplified checks take over, and the status bar says so.
import { linter } from '@codemirror/lint';
import { callService } from '../services.js';
import { errorMessage, tr, translateMessage } from '../i18n.js';
import { activeFilePath, currentDialect, textOf } from './dialect.js';
import { applyDialect, stillShows } from './dialect-choice.js';
import { countDiagnostics, fallbackChecks, issueToDiagnostic } from './checks.js';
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
function unwrap(settled) {
  if ('error' in settled) throw settled.error;
  return settled.value;
}

// Whether `doc` holds only white space (read up to its first other character).
function blank(doc) {
  for (const lines = doc.iterLines(); !lines.next().done;) if (lines.value.trim()) return false;
  return true;
}

// One run of the checks on `view`.
async function checkProgram(view) {
  const doc = view.state.doc;
  if (blank(doc)) {
    updateDiagnosticCounts(0, 0);
    return [];
  }
  const chemin = activeFilePath();
  let dialect = currentDialect();
  let diagnostics;
  let simplified = null;
  try {
    // The check starts in the dialect in force while the dialect is decided:
    // the core checks the text once when the dialect stays, which is the
    // usual case; a changed dialect is checked again.
    const guess = dialect;
    const checking = settle(validateOnce(doc, guess, chemin));
    dialect = await applyDialect(view, false);
    if (dialect === null) return [];
    const issues = unwrap(dialect === guess ? await checking : await settle(validateOnce(doc, dialect, chemin)));
    if (!stillShows(view, doc)) return [];
    diagnostics = issues.map((issue) => issueToDiagnostic(doc, issue, translateMessage));
  } catch (error) {
    if (!stillShows(view, doc)) return [];
    simplified = String(error?.message ?? error);
    logOnce(simplified);
    diagnostics = fallbackChecks(textOf(doc), currentDialect()).map((finding) => wholeLine(doc, finding));
  }
  const { errors, warnings } = countDiagnostics(diagnostics);
  updateDiagnosticCounts(errors, warnings, simplified);
  if (simplified !== null) {
    setTitle(tr`Contrôle simplifié de la page : le contrôle complet n'a pas pu tourner (${errorMessage(simplified)}).`);
  } else {
    setTitle(dialect === 'fanuc' ? tr(FANUC_TITLE) : tr('Contrôles du programme'));
  }
  return diagnostics;
}

export const programLinter = linter(checkProgram, {
  delay: 500,
  // A change of grammar (the dialect changed) checks again at once.
  needsRefresh: (u) => u.startState.facet(grammarDialect) !== u.state.facet(grammarDialect),
});
