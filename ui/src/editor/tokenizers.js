// The two line-by-line highlighting grammars as plain token functions over a
// stream with `string`, `pos` and `sol()` (CodeMirror's StringStream, or the
// small one of the tests). Each rule is tried at the current position only;
// the first that matches consumes its text and names its style; when none
// does, one character is consumed without a style. No state crosses lines.

// The twenty style names, in the order their tags are made.
export const STYLE_NAMES = [
  'blockNumber', 'skip', 'gcode', 'mcode', 'axis', 'arcCenter', 'feed', 'spindle', 'tool', 'variable',
  'sysVariable', 'keyword', 'cycle', 'func', 'comment', 'address', 'number', 'string', 'operator', 'label',
];

const WHITE = /[\s\u00a0]+/y;

// A rule: the patterns tried in turn (written without capturing groups), the
// style they give, and whether it applies only at the start of the line.
// Patterns without letters carry the "i" flag too, which changes nothing for
// them and lets them join their neighbours in one expression; the Siemens
// number keeps its capital E.
// Patterns are anchored at the position, so a leading word boundary is left
// out: at the position it would only ask that the next character be a word
// character, which the patterns do anyway.
const rule = (style, patterns, startOnly = false) => ({ style, patterns, startOnly });

const SIEMENS_KEYWORDS = 'IF|ELSE|ELSIF|ENDIF|WHILE|ENDWHILE|FOR|TO|ENDFOR|LOOP|ENDLOOP|REPEAT|UNTIL|GOTO|GOTOF|GOTOB|'
  + 'PROC|DEF|INT|REAL|BOOL|CHAR|STRING|AXIS|CALL|PCALL|MCALL|EXTERN|RET|SAVE|DISPLOF|DISPLON|MSG|STOPRE|SUPA|'
  + 'TRANS|ATRANS|ROT|AROT|SCALE|ASCALE|MIRROR|AMIRROR|CASE|OF|DEFAULT|ENDCASE|WHEN|WHENEVER|DO|CANCEL|SET|REP|'
  + 'TRUE|FALSE|INITIAL|VAR|NCK|CHAN|FGROUP|LIMS|REPOSA|COMPON|COMPOF|COMPCAD|BRISK|SOFT|AC|IC|DC|DIAMON|DIAMOF|DIAM90';
const SIEMENS_FUNCTIONS = 'SIN|COS|TAN|ASIN|ACOS|ATAN2|SQRT|ABS|POT|TRUNC|ROUND|LN|EXP|MINVAL|MAXVAL|BOUND|STRLEN|'
  + 'SPRINT|SUBSTR|MINDEX|TOUPPER|TOLOWER|CTRANS|CROT|CMIRROR|CSCALE|GETD|GETT|NEWT|DELT|SETDNO|AXNAME|AXSTRING|'
  + 'ISNUMBER|NUMBER';

