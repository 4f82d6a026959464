import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  PRESETS, addToHistory, anchoredRegExp, buildRegExp, folderOf, nextPosition, positionFromCursor, previousPosition,
  readHistory, tabsInScope,
} from '../src/find/pattern.js';
import { OutOfTime, STALL_MS, beatFor, findMatches, matchesWhole, replaceMatches } from '../src/find/matching.js';
import { replacementQuestion, replacementSummary } from '../src/find/texts.js';

const params = (search, options = {}) => ({ search, caseSensitive: false, regexp: false, wholeWord: false, ...options });
const found = (text, p) => {
  const { count, starts, ends } = findMatches(text, p);
  return { count, spans: [...starts].map((s, i) => text.slice(s, ends[i])) };
};

test('the find text is literal unless it is a pattern, with case and whole words', () => {
  const cases = [
    ['T1.5 T1X5 T1.55', params('T1.5'), ['T1.5', 'T1.5']],
    ['T1.5 T1X5 T1.55', params('T1.5', { wholeWord: true }), ['T1.5']],
    ['T1.5 T1X5 T1.55', params('T1.5', { regexp: true }), ['T1.5', 'T1X5', 'T1.5']],
    ['#1=5 #10=2 A#1', params('#1', { wholeWord: true }), ['#1']],
    ['x#1 #1', params('#1', { wholeWord: true }), ['#1']],
    ['g1 G1', params('G1', { caseSensitive: true }), ['G1']],
    ['g1 G1', params('G1'), ['g1', 'G1']],
    ['a(b)[c]$^', params('(b)[c]$^'), ['(b)[c]$^']],
    ['G1 G1', params('G\\d', { regexp: true, wholeWord: true }), ['G1', 'G1']],
  ];
  for (const [text, p, expected] of cases) assert.deepEqual(found(text, p).spans, expected, `${p.search} in ${text}`);
});

test('a pattern that does not compile gives no match and replaces nothing', () => {
  assert.equal(buildRegExp(params('[', { regexp: true })), null);
  assert.equal(anchoredRegExp(params('(', { regexp: true })), null);
  assert.deepEqual(found('a[b', params('[', { regexp: true })), { count: 0, spans: [] });
  assert.deepEqual(replaceMatches('a[b', params('[', { regexp: true }), 'x'), { count: 0, from: 0, to: 0, insert: '' });
  assert.equal(matchesWhole('[', params('[', { regexp: true })), false);
});

test('empty matches are counted, never located, and every walk ends', () => {
  assert.deepEqual(found('baab', params('a*', { regexp: true })), { count: 4, spans: ['aa'] });
  assert.deepEqual(found('xyz', params('(?=y)|$', { regexp: true })), { count: 2, spans: [] });
  assert.deepEqual(found('', params('^', { regexp: true })), { count: 1, spans: [] });
  assert.equal(replaceMatches('baab', params('a*', { regexp: true }), '-').count, 4);
});

test('a request beats at once and after every try; a try of STALL_MS is out of time, even one that found nothing', () => {
  let clock = 50;               // a worker's clock starts near 0
  const sent = [];
  const beat = beatFor((news) => sent.push([clock, news.long]), () => clock);
  beat();
  clock += 40;
  beat();                       // too soon after the last news to send any
  clock += 70;
  beat(true);                   // a long step is always told
  assert.deepEqual(sent, [[50, false], [160, true]]);
  clock += STALL_MS;
  assert.throws(() => beat(), OutOfTime);
  // The last try of a walk, which finds nothing, beats too.
  const tries = [];
  findMatches('G1 G2', params('G\\d', { regexp: true }), () => tries.push('beat'));
  assert.equal(tries.length, 3);
});

test('each preset finds what its label says; block numbers on every line', () => {
  const program = 'N10 G0 X0 T1 ; début\nN20 G1.5 F0.2 S800 M3\n  N30 CYCLE95 R1=2 $AA_IW[X] CALL SOUS\nETIQ: PCALL P2\n';
  const expected = {
    'Appels outils (T...)': ['T1'],
    'Avances (F...)': ['F0'],
    'Vitesses broche (S...)': ['S800'],
    'Codes G': ['G0', 'G1.5'],
    'Codes M': ['M3'],
    'Cycles Siemens': ['CYCLE95'],
    'Variables R': ['R1'],
    'Variables système ($...)': ['$AA_IW'],
    'Commentaires (;...)': ['; début'],
    'Numéros de bloc (N...)': ['N10', 'N20'],
    Labels: ['ETIQ:'],
    'Sous-programmes (CALL/PCALL)': ['CALL SOUS', 'PCALL P2'],
  };
  assert.equal(PRESETS.length, 12);
  for (const preset of PRESETS) {
    const p = params(preset.pattern, { regexp: true, caseSensitive: true });
    assert.deepEqual(found(program, p).spans, expected[preset.label], preset.label);
  }
  // Typed by hand and not a preset, "^" keeps its meaning: the start of the text.
  assert.deepEqual(found('N1\nN2', params('^N\\d', { regexp: true })).spans, ['N1']);
});

