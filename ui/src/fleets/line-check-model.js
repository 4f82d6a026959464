// One value of the reference's program looked for on the same line of every
// machine's copy, and the change of that value across the fleet: pure logic.
import { splitLines } from '../diff/lines.js';

// The text between `before` and `after` when `line` starts with the one and
// ends with the other (exact comparison), else null.
export function valeurDans(line, before, after) {
  if (line.length < before.length + after.length || !line.startsWith(before) || !line.endsWith(after)) return null;
  return line.slice(before.length, line.length - after.length);
}

// The program's path below "<fleet>/<reference>/", or null when it lies elsewhere.
export function relativeToReference(fleetPath, reference, programPath) {
  const prefix = `${fleetPath.replace(/\/$/, '')}/${reference}/`;
  return programPath.startsWith(prefix) ? programPath.slice(prefix.length) : null;
}

// What a machine holds at the checked line: `line` is the text of that
// line of its program, null when the program has fewer lines, undefined
// when it could not be read.
export function checkHit(line, check) {
  if (line === undefined) return { status: 'NotFound', found_text: null, context_line: '(programme absent)' };
  if (line === null) return { status: 'NotFound', found_text: null, context_line: '(programme plus court)' };
  const found = valeurDans(line, check.before, check.after);
  const status = found === null ? 'OtherLine' : found === check.search_text ? 'Identical' : 'Different';
  return { status, found_text: found, context_line: line };
}

// The writes that set the checked value to `value` on `targets`
// ({ name, path, text (null with `error` when unreadable) }): each target
// whose line still holds the value between the same texts gets its lines
// joined by line feeds; the others are left with a reason; a target already
// at the value is skipped.
export function planChange(targets, check, value) {
  const writes = [];
  const changes = [];
  const left = [];
  for (const target of targets) {
    if (target.text === null) {
      left.push(`${target.name} (${target.error})`);
      continue;
    }
    const lines = splitLines(target.text);
    const line = lines[check.line];
    const found = line === undefined ? null : valeurDans(line, check.before, check.after);
    if (found === null) {
      left.push(`${target.name} (ligne différente depuis la vérification)`);
      continue;
    }
    if (found === value) continue;
    lines[check.line] = check.before + value + check.after;
    writes.push({ path: target.path, content: lines.join('\n'), read: target.text });
    changes.push(`• ${target.name} : ${found} → ${value}`);
  }
  return { writes, changes, left };
}
