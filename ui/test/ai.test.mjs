// The local-AI functions against a fake shell: the availability check, the
// prompts and bodies sent, and the answers checked before use.
import assert from 'node:assert/strict';
import { beforeEach, describe, mock, test } from 'node:test';
import { answerWith, calls, reset } from './support/fake-shell.mjs';
import { provide } from '../src/services.js';
import * as ai from '../src/ai/ai.js';

// The badges' 30 s afterglow runs on a mocked clock.
mock.timers.enable({ apis: ['setTimeout'] });

const logged = [];
provide({ log: (message, level) => { logged.push([message, level]); } });

// A server listing `names` whose generations answer `response` (a body object).
function server(names, generated = {}) {
  answerWith(async (name, args) => {
    assert.equal(name, 'ollama');
    if (args.chemin === '/api/tags') return { statut: 200, corps: JSON.stringify({ models: names.map((n) => ({ name: n })) }) };
    if (args.chemin === '/api/generate') return { statut: 200, corps: JSON.stringify(generated) };
    throw new Error(`unexpected ${args.chemin}`);
  });
}
const generations = () => calls.filter((c) => c.args?.chemin === '/api/generate');

beforeEach(() => {
  reset();
  logged.length = 0;
});

describe('availability check', () => {
  test('a server with models is available and logged with their names', async () => {
    server(['bge-m3:latest', 'qwen3.5:9b', 7]);
    assert.equal(await ai.checkOllamaAvailable(), true);
    assert.deepEqual(ai.getAvailableModels(), ['bge-m3:latest', 'qwen3.5:9b']);
    assert.deepEqual(calls[0].args, { chemin: '/api/tags', corps: null, delaiMs: 5000 });
    assert.deepEqual(logged, [['IA locale connectée — bge-m3:latest, qwen3.5:9b', 'success']]);
  });

  test('no model, an error status, a bad body or no server: not available', async () => {
    const cases = [
      [async () => ({ statut: 200, corps: '{"models":[]}' }), []],
      [async () => ({ statut: 200, corps: '{}' }), []],
      [async () => ({ statut: 500, corps: '' }), []],
      [async () => ({ statut: 200, corps: 'pas du JSON' }), [['IA locale non disponible — mode algorithmique', 'info']]],
      [async () => { throw 'Ollama injoignable : Connection refused'; }, [['IA locale non disponible — mode algorithmique', 'info']]],
    ];
    for (const [answer, log] of cases) {
      logged.length = 0;
      answerWith(answer);
      assert.equal(await ai.checkOllamaAvailable(), false);
      assert.equal(ai.isOllamaAvailable(), false);
      assert.deepEqual(logged, log);
    }
  });

  test('a failed check keeps the last list of names', async () => {
    server(['llama3']);
    await ai.checkOllamaAvailable();
    answerWith(async () => ({ statut: 503, corps: '' }));
    await ai.checkOllamaAvailable();
    assert.deepEqual(ai.getAvailableModels(), ['llama3']);
  });
});

test('code model: preferences by prefix, else the first name, else the default', () => {
  for (const [names, model] of [
    [['deepseek-coder:6.7b', 'llama3'], 'deepseek-coder:6.7b'],
    [['llama3', 'qwen2.5-coder:14b'], 'qwen2.5-coder:14b'],
    [['llama3'], 'llama3'],
    [[], 'qwen2.5-coder:7b'],
  ]) assert.equal(ai.chooseCodeModel(names), model);
});

