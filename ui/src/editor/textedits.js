// The text side of the editor's commands: changes computed from lines, with
// no CodeMirror, so they can be tested alone.

// The changes that comment or uncomment `lines` ([{ from, text }]): when every
// line begins, after its leading white space, with ";", each loses its first
// ";" and the one space after it; otherwise every line gets "; " in front.
export function commentChanges(lines) {
  const commented = lines.every((l) => /^\s*;/.test(l.text));
  if (!commented) return lines.map((l) => ({ from: l.from, insert: '; ' }));
  return lines.map((l) => {
    const at = l.text.indexOf(';');
    const to = l.text[at + 1] === ' ' ? at + 2 : at + 1;
    return { from: l.from + at, to: l.from + to };
  });
}

// A line that commenting in parentheses gives: "(" after the indentation and
// ")" at the end, or before a final ";" (the end of block).
const WRAPPED = /^(\s*)\([^()]*\)\s*(;\s*)?$/;
const FINAL_SEMICOLON = /;\s*$/;

// Whether a line can be put between parentheses and stay a comment: a
// parenthesis would close the comment early, and a ";" before the end would
// end the block inside it.
function wrappable(text) {
  if (/[()]/.test(text)) return false;
  const semicolon = text.indexOf(';');
  return semicolon < 0 || semicolon === text.search(FINAL_SEMICOLON);
}

// The changes that comment or uncomment `lines` ([{ from, text }]) with
// parentheses, blank lines left as they are: when every other line is one
// comment in parentheses, each loses them; otherwise each gets them. Answers
// { changes }, or { refused: line } naming the first line that cannot be
// wrapped, and then nothing is to change.
export function parenthesisCommentChanges(lines) {
  const written = lines.filter((l) => /\S/.test(l.text));
  if (written.length && written.every((l) => WRAPPED.test(l.text))) {
    return {
      changes: written.flatMap((l) => [
        { from: l.from + l.text.indexOf('('), to: l.from + l.text.indexOf('(') + 1 },
        { from: l.from + l.text.lastIndexOf(')'), to: l.from + l.text.lastIndexOf(')') + 1 },
      ]),
    };
  }
  const refused = written.find((l) => !wrappable(l.text));
  if (refused) return { refused };
  return {
    changes: written.flatMap((l) => {
      const semicolon = l.text.search(FINAL_SEMICOLON);
      return [
        { from: l.from + l.text.search(/\S/), insert: '(' },
        { from: l.from + (semicolon < 0 ? l.text.length : semicolon), insert: ')' },
      ];
    }),
  };
}

// The line number typed in the go-to-line question, or null: the leading
// digits, read as a decimal number, from 1 to `lines`.
export function lineNumberAnswer(answer, lines) {
  if (answer === null || answer === undefined) return null;
  const number = Number.parseInt(String(answer), 10);
  if (!Number.isInteger(number) || number < 1 || number > lines) return null;
  return number;
}
