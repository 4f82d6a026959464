// Lines of G-code programs: cutting, comments, normalising.
import { toLineFeeds } from '../tabs/paths.js';

// The lines of a text cut at CR LF, CR or LF (the terminators are dropped).
export function splitLines(text) {
  return toLineFeeds(String(text)).split('\n');
}

// Where line `index` (0-based) of `text`, cut at line feeds only, starts and
// ends: [start, end], or null when the text has fewer lines.
export function lineSpan(text, index) {
  let start = 0;
  for (let k = 0; k < index; k++) {
    const at = text.indexOf('\n', start);
    if (at < 0) return null;
    start = at + 1;
  }
  const end = text.indexOf('\n', start);
  return [start, end < 0 ? text.length : end];
}

// Splits a line into its code and its comment. Fanuc: every "(…)" comment
// (to the end of the line when unclosed) becomes a blank in the code, the
// comments are joined by " · ", and a final ";" is dropped from the code.
// Siemens 840D: the comment is what follows the first ";".
export function splitComment(line, dialect) {
  if (dialect === 'fanuc') {
    const comments = [];
    const code = line.replace(/\(([^)]*)\)?/g, (_, inner) => {
      const trimmed = inner.trim();
      if (trimmed) comments.push(trimmed);
      return ' ';
    }).replace(/;\s*$/, '');
    return { code, commentaire: comments.join(' · ') };
  }
  const at = line.indexOf(';');
  if (at < 0) return { code: line, commentaire: '' };
  return { code: line.slice(0, at), commentaire: line.slice(at + 1).trim() };
}

// The editor's main selection when it lies on one line: its 0-based line, its
// columns in that line (UTF-16 units) and its text; null when it spans lines.
export function oneLineSelection(state) {
  const { from, to } = state.selection.main;
  const first = state.doc.lineAt(from);
  if (state.doc.lineAt(to).number !== first.number) return null;
  return { line: first.number - 1, colStart: from - first.from, colEnd: to - first.from, text: state.doc.sliceString(from, to), lineText: first.text };
}
