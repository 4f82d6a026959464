import { test } from 'node:test';
import assert from 'node:assert/strict';
import { EditorState } from '@codemirror/state';
import {
  etatPiece, familyFile, newVariable, orderedParts, partValue, proposeName, guessType, withDefaults,
} from '../src/families/family.js';
import { sameText } from '../src/undo/index.js';
import {
  addVariableEffect, getEditorVariables, removeVariableEffect, setVariableMarks, setVariablesEffect, variableMarks,
  variableDecorations,
} from '../src/families/variable-marks.js';
import { parseFamilies, serializeFamilies } from '../src/fleets/entries.js';
import { chooseFamilyPath } from '../src/families/model-panel.js';
import * as shell from './support/fake-shell.mjs';

const PROGRAM = 'N10 G0 X100\nN20 G1 X12 Z-30 F0.2\nN30 G0 X90\nM30\n';
const variable = (name, line, colStart, colEnd, text) =>
  newVariable({ id: name, name, text, line, colStart, colEnd });

function marked(doc, variables) {
  const state = EditorState.create({ doc, extensions: variableMarks() });
  return state.update({ effects: setVariablesEffect.of(variables) }).state;
}

const spans = (state) => getEditorVariables({ state }).map((v) => [v.name, v.line, v.col_start, v.col_end]);

test('marks move with the text: inserts at their edges stay outside, a deleted mark goes', () => {
  const x = variable('x', 1, 8, 10, '12');
  const cases = [
    // [change in "N20 G1 X12 Z-30 F0.2" (line 2 starts at 12), expected spans]
    [{ from: 12 + 8, insert: '9' }, [['x', 1, 9, 11]]],
    [{ from: 12 + 10, insert: '5' }, [['x', 1, 8, 10]]],
    [{ from: 12 + 9, insert: '5' }, [['x', 1, 8, 11]]],
    [{ from: 0, insert: 'O1\n' }, [['x', 2, 8, 10]]],
    [{ from: 12 + 8, to: 12 + 10 }, []],
    [{ from: 12 + 4, to: 12 + 6, insert: 'G01\nG1' }, [['x', 2, 4, 6]]],
  ];
  for (const [changes, expected] of cases) {
    const state = marked(PROGRAM, [x]).update({ changes }).state;
    assert.deepEqual(spans(state), expected, JSON.stringify(changes));
  }
});

test('effects add, remove and replace; a variable off the text keeps its place but draws nothing', () => {
  let state = marked(PROGRAM, [variable('a', 0, 5, 7, 'X1')]);
  state = state.update({ effects: addVariableEffect.of(variable('far', 40, 0, 2, '??')) }).state;
  state = state.update({ changes: { from: 0, insert: ' ' } }).state;
  assert.deepEqual(spans(state), [['a', 0, 6, 8], ['far', 40, 0, 2]]);
  assert.equal(variableDecorations(getEditorVariables({ state }), state.doc).size, 2);
  state = state.update({ effects: removeVariableEffect.of('a') }).state;
  assert.deepEqual(spans(state), [['far', 40, 0, 2]]);
  assert.equal(setVariableMarks, setVariablesEffect);
});

test('names and types proposed for a selection', () => {
  const cases = [['12.5', 7, 'var_L8', 'Numeric'], ['DIAM', 0, 'diam', 'Text'], ['LONGUEUR_TOTALE', 2, 'var_L3', 'Text'],
    [' 12.5', 0, 'var_L1', 'Numeric'], ['X12', 3, 'x12', 'Text']];
  for (const [text, line, name, type] of cases) {
    assert.deepEqual([proposeName(text, line), guessType(text)], [name, type], text);
  }
});

test('a saved family stores the text its variables point into, and reads back the same', () => {
  const edited = `O1\r\n${PROGRAM}`;
  const x = variable('x', 2, 8, 10, '12');
  const model = { id: 'm', name: 'Bague', description: null, source: PROGRAM, variables: [], created_at: 't', updated_at: 't' };
  const saved = JSON.parse(JSON.stringify(familyFile(model, edited, [x], 'f', new Date(0))));
  assert.equal(saved.model.source, edited);
  assert.equal(saved.model.updated_at, '1970-01-01T00:00:00.000Z');
  assert.deepEqual(withDefaults(saved.model.source, saved.model.variables), [x]);
  assert.ok(sameText(edited.replace(/\r\n/g, '\n'), saved.model.source));

  const entry = { id: 'e', name: 'B', path: '/p', mode: 'flat', modelFilePath: '/p/A.MPF', modelSource: edited, variables: [x] };
  const [back] = parseFamilies(serializeFamilies([entry])).entries;
  assert.deepEqual(back.variables, [x]);
  assert.equal(back.modelSource, edited);
});

