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

// The line number typed in the go-to-line question, or null: the leading
// digits, read as a decimal number, from 1 to `lines`.
export function lineNumberAnswer(answer, lines) {
  if (answer === null || answer === undefined) return null;
  const number = Number.parseInt(String(answer), 10);
  if (!Number.isInteger(number) || number < 1 || number > lines) return null;
  return number;
}
