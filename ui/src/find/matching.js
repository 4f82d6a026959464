// The work of a user's pattern over a text: counting and locating matches,
// replacing them all, testing a selection. It runs in the find worker, off
// the window's thread, since a pattern can take exponential time; `beat()`
// is called after each try so the page sees the work moving on (and
// `beat(true)` before one long step). An empty match moves the search one
// character on, so no walk ever stalls.
import { spanChange } from '../diff/line-diff.js';
import { anchoredRegExp, buildRegExp } from './pattern.js';

const still = () => {};

// The longest wait between two signs of progress: one match tried that long
// is a pattern out of time.
export const STALL_MS = 500;
const BEAT_MS = 100;

// Thrown by a request's beat when its last match was tried for STALL_MS or
// more. The engine may end such a try itself with "no match" (it gives up on
// runaway backtracking without saying so), which must not read as a real one.
export class OutOfTime extends Error {}

// The `beat` of one request: sends `post({ alive: true, long })` at once,
// then at most every BEAT_MS (a long step always), and throws OutOfTime when
// the time since the previous beat reaches STALL_MS.
export function beatFor(post, now = () => performance.now()) {
  let previous = now();
  let sent = -Infinity;
  return (long = false) => {
    const at = now();
    if (at - previous >= STALL_MS) throw new OutOfTime();
    previous = at;
    if (!long && at - sent < BEAT_MS) return;
    sent = at;
    post({ alive: true, long });
  };
}

// Every match of `expression` (global) in `text`, as `visit(index, length)`;
// answers how many there were, empty ones included. Every try, the last one
// that finds nothing too, is followed by a beat.
function eachMatch(expression, text, visit, beat) {
  let count = 0;
  expression.lastIndex = 0;
  for (let match = expression.exec(text); match !== null; match = expression.exec(text)) {
    count++;
    beat();
    if (match[0].length === 0) expression.lastIndex = match.index + 1;
    else visit(match.index, match[0].length);
  }
  beat();
  return count;
}

// The matches of `params` in `text`: `count` (empty matches included), and
// the start and end of each non-empty match in order. A pattern that does
// not compile gives none.
export function findMatches(text, params, beat = still) {
  const expression = buildRegExp(params);
  const starts = [];
  const ends = [];
  const count = expression ? eachMatch(expression, text, (index, length) => {
    starts.push(index);
    ends.push(index + length);
  }, beat) : 0;
  return { count, starts: Int32Array.from(starts), ends: Int32Array.from(ends) };
}

// Every match of `params` in `text` replaced by `replacement`, with its
// replacement patterns ($&, $1…, $$). Answers the count and the one change
// that turns `text` into the result: the span [from, to) of `text` and the
// text to put there (from = to and "" when nothing changes).
export function replaceMatches(text, params, replacement, beat = still) {
  const expression = buildRegExp(params);
  const count = expression ? eachMatch(expression, text, still, beat) : 0;
  if (count === 0) return { count, from: 0, to: 0, insert: '' };
  // The walk above went through every match in time: the replacement walks them again.
  beat(true);
  return { count, ...spanChange(text, text.replace(expression, replacement)) };
}

// Whether the whole of `selection` matches the pattern of `params`.
export function matchesWhole(selection, params) {
  return anchoredRegExp(params)?.test(selection) ?? false;
}

// One request of the page: { op: "find" | "replace" | "whole", … }.
export function answer(request, beat = still) {
  switch (request.op) {
    case 'find': return findMatches(request.text, request.params, beat);
    case 'replace': return replaceMatches(request.text, request.params, request.replacement, beat);
    case 'whole': return matchesWhole(request.text, request.params);
    default: throw new Error(`unknown request ${request.op}`);
  }
}
