// The editor commands the ribbon and the shortcuts offer: comment, case, go to
// line, duplicate, clipboard, select all, undo and redo, renumbering and the
// removal of N numbers. Each takes the editor view. Loaded with the editor.
import { EditorSelection } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { redo, undo } from '@codemirror/commands';
import { removeLineNumbers, renumberLines } from '../commands.js';
import { callService } from '../services.js';
import { errorMessage, tr } from '../i18n.js';
import { stillShows } from './dialect-choice.js';
import { currentDialect, textOf } from './dialect.js';
import { commentChanges, lineNumberAnswer, parenthesisCommentChanges } from './textedits.js';

function selectedLines(state) {
  const { from, to } = state.selection.main;
  const first = state.doc.lineAt(from).number;
  const last = state.doc.lineAt(to).number;
  const lines = [];
  for (let n = first; n <= last; n++) lines.push(state.doc.line(n));
  return lines;
}

// Siemens comments with ";"; on Fanuc a ";" ends the block and what follows
// still runs, so a Fanuc line is commented between parentheses, or the
// action is refused whole when a line cannot be.
export function toggleComment(view) {
  const lines = selectedLines(view.state);
  if (currentDialect() !== 'fanuc') {
    view.dispatch({ changes: commentChanges(lines), userEvent: 'input' });
    return;
  }
  const { changes, refused } = parenthesisCommentChanges(lines);
  if (refused) {
    callService('showToast', tr`Commentaire impossible : la ligne ${refused.number} contient déjà une parenthèse ou un « ; » et ne peut pas être mise entre parenthèses sans risque. Rien n'a été changé.`, 'warning');
    return;
  }
  if (changes.length) view.dispatch({ changes, userEvent: 'input' });
}

function changeCase(view, upper) {
  const { from, to } = view.state.selection.main;
  if (from === to) return;
  const text = view.state.sliceDoc(from, to);
  const insert = upper ? text.toUpperCase() : text.toLowerCase();
  view.dispatch({ changes: { from, to, insert }, selection: EditorSelection.range(from, from + insert.length), userEvent: 'input' });
}

export const upperCase = (view) => changeCase(view, true);
export const lowerCase = (view) => changeCase(view, false);

export function gotoLine(view) {
  const lines = view.state.doc.lines;
  const number = lineNumberAnswer(globalThis.prompt(tr`Aller à la ligne (1-${lines}) :`), lines);
  if (number === null) return;
  const at = view.state.doc.line(number).from;
  view.dispatch({ selection: { anchor: at }, effects: EditorView.scrollIntoView(at, { y: 'center' }) });
  view.focus();
}

export function duplicateLines(view) {
  const { from, to } = view.state.selection.main;
  const first = view.state.doc.lineAt(from);
  const last = view.state.doc.lineAt(to);
  view.dispatch({
    changes: { from: last.to, insert: `\n${view.state.sliceDoc(first.from, last.to)}` },
    userEvent: 'input',
  });
}

export function selectAll(view) {
  view.dispatch({ selection: { anchor: 0, head: view.state.doc.length } });
  view.focus();
}

export function clipboardCommand(view, command) {
  view.focus();
  document.execCommand(command);
}

export async function paste(view) {
  let text;
  try {
    text = await navigator.clipboard.readText();
  } catch {
    return;
  }
  view.dispatch(view.state.replaceSelection(text), { userEvent: 'input.paste' });
  view.focus();
}

export const undoEdit = (view) => undo(view);
export const redoEdit = (view) => redo(view);

function logError(message) {
  callService('log', message, 'error');
}

// Replaces the whole text by what `compute(text)` answers, in one undoable
// change, only while the editor still shows the text it was computed from.
async function rewriteProgram(view, compute, failure) {
  const doc = view.state.doc;
  const text = textOf(doc);
  if (!text.trim()) return;
  let result;
  try {
    result = await compute(text);
  } catch (error) {
    logError(failure(String(error?.message ?? error)));
    return;
  }
  if (!stillShows(view, doc)) {
    logError(tr('Programme modifié pendant le calcul : rien n\'a été changé, relancez la commande.'));
    return;
  }
  if (result === text) return;
  view.dispatch({ changes: { from: 0, to: doc.length, insert: result }, userEvent: 'input' });
}

export const renumber = (view) => rewriteProgram(view, (text) => renumberLines(text, 10, 10),
  (error) => tr`Renumérotation impossible, programme inchangé : ${errorMessage(error)}`);

export const removeNumbers = (view) => rewriteProgram(view, (text) => removeLineNumbers(text),
  (error) => tr`Suppression des N impossible, programme inchangé : ${errorMessage(error)}`);
