// The editor's pure parts: grammars, dialect helpers, the checks' columns and
// simplified checks, the code under the cursor, the text commands.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { StringStream } from '@codemirror/language';
import { ChangeSet, Text } from '@codemirror/state';

import {
  FANUC_RULES, MAX_TOKEN_COLUMN, SIEMENS_RULES, fanucToken, lineTokens, siemensToken,
} from '../src/editor/tokenizers.js';
import {
  DETECTION_LINES, detectionHead, fanucModeLabels, splitCodeComment, textOf,
} from '../src/editor/dialect.js';
import {
  countFindings, decodeFindings, fallbackChecker, findingAt, issueToDiagnostic, scalarColumnToOffset,
} from '../src/editor/checks.js';
import { codeAtCursor } from '../src/editor/lookup.js';
import { colourRanges, recolourRanges } from '../src/editor/grammars.js';
import {
  askAboutKept, changedLines, followChanges, keptAlsoAs, keptAs, keptName, keptRequest, sendKept, settleKept,
} from '../src/editor/kept.js';
import { holdsText, textFromBytes } from '../src/editor/reading.js';
import { commentChanges, lineNumberAnswer, parenthesisCommentChanges } from '../src/editor/textedits.js';

// The styled tokens of one line: [text, style] for each token with a style.
function tokens(line, token) {
  const stream = new StringStream(line, 4, 2);
  const found = [];
  while (!stream.eol()) {
    const start = stream.pos;
    const style = token(stream, {});
    if (style) found.push([line.slice(start, stream.pos), style]);
  }
  return found;
}

test('Siemens 840D grammar', () => {
  const cases = [
    ['N10 G1 X10.5 F0.2 ; approche', [['N10', 'blockNumber'], ['G1', 'gcode'], ['X10.5', 'axis'], ['F0.2', 'feed'], ['; approche', 'comment']]],
    ['R1=5', [['R1', 'variable'], ['=', 'operator'], ['5', 'number']]],
    ['R1X', [['R1X', 'variable']]],
    ['$AA_IM[X]', [['$AA_IM', 'sysVariable'], ['[', 'operator'], ['X', 'variable'], [']', 'operator']]],
    ['MARKE1:', [['MARKE1', 'label'], [':', 'operator']]],
    ['CYCLE95', [['CYCLE95', 'cycle']]],
    ['/N10 G0 X1/2', [['/', 'skip'], ['N10', 'blockNumber'], ['G0', 'gcode'], ['X1', 'axis'], ['/', 'operator'], ['2', 'number']]],
    ['MSG("Phase 1; ebauche") G1', [['MSG', 'keyword'], ['(', 'operator'], ['"Phase 1; ebauche"', 'string'], [')', 'operator'], ['G1', 'gcode']]],
    ['~', []],
    // An axis letter alone is an axis only before a sign, "=" or a digit, not before ";" or ",".
    ['X=R1 X;', [['X', 'axis'], ['=', 'operator'], ['R1', 'variable'], ['X', 'variable'], [';', 'comment']]],
  ];
  for (const [line, expected] of cases) assert.deepEqual(tokens(line, siemensToken), expected, line);
});

test('Fanuc grammar', () => {
  const cases = [
    ['G71 U2. R1.', [['G71', 'cycle'], ['U', 'axis'], ['2.', 'number'], ['R', 'arcCenter'], ['1.', 'number']]],
    ['G71.1', [['G71', 'cycle'], ['.1', 'number']]],
    ['(COMMENT', [['(COMMENT', 'comment']]],
    ['#100=#101', [['#100', 'variable'], ['=', 'operator'], ['#101', 'variable']]],
    ['X#1', [['X', 'axis'], ['#1', 'variable']]],
    ['X ', []],
    ['O1000 WHILE[#1LT3]DO1', [['O1000', 'label'], ['WHILE', 'keyword'], ['[', 'operator'], ['#1', 'variable'], ['LT', 'operator'], ['3', 'number'], [']', 'operator'], ['DO', 'keyword'], ['1', 'number']]],
  ];
  for (const [line, expected] of cases) assert.deepEqual(tokens(line, fanucToken), expected, line);
});

