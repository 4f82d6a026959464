// The value change and the alignment across a part family, planned without writing.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { planAligner, planChangerValeur, shiftVariables } from '../src/families/family-plans.js';

const part = (name, extra = {}) => ({ path: `/b/${name}`, relative_path: name, status: 'Compatible', values: {}, diff_count: 0, diff_lines: [], error: null, ...extra });
const reader = (texts) => async (path) => {
  if (!(path in texts)) throw new Error('introuvable');
  return texts[path];
};

test('the value change takes the parts that still hold the model\'s value, once on its line', async () => {
  const variable = { name: 'var_L3', default_value: '12', line: 2 };
  const files = [
    part('A12'),
    part('A15', { values: { var_L3: '15' } }),
    part('A18', { diff_lines: [2], diff_count: 1 }),
    part('BAD', { status: 'Incompatible' }),
    part('TWICE'),
    part('SHORT'),
    part('GONE'),
    part('NONE'),
    part('CRLF'),
  ];
  const texts = {
    '/b/A12': 'N10\nN20\nN30 G1 X12 Z-30\nM30\n',
    '/b/TWICE': 'N10\nN20\nN30 X12 Z12\n',
    '/b/SHORT': 'N10\n',
    '/b/NONE': 'N10\nN20\nN30 X13\n',
    '/b/CRLF': 'N10\r\nN20\r\nX12\r\n',
  };
  const plan = await planChangerValeur({ scanResult: { files } }, variable, '13', reader(texts));
  assert.deepEqual(plan.map((p) => p.raison ?? `${p.avant} → ${p.apres}`), [
    '12 → 13',
    'a sa propre valeur (15), non modifiée',
    'ligne 3 différente du modèle',
    'programme différent du modèle',
    '12 présent plusieurs fois ligne 3',
    'pas de ligne 3',
    'illisible : Error: introuvable',
    '12 introuvable ligne 3',
    '12 → 13',
  ]);
  assert.equal(plan[0].nouveau, 'N10\nN20\nN30 G1 X13 Z-30\nM30\n');
  assert.equal(plan[8].nouveau, 'N10\nN20\nX13\n');
  assert.equal(plan[8].lu, texts['/b/CRLF']);
  const eleven = await planChangerValeur({ scanResult: { files: [part('A12')] } }, { ...variable, default_value: '11' }, '$&', reader({ '/b/A12': 'a\nb\nX111\n' }));
  assert.equal(eleven[0].raison, '11 présent plusieurs fois ligne 3');
  const dollar = await planChangerValeur({ scanResult: { files: [part('A12')] } }, variable, '$&1', reader(texts));
  assert.equal(dollar[0].nouveau, 'N10\nN20\nN30 G1 X$&1 Z-30\nM30\n');
});

test('the alignment puts back the model\'s lines, keeping each part\'s block numbers and values', async () => {
  const model = 'O100 (A)\nN10 G0 X100\nN20 G1 X10 Z-30\n; fin\nM30\n';
  const entry = {
    modelFilePath: '/b/M', modelSource: model, variables: [{ name: 'v', line: 2 }],
    scanResult: {
      files: [
        part('M', { path: '/b/M' }),
        part('A', { diff_lines: [1], diff_count: 1 }),
        part('B', { diff_lines: [2], diff_count: 1 }),
        part('C', { diff_lines: [3], diff_count: 1 }),
        part('D', { diff_lines: [1], diff_count: 1 }),
        part('E', { diff_count: 0 }),
      ],
    },
  };
  const texts = {
    '/b/A': 'O100 (A)\r\nN40 G0 X90\r\nN20 G1 X12 Z-30\r\n; fin\r\nM30\r\n',
    '/b/B': model,
    '/b/C': 'O100 (A)\nN10 G0 X100\nN20 G1 X10 Z-30\n; end\nM30\n',
    '/b/D': 'N10 G0 X90\n',
  };
  const { plans, changements } = await planAligner(entry, reader(texts));
  assert.deepEqual(plans.map((p) => p.raison ?? p.nouveau), [
    'O100 (A)\nN40 G0 X100\nN20 G1 X12 Z-30\n; fin\nM30\n',
    'valeur d\'une variable illisible ligne 3',
    'seuls des commentaires diffèrent',
    'pas le même nombre de lignes que le modèle',
  ]);
  assert.deepEqual(changements.get('/b/A'), ['ligne 2 : N40 G0 X90 → N40 G0 X100']);
});

test('a value that grows moves the later variables of its line', () => {
  const variables = [
    { name: 'x', line: 0, col_start: 1, col_end: 5, default_value: '12.5' },
    { name: 'z', line: 0, col_start: 7, col_end: 10, default_value: '-30' },
    { name: 'f', line: 1, col_start: 7, col_end: 10, default_value: '0.2' },
  ];
  assert.deepEqual(shiftVariables(variables, variables[0], '112.5').map((v) => [v.col_start, v.col_end, v.default_value]),
    [[1, 6, '112.5'], [8, 11, '-30'], [7, 10, '0.2']]);
});