test('texts compare cut at any line ending', () => {
  const cases = [['a\r\nb', 'a\nb', true], ['a\rb', 'a\nb', true], ['a\nb', 'a\nc', false], ['a', 'a\n', false], ['a', null, false]];
  for (const [x, y, same] of cases) assert.equal(sameText(x, y), same, JSON.stringify([x, y]));
});

test('default values come from the text at the columns, lines cut at any ending', () => {
  const moved = withDefaults('N1\rN20 G1 X15 Z-30\r\nM30', [variable('x', 1, 8, 10, '12'), variable('gone', 9, 0, 2, 'Z')]);
  assert.deepEqual(moved.map((v) => v.default_value), ['15', 'Z']);
});

function bagues() {
  const file = (name, extra) => ({
    path: `/b/${name}`, relative_path: name, status: 'Compatible', values: {}, diff_count: 0, diff_lines: [], error: null, ...extra,
  });
  return {
    id: 'f', name: 'Bagues', path: '/b', mode: 'flat', modelFilePath: '/b/REF-A12.MPF', modelSource: PROGRAM,
    variables: [variable('var_L2', 1, 8, 10, '12'), variable('avance', 1, 17, 20, '0.2')],
    scanResult: {
      files: [
        file('REF-A18.MPF', { status: 'QuasiCompatible', values: { var_L2: '18' }, diff_count: 1, diff_lines: [2] }),
        file('REF-A15.MPF', { values: { var_L2: '15' } }),
        file('REF-A12.MPF'),
        file('ref-a12.mpf', { values: { var_L2: '12', avance: '0.2' } }),
        file('LISSE.MPF', { diff_lines: [1], diff_count: 1, status: 'QuasiCompatible' }),
        file('AUTRE.MPF', { status: 'Incompatible', diff_count: 4 }),
        file('CASSE.MPF', { error: 'Impossible de lire' }),
      ],
    },
  };
}

test('the table: model first, each part\'s values, a part lacking a variable flagged', () => {
  const entry = bagues();
  const parts = orderedParts(entry, new Intl.Collator('fr'));
  assert.deepEqual(parts.map((p) => p.relative_path),
    ['REF-A12.MPF', 'AUTRE.MPF', 'CASSE.MPF', 'LISSE.MPF', 'ref-a12.mpf', 'REF-A15.MPF', 'REF-A18.MPF']);
  const cells = parts.map((p) => entry.variables.map((v) => {
    const { kind, text } = partValue(entry, p, v);
    return `${kind}:${text}`;
  }));
  assert.deepEqual(cells, [
    ['model:12', 'model:0.2'], ['missing:', 'missing:'], ['missing:', 'missing:'], ['missing:', 'missing:'],
    ['same:12', 'same:0.2'], ['own:15', 'same:'], ['own:18', 'same:'],
  ]);
  const states = parts.map((p) => etatPiece(entry, p));
  assert.deepEqual(states.map((s) => [s.couleur, s.etat, s.raison]), [
    ['ref', 'modèle', 'programme de référence'],
    ['abs', 'programme différent', '4 lignes ne correspondent pas au modèle'],
    ['abs', 'illisible', 'Impossible de lire'],
    ['mod', '1 ligne hors variables', 'ligne 2 (N20)'],
    ['ok', 'identique au modèle', ''],
    ['ok', 'valeurs propres', 'var_L2'],
    ['mod', '1 ligne hors variables', 'ligne 3 (N30)'],
  ]);
  const many = { ...parts[6], diff_count: 4, diff_lines: [0, 1, 3, 4] };
  assert.equal(etatPiece(entry, many).raison, 'ligne 1 (N10), ligne 2 (N20), ligne 4…');
  assert.deepEqual(etatPiece({ ...entry, modelFilePath: null }, parts[5]), { couleur: 'ok', etat: '—', raison: 'choisissez le programme modèle' });
});

test('the family file name ends in .tnxfamily, and a file the dialog did not see is replaced only when agreed', async () => {
  const cases = [
    // [answer of the save dialog, file exists, answer to the question, path kept, question asked]
    ['/w/m.tnxfamily', true, false, '/w/m.tnxfamily', false],
    ['/w/m', false, false, '/w/m.tnxfamily', false],
    ['/w/m', true, false, null, true],
    ['/w/m', true, true, '/w/m.tnxfamily', true],
    [null, false, false, null, false],
  ];
  for (const [chosen, exists, agree, expected, asked] of cases) {
    shell.reset();
    shell.answerWith(async (name) => {
      if (name === 'dialog.save') return chosen;
      if (name === 'check_file') return { exists, modified: 0 };
      if (name === 'dialog.ask') return agree;
      return null;
    });
    assert.equal(await chooseFamilyPath('m'), expected, `${chosen} ${exists} ${agree}`);
    assert.equal(shell.calls.some((c) => c.name === 'dialog.ask'), asked);
  }
  assert.deepEqual(shell.calls[0].args[0].filters, [{ name: 'Tornivex Famille', extensions: ['tnxfamily'] }]);
});