test('a line read for colouring: styled tokens as offsets, neighbours of one style joined, nothing past the column limit', () => {
  assert.deepEqual(lineTokens('N10 G1 X10.5 ; approche', siemensToken),
    [0, 3, 'blockNumber', 4, 6, 'gcode', 7, 12, 'axis', 13, 23, 'comment']);
  assert.deepEqual(lineTokens('#1=[[#2]]', fanucToken), [0, 2, 'variable', 2, 5, 'operator', 5, 7, 'variable', 7, 9, 'operator']);
  assert.deepEqual(lineTokens('', fanucToken), []);
  const found = lineTokens('G1 '.repeat(5000), siemensToken);
  assert.equal(found.length / 3, Math.floor(MAX_TOKEN_COLUMN / 3) + 1);
});

test('after a change, the marks of the lines shown are those of reading every shown line again', () => {
  const marksOf = (set) => {
    const out = [];
    for (const cursor = set.iter(); cursor.value; cursor.next()) out.push([cursor.from, cursor.to, cursor.value.spec.class]);
    return out;
  };
  const lines = Array.from({ length: 300 }, (_, i) => (i % 9 === 0 ? '' : `N${i * 10} G1 X${i}.5 Z-${i} F0.2 ; p${i}`));
  const shown = (doc) => [{ from: doc.line(100).from, to: doc.line(160).to }, { from: doc.line(170).from, to: doc.line(200).to }];
  const edits = [
    { from: 0, insert: 'G0 X1\n' },                        // above the lines shown
    (doc) => ({ from: doc.line(120).from + 4, insert: 'G2 ' }),  // inside a line
    (doc) => ({ from: doc.line(130).to, to: doc.line(131).from }), // two lines joined
    (doc) => ({ from: doc.line(140).from, to: doc.line(142).to, insert: 'IF R1\n"a;b" ; c\nM30' }),
    (doc) => ({ from: doc.line(100).from, insert: 'N5 ' }),      // at the first line shown
    (doc) => ({ from: doc.line(200).to, insert: '\nG1 X2' }),    // at the end of a range
    (doc) => [{ from: doc.line(110).from, insert: 'X' }, { from: doc.line(175).from + 2, to: doc.line(175).from + 6 }],
  ];
  for (const token of [siemensToken, fanucToken]) {
    let doc = Text.of(lines);
    let ranges = shown(doc);
    let marks = colourRanges(doc, ranges, token);
    for (const edit of edits) {
      const changes = ChangeSet.of(typeof edit === 'function' ? edit(doc) : edit, doc.length);
      doc = changes.apply(doc);
      const now = ranges.map((r) => ({ from: changes.mapPos(r.from, -1), to: changes.mapPos(r.to, 1) }));
      marks = recolourRanges(marks, ranges, changes, doc, now, token);
      assert.deepEqual(marksOf(marks), marksOf(colourRanges(doc, now, token)));
      ranges = now;
    }
    // Shown lines that moved otherwise than with the text: every line is read again.
    const changes = ChangeSet.of({ from: 0, insert: 'G1\n' }, doc.length);
    assert.equal(recolourRanges(marks, ranges, changes, changes.apply(doc), shown(changes.apply(doc)), token), null);
  }
});

// What the core does with a request naming a kept text: its lines first…last replaced.
function replaceLines(base, { first, last, source }) {
  const lines = base.split('\n');
  assert.ok(first >= 1 && first <= last && last <= lines.length, `${first}-${last} of ${lines.length}`);
  lines.splice(first - 1, last - first + 1, source);
  return lines.join('\n');
}