test('a generation sends the code model, the prompt and the options in order', async () => {
  server(['llama3', 'qwen2.5-coder:7b'], { response: 'Diamètre_Ébauche!' });
  assert.equal(await ai.suggestVariableName('', '42.5', 'G1 X42.5', 4), 'diamtre_bauche');
  const [call] = generations();
  assert.equal(call.args.delaiMs, 15000);
  assert.equal(call.args.corps, JSON.stringify({
    model: 'qwen2.5-coder:7b', prompt: ai.variableNamePrompt('42.5', 'G1 X42.5'), stream: false,
    options: { temperature: 0.1, num_predict: 2048 },
  }));
  assert.match(call.args.corps, /^\{"model":"qwen2\.5-coder:7b","prompt":"Tu es un expert CNC\. Dans ce code G-code, la valeur \\"42\.5\\" sur la ligne \\"G1 X42\.5\\"/);
  assert.match(call.args.corps, /"stream":false,"options":\{"temperature":0\.1,"num_predict":2048\}\}$/);
});

describe('answers are checked before use', () => {
  test('variable names: cleaned, or the line fallback', async () => {
    for (const [response, name] of [['!!!', 'var_L5'], ['', 'var_L5'], [undefined, 'var_L5'], ['  avance_finition \n', 'avance_finition']]) {
      server(['llama3'], { response });
      assert.equal(await ai.suggestVariableName('', '1', 'F1', 4), name);
    }
    reset();
    server([]);
    assert.equal(await ai.suggestVariableName('', '1', 'F1', 0), 'var_L1');
    assert.equal(generations().length, 0);
  });

  test('detected variables: only valid names on existing lines with columns inside them', () => {
    const source = 'G0 X10\nG1 Z-5 F0.2\nM30';
    const answer = `Voici : [${[
      { name: 'avance', line: 2, col_start: 8, col_end: 11, value: '0.2' },
      { name: 'hors', line: 4 },
      { name: 'nan', line: 'deux' },
      { name: 'moitie', line: 1.5 },
      { name: '2x', line: 1 },
      { name: 'colonne', line: 1, col_start: 3, col_end: 40 },
      { name: 'zero', line: 0 },
      null,
    ].map((v) => JSON.stringify(v)).join(',')}] voilà.`;
    assert.deepEqual(ai.parseVariables(answer, source), [{ name: 'avance', line: 1, col_start: 8, col_end: 11, value: '0.2' }]);
    assert.deepEqual(ai.parseVariables('aucune variable', source), []);
  });

  test('detectVariables gives an empty list on any failure', async () => {
    for (const response of ['[{"name":', 'rien', undefined]) {
      server(['llama3'], { response });
      assert.deepEqual(await ai.detectVariables('G0 X1'), []);
    }
  });

  test('a fix: fences removed; a fence alone or an empty answer is no fix', () => {
    assert.equal(ai.cleanFix('```gcode\nG0 X1\nM30\n```'), 'G0 X1\nM30');
    assert.equal(ai.cleanFix('G0 X1'), 'G0 X1');
    for (const empty of ['', '```gcode\n```', '```\n\n```', '  \n ']) assert.equal(ai.cleanFix(empty), null);
  });

  test('suggestFix never answers an empty program', async () => {
    for (const [response, fix] of [['```\n```', null], [undefined, null], ['```gcode\nG0 X2\n```', 'G0 X2']]) {
      server(['llama3'], { response });
      assert.equal(await ai.suggestFix('G0 X1', 'G0 X3', [1]), fix);
    }
    assert.match(generations()[0].args.corps, /aux lignes 1\./);
  });

  test('a comparison of the wrong shape is no comparison', () => {
    const good = { compatible: true, similarity: 0.5, summary: 'proche', movedBlocks: [{ fromLine: 1, toLine: 3, content: 'G0' }],
      semanticMatches: [{ modelLine: 1, fileLine: 2, reason: 'ordre' }] };
    assert.deepEqual(ai.parseComparison(`Résultat : ${JSON.stringify(good)} fin`), good);
    assert.deepEqual(ai.parseComparison('{"compatible":false,"similarity":0,"summary":""}'),
      { compatible: false, similarity: 0, summary: '', movedBlocks: [], semanticMatches: [] });
    for (const bad of [
      { ...good, compatible: 'false' }, { ...good, similarity: 'NaN' }, { ...good, similarity: 1.5 },
      { ...good, summary: 3 }, { ...good, movedBlocks: [{ fromLine: 'a', toLine: 2, content: '' }] },
      { ...good, semanticMatches: {} },
    ]) assert.equal(ai.parseComparison(JSON.stringify(bad)), null);
    assert.equal(ai.parseComparison('pas de JSON'), null);
  });

  test('an explanation is a text or nothing; an error status gives nothing', async () => {
    server(['llama3'], {});
    assert.equal(await ai.explainCode('G96 S200'), '');
    server(['llama3'], { response: 'Vitesse de coupe constante.' });
    assert.equal(await ai.explainCode('G96 S200'), 'Vitesse de coupe constante.');
    assert.match(generations()[0].args.corps, /"prompt":"Tu es un expert CNC\. Explique ce bloc de code G-code en français, de manière concise \(1-2 phrases\) :\\n\\nG96 S200"/);
    answerWith(async (name, args) => (args.chemin === '/api/tags'
      ? { statut: 200, corps: '{"models":[{"name":"llama3"}]}' } : { statut: 500, corps: 'boom' }));
    assert.equal(await ai.explainCode('G0'), '');
    assert.equal(await ai.smartCompare('G0', 'G1'), null);
  });
});
