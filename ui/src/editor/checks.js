// The program checks as the editor shows them: the core's findings turned
// into editor diagnostics, and the page's own simplified checks used when the
// core's check cannot run. Pure: no CodeMirror, no DOM.
import { codeOf, isBlankLine } from './dialect.js';

// The UTF-16 offset in `text` of the column `col` counted in Unicode scalar
// values (the core's columns), at most the text's length.
export function scalarColumnToOffset(text, col) {
  let offset = 0;
  for (let k = 0; k < col && offset < text.length; k++) {
    const unit = text.charCodeAt(offset);
    const pair = unit >= 0xd800 && unit <= 0xdbff && offset + 1 < text.length
      && (text.charCodeAt(offset + 1) & 0xfc00) === 0xdc00;
    offset += pair ? 2 : 1;
  }
  return offset;
}

const SEVERITY = { Error: 'error', Warning: 'warning' };

// The core's findings in their compact form (validate_compact_kept): columns
// of numbers and each distinct message once, read without a JSON parse. The
// layout is the core's (validator/compact.h).
const SEVERITY_NAMES = ['Error', 'Warning', 'Info'];

export function decodeFindings(buffer) {
  const head = new DataView(buffer, 0, 16);
  if (String.fromCharCode(...new Uint8Array(buffer, 0, 4)) !== 'CHK1') throw new Error('unknown form of the findings');
  const count = head.getUint32(4, true);
  const texts = head.getUint32(8, true);
  const columns = new Uint32Array(buffer, 16, 4 * count);
  const offsets = new Uint32Array(buffer, 16 + 16 * count, texts + 1);
  const severities = new Uint8Array(buffer, 16 + 16 * count + 4 * (texts + 1), count);
  const bytes = new Uint8Array(buffer, severities.byteOffset + count, head.getUint32(12, true));
  const decoder = new TextDecoder();
  const messages = Array.from({ length: texts }, (_, k) => decoder.decode(bytes.subarray(offsets[k], offsets[k + 1])));
  return {
    count,
    line: columns.subarray(0, count),
    colStart: columns.subarray(count, 2 * count),
    colEnd: columns.subarray(2 * count, 3 * count),
    message: columns.subarray(3 * count),
    severity: severities,
    messages,
  };
}

// Finding `i` of decoded `findings` as the JSON form writes it, its message
// taken from `messages` (the findings' own, or their translations).
export function findingAt(findings, i, messages = findings.messages) {
  return {
    line: findings.line[i],
    col_start: findings.colStart[i],
    col_end: findings.colEnd[i],
    severity: SEVERITY_NAMES[findings.severity[i]],
    message: messages[findings.message[i]],
  };
}

// The numbers of errors and warnings among decoded `findings`.
export function countFindings(findings) {
  const { count, severity } = findings;
  let errors = 0;
  let warnings = 0;
  for (let i = 0; i < count; i++) {
    if (severity[i] === 0) errors++;
    else if (severity[i] === 1) warnings++;
  }
  return { errors, warnings };
}

// An editor diagnostic { from, to, severity, message } for one finding of the
// core on `doc` (anything with `lines` and `line(n)` → { from, to, text }).
// The line is kept within the text; columns become offsets within the line;
// a column end of 0 means the end of the line; every diagnostic covers at
// least one character when the text has one there.
export function issueToDiagnostic(doc, issue, translate = (m) => m) {
  const number = Math.min(Math.max(1, Math.trunc(Number(issue.line)) || 1), doc.lines);
  const line = doc.line(number);
  const length = line.to - line.from;
  const start = line.from + Math.min(scalarColumnToOffset(line.text, issue.col_start ?? 0), length);
  let end = issue.col_end ? line.from + Math.min(scalarColumnToOffset(line.text, issue.col_end), length) : line.to;
  if (end <= start) {
    const unit = line.text.charCodeAt(start - line.from);
    end = start + (unit >= 0xd800 && unit <= 0xdbff ? 2 : 1);
  }
  const docEnd = doc.line(doc.lines).to;
  return {
    from: start,
    to: Math.min(end, docEnd),
    severity: SEVERITY[issue.severity] ?? 'info',
    message: translate(issue.message),
  };
}

// The numbers of errors and warnings among `diagnostics`.
export function countDiagnostics(diagnostics) {
  let errors = 0;
  let warnings = 0;
  for (const d of diagnostics) {
    if (d.severity === 'error') errors++;
    else if (d.severity === 'warning') warnings++;
  }
  return { errors, warnings };
}

// Read without regard to case, so a line is never copied in upper case; a
// code written with leading zeros is the same code ("G01" is G1).
const FEED = /\bF\d/i;
const OFFSET = /\bD\d/i;
const LINEAR_OR_ARC = /\bG0*[123]\b/i;
const ARC = /\bG0*[23]\b/i;
const COMPENSATION = /\bG0*4[12]\b/i;
const ARC_CENTRE = /[IJK]|CR\s*=/i;
const BLOCK_WORDS = /\b(ENDIF|ENDWHILE|ENDFOR|IF|WHILE|FOR)\b/gi;

export const FALLBACK_MESSAGES = {
  feed: 'Avance (F) non définie',
  offset: 'Correcteur rayon (D) manquant',
  centre: "Centre d'arc (I/J/K ou CR=) manquant",
};

// The page's own checks of a text in `dialect`, fed one line at a time:
// `line(text)` for each line in order, then `findings()` answers them as
// { line, severity, message } with 1-based lines. Comments are left out as
// the dialect writes them (Fanuc parentheses, a ";" outside a string).
// IF/WHILE/FOR blocks are Siemens 840D structure; Fanuc's IF…GOTO and
// WHILE…DO/END are not checked here.
export function fallbackChecker(dialect) {
  const findings = [];
  const open = [];
  let feedSet = false;
  let offsetSet = false;
  let line = 0;
  return {
    line(text) {
      line += 1;
      const code = codeOf(text, dialect);
      if (isBlankLine(code)) return;
      if (FEED.test(code)) feedSet = true;
      if (OFFSET.test(code)) offsetSet = true;
      if (LINEAR_OR_ARC.test(code) && !feedSet) findings.push({ line, severity: 'warning', message: FALLBACK_MESSAGES.feed });
      if (COMPENSATION.test(code) && !offsetSet) findings.push({ line, severity: 'warning', message: FALLBACK_MESSAGES.offset });
      if (ARC.test(code) && !ARC_CENTRE.test(code)) findings.push({ line, severity: 'warning', message: FALLBACK_MESSAGES.centre });
      if (dialect === 'fanuc') return;
      const found = code.match(BLOCK_WORDS);
      if (!found) return;
      const words = new Set(found.map((word) => word.toUpperCase()));
      for (const type of ['IF', 'WHILE', 'FOR']) {
        if (words.has(type) && !words.has(`END${type}`)) open.push({ type, line });
        if (words.has(`END${type}`)) {
          const at = open.findLastIndex((b) => b.type === type);
          if (at >= 0) open.splice(at, 1);
        }
      }
    },
    findings() {
      return [...findings, ...open.map((block) => ({ line: block.line, severity: 'error', message: `${block.type} sans END${block.type}` }))];
    },
  };
}