test('a check sends the lines changed since the text the core keeps, which rebuild the text', () => {
  const edits = [
    (doc) => ({ from: doc.line(3).from + 2, insert: 'X1' }),
    (doc) => ({ from: doc.line(2).to, to: doc.line(4).from }),               // lines removed
    (doc) => ({ from: doc.length, insert: '\nM30\n' }),                      // at the end
    (doc) => ({ from: 0, insert: 'O1000\n' }),                                // at the start
    (doc) => [{ from: doc.line(1).from, insert: ';' }, { from: doc.line(6).to, insert: ' F1' }],
    (doc) => ({ from: 0, to: doc.length, insert: '' }),                       // everything
  ];
  let base = Text.of(['G0 X0', 'G1 X1 F1', 'G1 Z-2', '', 'G2 X3 CR=1', 'G0 Z5', 'M5']);
  for (const edit of edits) {
    let changes = ChangeSet.of(edit(base), base.length);
    let doc = changes.apply(base);
    // Two edits in a row, composed as the editor tells them.
    const more = ChangeSet.of({ from: doc.lineAt(Math.floor(doc.length / 2)).from, insert: 'N5 ' }, doc.length);
    changes = changes.compose(more);
    doc = more.apply(doc);
    assert.equal(replaceLines(base.toString(), changedLines(base, changes, doc)), doc.toString());
    assert.equal(replaceLines(base.toString(), changedLines(base, ChangeSet.empty(base.length), base)), base.toString());
    base = doc.length ? doc : Text.of(['G0']);
  }

  // The editor's text followed from request to request.
  const first = Text.of(['G0 X0', 'G1 X1 F1', 'M30']);
  const whole = keptRequest(first);
  assert.deepEqual({ ...whole, texte: typeof whole.texte }, { texte: 'string', base: null, first: 0, last: 0, source: first.toString() });
  // Until the core answered, the text is no base.
  assert.equal(keptRequest(first).base, null);
  settleKept(whole.texte, true);
  // Asked again, a kept text is named with no line.
  assert.deepEqual(keptRequest(first), { texte: whole.texte, base: whole.texte, first: 0, last: 0, source: '' });
  const typed = ChangeSet.of({ from: first.line(2).to, insert: ' Z2' }, first.length);
  const second = typed.apply(first);
  followChanges(first, typed, second);
  const lines = keptRequest(second);
  assert.deepEqual(lines, { texte: lines.texte, base: whole.texte, first: 2, last: 2, source: 'G1 X1 F1 Z2' });
  assert.notEqual(lines.texte, whole.texte);
  // Asked again without a base: the whole text.
  assert.equal(keptRequest(second, true).source, second.toString());
  // A text the editor never told of goes whole.
  assert.equal(keptRequest(Text.of(['G1'])).base, null);
});

// A core that keeps texts as the core does: the last four used, by name.
function keepingCore() {
  const kept = [];
  const core = {
    sent: [],
    fail: null,
    send: async (request) => {
      core.sent.push(request);
      if (core.fail) throw new Error(core.fail);
      let text = request.source;
      if (request.base !== null) {
        const at = kept.findIndex(([name]) => name === request.base);
        if (at < 0) throw new Error(`texte de base inconnu : ${request.base}`);
        const [base] = kept.splice(at, 1);
        kept.push(base);
        text = request.first === 0 ? base[1] : replaceLines(base[1], request);
      }
      kept.splice(0, kept.length, ...kept.filter(([name]) => name !== request.texte), [request.texte, text]);
      if (kept.length > 4) kept.shift();
      return text;
    },
    forget: () => kept.splice(0),
  };
  return core;
}

