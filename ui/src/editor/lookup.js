// The code under the cursor, for the documentation panel. Pure.

const CODE_PATTERNS = [/G\d+(\.\d+)?/gi, /M\d+/gi, /CYCLE\d+/gi, /POCKET\d+/gi, /SLOT\d+/gi];

// The code (in capitals) of `line` around the offset `at`, or null. The
// patterns are tried in order (G first); the first match that starts at or
// before the offset and ends at or after it wins, so a code just before the
// cursor counts.
export function codeAtCursor(line, at) {
  for (const pattern of CODE_PATTERNS) {
    pattern.lastIndex = 0;
    for (let m = pattern.exec(line); m; m = pattern.exec(line)) {
      if (m.index > at) break;
      if (m.index + m[0].length >= at) return m[0].toUpperCase();
    }
  }
  return null;
}