export const SIEMENS_RULES = [
  rule('comment', [/;.*/i]),
  rule('string', [/"[^"]*"/i]),
  rule('skip', [/\//i], true),
  rule('blockNumber', [/N\d+/i]),
  rule('sysVariable', [/\$[A-Z]{2}_\w+/i, /\$R\[\d+\]/i]),
  rule('cycle', [/CYCLE\d+|POCKET\d+|SLOT\d+|LONGHOLE|HOLES\d+/i]),
  rule('gcode', [/G\d+(?:\.\d+)?/i]),
  rule('mcode', [/M\d+/i]),
  // R and all its digits, unless a letter follows them.
  rule('variable', [/R\d+(?![A-Za-z\d])/i]),
  rule('keyword', [new RegExp(`(?:${SIEMENS_KEYWORDS})\\b`, 'i')]),
  rule('func', [new RegExp(`(?:${SIEMENS_FUNCTIONS})\\b`, 'i')]),
  rule('operator', [/(?:AND|OR|NOT|XOR|B_AND|B_OR|B_NOT|B_XOR)\b/i, /==|<>|<=|>=|[<>=+\-*/]/i]),
  rule('tool', [/T\d+/i, /T="/i, /D\d+/i]),
  // An axis letter with its value, or before a sign, "=" or a digit.
  rule('axis', [/[XYZABCUVW][+-]?\d*\.?\d+/i, /[XYZABCUVW](?=[-+=\d])/i]),
  rule('feed', [/F[+-]?\d*\.?\d+/i, /F(?=[=\d])/i]),
  rule('spindle', [/S\d*\.?\d+/i, /S(?=[=\d])/i]),
  rule('arcCenter', [/[IJK][+-]?\d*\.?\d*/i]),
  rule('address', [/[HLPQ]\d*\.?\d*/i]),
  rule('number', [/[+-]?\d+\.?\d*(?:E[+-]?\d+)?/]),
  rule('label', [/[A-Za-z_]\w*(?=:)/i]),
  rule('operator', [/:/i]),
  rule('variable', [/[A-Za-z_]\w*/i]),
  rule('operator', [/[(),[\]]/i]),
];

export const FANUC_RULES = [
  rule('comment', [/\([^)]*\)?/i]),
  rule('operator', [/[;%]/i]),
  rule('skip', [/\/\d?/i], true),
  rule('blockNumber', [/N\d+/i]),
  rule('label', [/O\d+/i]),
  rule('variable', [/#\d*/i]),
  rule('keyword', [/(?:WHILE|GOTO|THEN|END|IF|DO)(?![A-Z])/i]),
  rule('func', [/(?:ATAN|ACOS|ASIN|SQRT|ROUND|SIN|COS|TAN|ABS|FIX|FUP|BIN|BCD|EXP|LN|POW|ADP)(?![A-Z])/i]),
  rule('operator', [/(?:AND|XOR|MOD|EQ|NE|GT|LT|GE|LE|OR)(?![A-Z])/i]),
  rule('cycle', [/G7[0-6](?!\d)/i]),
  rule('gcode', [/G\d+(?:\.\d+)?/i]),
  rule('mcode', [/M\d+/i]),
  rule('tool', [/T\d+/i]),
  rule('address', [/,[CR]/i]),
  rule('axis', [/[XYZUVWABCH](?=[+\-.\d#[])/i]),
  rule('feed', [/F(?=[+\-.\d#[])/i]),
  rule('spindle', [/S(?=[+\-.\d#[])/i]),
  rule('arcCenter', [/[IJKR](?=[+\-.\d#[])/i]),
  rule('address', [/[PQLDEH](?=[+\-.\d#[])/i]),
  rule('number', [/[+-]?(?:\d+\.?\d*|\.\d+)/i]),
  rule('operator', [/[=+\-*/[\],]/i]),
];

// The rules of one case mode, joined into one sticky expression whose
// alternatives keep the rules' order: the first alternative that matches at
// the position is the first rule that would. Each rule is one capturing group.
function joined(rules, flags) {
  return {
    regex: new RegExp(rules.map((r) => `(${r.patterns.map((p) => p.source).join('|')})`).join('|'), `${flags}y`),
    styles: rules.map((r) => r.style),
  };
}

// Consecutive rules of the same case mode, joined.
function compile(rules) {
  const runs = [];
  for (const r of rules) {
    const flags = r.patterns[0].flags.includes('i') ? 'i' : '';
    if (r.patterns.some((p) => (p.flags.includes('i') ? 'i' : '') !== flags)) throw new Error(`mixed case modes in ${r.style}`);
    const last = runs[runs.length - 1];
    if (last && last.flags === flags) last.rules.push(r);
    else runs.push({ flags, rules: [r] });
  }
  return runs.map((run) => joined(run.rules, run.flags));
}

// The end of the element of `source` that starts at `at` (a character, an
// escape, a class or a group), before any quantifier.
function elementEnd(source, at) {
  if (source[at] === '\\') return at + 2;
  if (source[at] === '[') {
    let i = at + 1;
    while (source[i] !== ']') i += source[i] === '\\' ? 2 : 1;
    return i + 1;
  }
  if (source[at] === '(') {
    let depth = 0;
    for (let i = at; i < source.length; i++) {
      if (source[i] === '\\') i++;
      else if (source[i] === '[') i = elementEnd(source, i) - 1;
      else if (source[i] === '(') depth++;
      else if (source[i] === ')' && --depth === 0) return i + 1;
    }
  }
  return at + 1;
}

// The top-level branches of `source` (split at "|" outside classes and groups).
function branches(source) {
  const parts = [];
  let from = 0;
  for (let i = 0; i < source.length; i = elementEnd(source, i)) {
    if (source[i] === '|') {
      parts.push(source.slice(from, i));
      from = i + 1;
    }
  }
  parts.push(source.slice(from));
  return parts;
}

// Whether a match of `source` may begin with the character `c`: the first
// element of each branch is tried on `c` (and the next one too when the
// first may be absent). Answers true when unsure.
function mayStartWith(source, c, flags) {
  return branches(source).some((branch) => {
    let at = 0;
    while (at < branch.length) {
      const end = elementEnd(branch, at);
      const element = branch.slice(at, end);
      if (element.startsWith('(?=') || element.startsWith('(?!')) return true;
      const quantifier = branch[end];
      const optional = quantifier === '?' || quantifier === '*';
      const matches = element.startsWith('(?:')
        ? mayStartWith(element.slice(3, -1), c, flags)
        : new RegExp(`^${element}`, flags).test(c);
      if (matches) return true;
      if (!optional) return false;
      at = end + (quantifier === '?' || quantifier === '*' ? 1 : 0);
    }
    return true;
  });
}

// A token function for `rules`: consumes one token of `stream` and answers
// its style name, or null for white space and unknown characters. For each
// first character only the rules that may begin with it are tried, in order.
export function tokenizer(rules) {
  const byStart = [new Map(), new Map()];
  function runsFor(code, atStart) {
    const key = code < 128 ? code : 128;
    const table = byStart[atStart ? 1 : 0];
    let runs = table.get(key);
    if (!runs) {
      const c = String.fromCharCode(code);
      runs = compile(rules.filter((r) => (atStart || !r.startOnly)
        && (code >= 128 || r.patterns.some((p) => mayStartWith(p.source, c, p.flags)))));
      table.set(key, runs);
    }
    return runs;
  }
  return function token(stream) {
    const text = stream.string;
    WHITE.lastIndex = stream.pos;
    if (WHITE.test(text)) {
      stream.pos = WHITE.lastIndex;
      return null;
    }
    for (const { regex, styles } of runsFor(text.charCodeAt(stream.pos), stream.sol())) {
      regex.lastIndex = stream.pos;
      const match = regex.exec(text);
      if (!match) continue;
      stream.pos += match[0].length;
      for (let g = 1; g < match.length; g++) if (match[g] !== undefined) return styles[g - 1];
    }
    stream.pos += 1;
    return null;
  };
}

export const siemensToken = tokenizer(SIEMENS_RULES);
export const fanucToken = tokenizer(FANUC_RULES);

// Tokens past this column are not looked for: a line that long is not a
// program block, and colouring it would hold the editor back.
export const MAX_TOKEN_COLUMN = 10000;

// The styled tokens of one line `text` read by `token`, as a flat list
// [from, to, style, …] of offsets in the line. Neighbouring tokens of one
// style join into one.
export function lineTokens(text, token) {
  const found = [];
  const stream = { string: text, pos: 0, sol() { return this.pos === 0; } };
  while (stream.pos < text.length && stream.pos <= MAX_TOKEN_COLUMN) {
    const start = stream.pos;
    const style = token(stream);
    if (!style) continue;
    const last = found.length - 3;
    if (last >= 0 && found[last + 2] === style && found[last + 1] === start) found[last + 1] = stream.pos;
    else found.push(start, stream.pos, style);
  }
  return found;
}