test('every command on a document gets its exact text, sending it whole once', async () => {
  const core = keepingCore();
  let doc = Text.of(Array.from({ length: 50 }, (_, i) => `N${i} G1 X${i}`));
  // Two commands at once on a new text: the second waits for the first rather than sending it again.
  const [a, b] = await Promise.all([sendKept(doc, core.send), sendKept(doc, core.send)]);
  assert.equal(a, doc.toString());
  assert.equal(b, doc.toString());
  assert.deepEqual(core.sent.map((r) => r.source.length), [doc.toString().length, 0]);
  for (let i = 0; i < 12; i++) {
    const changes = ChangeSet.of({ from: doc.line(1 + ((i * 7) % doc.lines)).to, insert: ` F${i}` }, doc.length);
    const next = changes.apply(doc);
    followChanges(doc, changes, next);
    doc = next;
    core.sent.length = 0;
    assert.equal(await sendKept(doc, core.send), doc.toString());
    assert.equal(await sendKept(doc, core.send), doc.toString());
    assert.ok(core.sent.every((r) => r.base !== null && r.source.length < 40), JSON.stringify(core.sent));
  }
  // The core lost its texts: the request with lines fails, the whole text follows.
  core.forget();
  core.sent.length = 0;
  assert.equal(await sendKept(doc, core.send), doc.toString());
  assert.deepEqual(core.sent.map((r) => r.base === null), [false, true]);
  // A command that fails with the whole text too fails: nothing is taken for done.
  const changes = ChangeSet.of({ from: 0, insert: 'O1\n' }, doc.length);
  followChanges(doc, changes, changes.apply(doc));
  core.fail = 'disque plein';
  await assert.rejects(sendKept(changes.apply(doc), core.send), /disque plein/);
});

test('the detection gets the first lines only, from a text or an editor document; a document is joined once', () => {
  const lines = Array.from({ length: DETECTION_LINES + 5 }, (_, i) => (i % 7 === 0 ? '' : `N${i} G1 X${i}`));
  const long = lines.join('\n');
  const head = lines.slice(0, DETECTION_LINES).join('\n');
  // source, expected head
  const cases = [[long, head], [head, head], ['O1000\nG0 X1', 'O1000\nG0 X1'], ['', ''], [`${head}\n`, head]];
  for (const [source, expected] of cases) {
    assert.equal(detectionHead(source), expected);
    assert.equal(detectionHead(Text.of(source.split('\n'))), expected);
  }
  const doc = Text.of(lines);
  assert.equal(textOf(doc), long);
  assert.equal(textOf(doc), textOf(doc));
});

// The rules tried one by one, in order, each at the position: what the
// grammars promise, against which their faster form is checked.
function referenceToken(rules) {
  return (stream) => {
    const white = /[\s\u00a0]+/y;
    white.lastIndex = stream.pos;
    if (white.test(stream.string)) { stream.pos = white.lastIndex; return null; }
    for (const { style, patterns, startOnly } of rules) {
      if (startOnly && !stream.sol()) continue;
      for (const p of patterns) {
        const sticky = new RegExp(p.source, `${p.flags}y`);
        sticky.lastIndex = stream.pos;
        const m = sticky.exec(stream.string);
        if (m && m[0].length > 0) { stream.pos += m[0].length; return style; }
      }
    }
    stream.pos += 1;
    return null;
  };
}

test('each grammar gives the tokens of its rules tried in order', () => {
  const pieces = ['N10', 'G1', 'g71.1', 'X-1.5', 'Z.5', 'x', 'F=', 'S1200', 'T1', 'T="OUTIL"', 'D1', 'R1=', 'R12X', '#1', '#',
    '[', ']', '(C)', '(OPEN', ';', '; c', '%', '/', '/2', 'IF', 'ENDIF', 'WHILE', 'DO1', 'END1', 'GOTO10', 'GOTOF', 'AND', 'EQ',
    'SIN(', 'ATAN', 'CYCLE95', 'HOLES1', '$AA_IM', '$R[1]', 'MARKE:', ':', 'abc_1', '1E5', '1e5', ',C1', ',R', 'I', 'J-1',
    'K.5', 'P100', 'Q', 'H2', 'L3', 'E1', 'O100', '"s;t"', '~', '🔧', 'é', '==', '<>', '<=', '*', '+', 'U', 'W2', 'B_AND'];
  let seed = 7;
  const random = () => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed / 2147483648; };
  for (let n = 0; n < 3000; n++) {
    const count = 1 + Math.floor(random() * 8);
    const line = Array.from({ length: count }, () => pieces[Math.floor(random() * pieces.length)])
      .join(random() < 0.5 ? ' ' : '');
    assert.deepEqual(tokens(line, siemensToken), tokens(line, referenceToken(SIEMENS_RULES)), line);
    assert.deepEqual(tokens(line, fanucToken), tokens(line, referenceToken(FANUC_RULES)), line);
  }
});