test('replacing one tests the whole selection against the grouped, anchored pattern', () => {
  const cases = [
    ['T1 X10 Z5', params('T1|T2', { regexp: true }), false],
    ['T2', params('T1|T2', { regexp: true }), true],
    ['t1.5', params('T1.5'), true],
    ['t1.5', params('T1.5', { caseSensitive: true }), false],
    ['#1', params('#1', { wholeWord: true }), true],
    ['N10\nN20', params('^N\\d+', { regexp: true }), false],
    ['N10', params('^N\\d+', { regexp: true }), true],
  ];
  for (const [selection, p, expected] of cases) assert.equal(matchesWhole(selection, p), expected, `${p.search} / ${selection}`);
});

test('replace all applies the replacement patterns as one span of change', () => {
  const text = 'N1 T12\nN2 X0\nN3 T7';
  const change = replaceMatches(text, params('(T)(\\d+)', { regexp: true }), '$2');
  assert.equal(change.count, 2);
  assert.equal(text.slice(0, change.from) + change.insert + text.slice(change.to), 'N1 12\nN2 X0\nN3 7');
  assert.deepEqual([change.from, change.to], [3, 17]);
  const literal = replaceMatches('F1', params('F1'), '$$&');
  assert.equal(literal.insert, '$&');
  assert.deepEqual(replaceMatches('G1', params('G1'), 'G1'), { count: 1, from: 2, to: 2, insert: '' });
  const numbers = replaceMatches('N10 G0\nN20 G1', params('^N\\d+', { regexp: true }), '');
  assert.deepEqual(numbers, { count: 2, from: 0, to: 10, insert: ' G0\n' });
});

test('the history keeps 20 texts, newest first, without repeats or blanks', () => {
  let history = readHistory('not json');
  assert.deepEqual(history, []);
  assert.deepEqual(readHistory('{"a":1}'), []);
  assert.deepEqual(readHistory('["a", 3, "b"]'), ['a', 'b']);
  for (let i = 0; i < 25; i++) history = addToHistory(history, `T${i}`);
  history = addToHistory(history, 'T10');
  assert.equal(history.length, 20);
  assert.deepEqual(history.slice(0, 3), ['T10', 'T24', 'T23']);
  assert.equal(history.at(-1), 'T5');
  assert.equal(addToHistory(history, '  '), history);
});

test('the tabs a replacement across tabs concerns', () => {
  const tabs = [
    { id: 1, filePath: '/p/a/x.nc' },
    { id: 2, filePath: '/p/a/Y.nc' },
    { id: 3, filePath: '/p/A/z.nc' },
    { id: 4, filePath: '/p/a/sous/w.nc' },
    { id: 5, filePath: null },
  ];
  const ids = (list) => list.map((tab) => tab.id);
  assert.deepEqual(ids(tabsInScope(tabs, tabs[0], 'same-folder')), [1, 2]);
  assert.deepEqual(ids(tabsInScope(tabs, tabs[2], 'same-folder')), [3]);
  assert.deepEqual(ids(tabsInScope(tabs, tabs[4], 'same-folder')), [5]);
  assert.deepEqual(ids(tabsInScope(tabs, tabs[4], 'all-tabs')), [1, 2, 3, 4, 5]);
  assert.deepEqual(tabsInScope(tabs, null, 'same-folder'), []);
  assert.equal(folderOf('/p/a\\b/x.nc'), '/p/a\\b');
  assert.equal(folderOf('x.nc'), '');
});

test('next and previous go round', () => {
  assert.deepEqual([nextPosition(1, 3), nextPosition(3, 3), nextPosition(0, 0)], [2, 1, 0]);
  assert.deepEqual([previousPosition(1, 3), previousPosition(0, 3), previousPosition(3, 3), previousPosition(1, 0)], [3, 3, 2, 0]);
});

test('from the cursor: the first match after it or the last before it, round at the ends', () => {
  // "T1 X0\nT1 X1\nT1 X2": T1 at 0, 6 and 12.
  const matches = { starts: [0, 6, 12], ends: [2, 8, 14] };
  const cases = [
    // selection, forward, position
    [{ from: 0, to: 0 }, true, 1],
    [{ from: 0, to: 2 }, true, 2],
    [{ from: 7, to: 7 }, true, 3],
    [{ from: 13, to: 13 }, true, 1],
    [{ from: 12, to: 14 }, false, 2],
    [{ from: 8, to: 8 }, false, 2],
    [{ from: 7, to: 7 }, false, 1],
    [{ from: 1, to: 1 }, false, 3],
  ];
  for (const [selection, forward, position] of cases) {
    assert.equal(positionFromCursor(matches, selection, forward), position, `${JSON.stringify(selection)} ${forward}`);
  }
});

test('the texts of a replacement across tabs count in French', () => {
  assert.equal(replacementSummary(1, 3), '1 remplacement effectué dans 3 onglets.');
  assert.equal(replacementSummary(2, 1), '2 remplacements effectués dans 1 onglet.');
  assert.equal(replacementQuestion('[', 'x', 'all-tabs'), 'Remplacer "[" par "x" dans TOUS les onglets ouverts ?');
});