test('Fanuc mode labels: system A names them, B and C keep the codes', () => {
  assert.deepEqual(fanucModeLabels('G91', 'G95', 'fanuc', 'A'), { coord: 'U/W', avance: 'G99' });
  assert.deepEqual(fanucModeLabels('G90', 'G94', 'fanuc', 'A'), { coord: 'X/Z', avance: 'G98' });
  assert.deepEqual(fanucModeLabels('G91', 'G95', 'fanuc', 'B'), { coord: 'G91', avance: 'G95' });
  assert.deepEqual(fanucModeLabels('G90', 'G94', 'fanuc', 'B'), { coord: 'G90', avance: 'G94' });
  assert.deepEqual(fanucModeLabels('G91', 'G95', 'fanuc', 'C'), { coord: 'G91', avance: 'G95' });
  assert.deepEqual(fanucModeLabels('G91', 'G95', 'siemens840d', 'A'), { coord: 'G91', avance: 'G95' });
});

test('code and comment of a line', () => {
  assert.deepEqual(splitCodeComment('G1 X10 (FINITION) ;', 'fanuc'), { code: 'G1 X10   ', commentaire: 'FINITION' });
  assert.deepEqual(splitCodeComment('G1 X10 ; fin ; ok', 'siemens840d'), { code: 'G1 X10 ', commentaire: 'fin ; ok' });
  assert.deepEqual(splitCodeComment('MSG("Phase 1; ebauche") G1 X10', 'siemens840d'),
    { code: 'MSG("Phase 1; ebauche") G1 X10', commentaire: '' });
  assert.deepEqual(splitCodeComment('MSG("a;b") ; fin', 'siemens840d'), { code: 'MSG("a;b") ', commentaire: 'fin' });
});

// A small document: lines split at line feeds, as the editor's text gives them.
function doc(text) {
  const lines = text.split('\n');
  const starts = [];
  let at = 0;
  for (const line of lines) { starts.push(at); at += line.length + 1; }
  return {
    lines: lines.length,
    line: (n) => ({ from: starts[n - 1], to: starts[n - 1] + lines[n - 1].length, text: lines[n - 1] }),
  };
}

test('core columns (Unicode scalar values) become UTF-16 offsets', () => {
  assert.equal(scalarColumnToOffset('MSG("🔧") G1 X10', 9), 10);
  assert.equal(scalarColumnToOffset('abc', 10), 3);
  const d = doc('G0\nMSG("🔧") G1 X10');
  const warning = issueToDiagnostic(d, { line: 2, col_start: 9, col_end: 11, severity: 'Warning', message: 'W' });
  assert.deepEqual([warning.from, warning.to, warning.severity], [3 + 10, 3 + 12, 'warning']);
  assert.equal('G0\nMSG("🔧") G1 X10'.slice(warning.from, warning.to), 'G1');
});

test('findings on lines and columns out of range', () => {
  const d = doc('G0\nG1 X1\nabcdefgh');
  const at = (issue) => { const r = issueToDiagnostic(d, { severity: 'Error', message: 'm', ...issue }); return [r.from, r.to]; };
  assert.deepEqual(at({ line: 3, col_start: 4, col_end: 4 }), [13, 14]);   // one character
  assert.deepEqual(at({ line: 2, col_start: 0, col_end: 0 }), [3, 8]);     // the whole line
  assert.deepEqual(at({ line: 9, col_start: 0, col_end: 2 }), [9, 11]);    // beyond the last line
  assert.deepEqual(at({ line: 0, col_start: 0, col_end: 1 }), [0, 1]);     // line 0 is line 1
  assert.equal(issueToDiagnostic(d, { line: 1, col_start: 0, col_end: 1, severity: 'Info', message: 'm' }).severity, 'info');
});

// The compact findings as the core lays them out (validator/compact.h).
function compactFindings(findings) {
  const messages = [...new Set(findings.map((f) => f.message))];
  const bytes = messages.map((m) => new TextEncoder().encode(m));
  const offsets = [0];
  for (const b of bytes) offsets.push(offsets.at(-1) + b.length);
  const n = findings.length;
  const numbers = [n, messages.length, offsets.at(-1),
    ...findings.map((f) => f.line), ...findings.map((f) => f.col_start), ...findings.map((f) => f.col_end),
    ...findings.map((f) => messages.indexOf(f.message)), ...offsets];
  const out = new Uint8Array(4 + 4 * numbers.length + n + offsets.at(-1));
  out.set(new TextEncoder().encode('CHK1'));
  new Uint32Array(out.buffer, 4, numbers.length).set(numbers);
  const severities = { Error: 0, Warning: 1, Info: 2 };
  out.set(findings.map((f) => severities[f.severity]), 4 + 4 * numbers.length);
  let at = 4 + 4 * numbers.length + n;
  for (const b of bytes) {
    out.set(b, at);
    at += b.length;
  }
  return out.buffer;
}

test('compact findings read back as the JSON form writes them', () => {
  const findings = [
    { line: 4, col_start: 0, col_end: 0, severity: 'Error', message: 'Bloc IF non fermé' },
    { line: 7, col_start: 2, col_end: 5, severity: 'Warning', message: 'Avance (F) non définie' },
    { line: 9, col_start: 3, col_end: 4, severity: 'Info', message: 'Bloc IF non fermé' },
  ];
  const decoded = decodeFindings(compactFindings(findings));
  assert.equal(decoded.count, 3);
  assert.deepEqual(decoded.messages, ['Bloc IF non fermé', 'Avance (F) non définie']);
  assert.deepEqual([0, 1, 2].map((i) => findingAt(decoded, i)), findings);
  assert.equal(findingAt(decoded, 1, ['A', 'B']).message, 'B');
  assert.deepEqual(countFindings(decoded), { errors: 1, warnings: 1 });
  assert.equal(decodeFindings(compactFindings([])).count, 0);
  assert.throws(() => decodeFindings(new ArrayBuffer(16)), /unknown form/);
});

// The simplified checks of a whole text, fed line by line.
function fallbackChecks(text, dialect) {
  const checker = fallbackChecker(dialect);
  for (const line of text.split('\n')) checker.line(line);
  return checker.findings();
}

test('simplified checks follow the dialect', () => {
  assert.deepEqual(fallbackChecks('G1 X10', 'siemens840d'), [{ line: 1, severity: 'warning', message: 'Avance (F) non définie' }]);
  assert.deepEqual(fallbackChecks('R1=1\nIF R1>0\nG1 X1 F1', 'siemens840d').map((f) => [f.line, f.message]), [[2, 'IF sans ENDIF']]);
  assert.deepEqual(fallbackChecks('WHILE R1<3\nENDWHILE\nFOR R2=1 TO 3', 'siemens840d').map((f) => f.message), ['FOR sans ENDFOR']);
  assert.deepEqual(fallbackChecks('G41 G1 X1 F1\nG2 X2 ; I1', 'siemens840d').map((f) => f.message),
    ['Correcteur rayon (D) manquant', "Centre d'arc (I/J/K ou CR=) manquant"]);
  // Fanuc: parentheses are comments; IF…GOTO and WHILE…DO/END are not blocks.
  assert.deepEqual(fallbackChecks('O1000 (G1 X10)\n#1=0\nWHILE[#1LT3]DO1\nIF[#1GT2]GOTO10\nEND1\nG1 X1 F0.2\nM30', 'fanuc'), []);
  assert.deepEqual(fallbackChecks('G1 X1 (F0.2)', 'fanuc').map((f) => f.message), ['Avance (F) non définie']);
  // Lower case reads as upper case; a comment's words are not code.
  assert.deepEqual(fallbackChecks('g2 x1 f0.2\nwhile r1<3\nendwhile\nif r1>0 ; endif', 'siemens840d').map((f) => f.message),
    ["Centre d'arc (I/J/K ou CR=) manquant", 'IF sans ENDIF']);
  assert.deepEqual(fallbackChecks('g1 x1 f0.2\ng2 x2 i1\n(G41 D0)', 'fanuc'), []);
  // A code written with leading zeros is the same code.
  for (const dialect of ['fanuc', 'siemens840d']) {
    assert.deepEqual(fallbackChecks('G01 X1\nG041 X2\nG02 X3', dialect).map((f) => [f.line, f.message]),
      fallbackChecks('G1 X1\nG41 X2\nG2 X3', dialect).map((f) => [f.line, f.message]));
  }
  assert.deepEqual(fallbackChecks('G010 X1\nG20 X1 G22 G400', 'fanuc'), []);
});

test('code under the cursor', () => {
  assert.equal(codeAtCursor('g01 X10 F0.2', 1), 'G01');
  assert.equal(codeAtCursor('G1X10', 2), 'G1');            // just after the code
  assert.equal(codeAtCursor('G1M3', 2), 'G1');             // G is tried first
  assert.equal(codeAtCursor('DIAM90', 3), 'M90');
  assert.equal(codeAtCursor('CYCLE95(1)', 0), 'CYCLE95');
  assert.equal(codeAtCursor('X10 Z5', 2), null);
  const long = `${'X1 '.repeat(33000)}G1`;
  assert.equal(codeAtCursor(long, long.length), 'G1');
});

test('comment toggling and the go-to-line answer', () => {
  const lines = (...texts) => { let at = 0; return texts.map((text) => { const l = { from: at, text }; at += text.length + 1; return l; }); };
  assert.deepEqual(commentChanges(lines('G0', '; G1', 'G2')), [{ from: 0, insert: '; ' }, { from: 3, insert: '; ' }, { from: 8, insert: '; ' }]);
  assert.deepEqual(commentChanges(lines('  ;  X10', ';G1')), [{ from: 2, to: 4 }, { from: 9, to: 10 }]);
  // Fanuc: parentheses, undone exactly; blank lines stay; a parenthesis or a
  // ";" before the end refuses the whole action.
  const apply = (texts, changes) => {
    let text = texts.join('\n');
    for (const c of [...changes].sort((a, b) => b.from - a.from)) text = text.slice(0, c.from) + (c.insert ?? '') + text.slice(c.to ?? c.from);
    return text;
  };
  const source = ['N70 G01 Z0. F0.2', '', '  G0 X10 ;', 'M30;  '];
  const commented = apply(source, parenthesisCommentChanges(lines(...source)).changes);
  assert.equal(commented, '(N70 G01 Z0. F0.2)\n\n  (G0 X10 );\n(M30);  ');
  assert.equal(apply(commented.split('\n'), parenthesisCommentChanges(lines(...commented.split('\n'))).changes), source.join('\n'));
  for (const [texts, refused] of [[['G1', '(A)', 'G2'], '(A)'], [['; N70 G01'], '; N70 G01'], [['G1 X1 ; G2', 'G1)'], 'G1 X1 ; G2'], [['G1 (A'], 'G1 (A']]) {
    assert.deepEqual(parenthesisCommentChanges(lines(...texts)).refused?.text, refused, texts.join('|'));
  }
  assert.deepEqual(parenthesisCommentChanges(lines('', '  ')).changes, []);
  assert.equal(lineNumberAnswer('12abc', 20), 12);
  for (const answer of ['0', '21', 'abc', '', null]) assert.equal(lineNumberAnswer(answer, 20), null, String(answer));
});

// A program's bytes become the tab's text and the editor's document, exact
// across the slices (a character cut between two, lines past a chunk).
test('a read program is built exactly, slice after slice', async () => {
  const many = Array.from({ length: 40000 }, (_, i) => `N${i} G1 X${i % 7}.5 (é€𝄞)`).join('\n');
  const cases = ['', 'M30', 'G0\n', '\n\n', 'G1 X1\n(è)\nM30', many, `${many}\n`, `€${'x'.repeat(131071)}€\n`];
  for (const expected of cases) {
    let pauses = 0;
    const { text, doc } = await textFromBytes(new TextEncoder().encode(expected).buffer, async () => { pauses += 1; });
    assert.equal(text, expected, expected.slice(0, 20));
    assert.equal(doc.toString(), expected);
    assert.ok(doc.eq(Text.of(expected.split('\n'))));
    if (expected.length < 100) assert.equal(pauses, 0);
  }
});

// A program read again is told from the tab's document as its bytes are
// decoded: the same text is held (a character cut between two slices too),
// a change past the first slice, a line cut elsewhere, a longer or a shorter
// file is not.
test('a program read again is compared with the tab\'s text', async () => {
  const lines = Array.from({ length: 60000 }, (_, i) => `N${i} G1 X${i % 7}.5 (é€𝄞)`);
  const doc = Text.of(lines);
  const text = lines.join('\n');
  const cases = [
    [text, true],
    [text.replace(/5 \(é€𝄞\)$/, '6 (é€𝄞)'), false],
    [text.replace('\n', '').replace('N2 ', 'N2\n'), false],
    [`${text}\n`, false],
    [text.slice(0, -1), false],
  ];
  for (const [read, held] of cases) {
    assert.equal(await holdsText(doc, new TextEncoder().encode(read).buffer, async () => {}), held, read.slice(-20));
  }
  assert.equal(await holdsText(Text.empty, new ArrayBuffer(0), async () => {}), true);
});

// A text the core kept as it read it is named, never sent; the command's
// own refusal of it (too large to check) sends nothing more and keeps the name.
test('a read program is named as the core keeps it', async () => {
  const doc = Text.of(['G0', 'M30']);
  const name = keptName();
  keptAs(name, doc);
  const named = { texte: name, base: name, first: 0, last: 0, source: '' };
  const sent = [];
  const refuse = async (request) => {
    sent.push(request);
    throw 'Programme trop grand pour être analysé';
  };
  await assert.rejects(sendKept(doc, refuse), /trop grand/);
  await assert.rejects(sendKept(doc, refuse), /trop grand/);
  await sendKept(doc, async (request) => { sent.push(request); });
  assert.deepEqual(sent, [named, named, named]);
});

// A program opened again is asked about by the name the core keeps its text
// under, also when a document built apart took its place whole; a text the
// core does not keep, or no longer, or that was edited since, is not asked
// about; the core's other refusals are the answer.
test('a kept text is asked about by its name', async () => {
  const doc = Text.of(['G0', 'M30']);
  const name = keptName();
  keptAs(name, doc);
  const asked = [];
  const answer = (value) => async (named) => {
    asked.push(named);
    if (value instanceof Error) throw value;
    return value;
  };
  assert.equal(await askAboutKept(doc, answer(true)), true);
  assert.equal(await askAboutKept(doc, answer(false)), false);
  await assert.rejects(askAboutKept(doc, answer(new Error('Impossible de lire /p/a.nc'))), /Impossible de lire/);
  const copy = Text.of(['G0', 'M30']);
  assert.equal(await askAboutKept(copy, answer(true)), null);
  keptAlsoAs(doc, copy);
  assert.equal(await askAboutKept(copy, answer(true)), true);
  assert.equal(await askAboutKept(doc, answer(true)), null);
  const edited = copy.replace(0, 0, Text.of(['N1 ']));
  followChanges(copy, ChangeSet.of({ from: 0, insert: 'N1 ' }, copy.length), edited);
  assert.equal(await askAboutKept(edited, answer(true)), null);
  const other = Text.of(['G1']);
  keptAs(keptName(), other);
  assert.equal(await askAboutKept(other, answer(new Error(`texte de base inconnu : ${name}`))), null);
  assert.equal(await askAboutKept(other, answer(true)), null);
  assert.deepEqual(asked.slice(0, 4), [name, name, name, name]);
  assert.equal(asked.length, 5);
});
