// Local AI in the real window: the server check at start and the two badges,
// and the assisted functions answering through a fake language-model server
// on the program of the editor, with their answers checked before use.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { makeSandbox, startApp } from './harness.mjs';
import { startFakeOllama } from './fake-ollama.mjs';

const PROGRAM = 'G0 X70 Z5\nG1 X42.5 F0.2\nM30';

const badges = (app) => app.script(`return ['ai-badge', 'ai-badge-family'].map((id) => {
  const b = document.getElementById(id);
  return [b.className, b.querySelector('.ai-badge-label').textContent, b.title];
})`);
const logMessages = (app) => app.script('return [...document.querySelectorAll("#activity-log-editor .log-message")].map((e) => e.textContent)');

// Calls the assisted function `name` of the page with `args`; answers its result.
function callAi(app, name, ...args) {
  return app.driver.executeAsyncScript(`
    const [name, args, done] = arguments;
    window.__TORNIVEX_TEST_AI__[name](...args).then((r) => done(JSON.stringify(r)), (e) => done('rejected: ' + e));`, name, args)
    .then((text) => (text.startsWith('rejected') ? text : JSON.parse(text)));
}

// The text of the editor's program.
const editorText = (app) => app.script('return window.__TORNIVEX_TEST_EDITOR__.appState.editorView.state.doc.toString()');

describe('local AI with a server holding models', () => {
  let sandbox;
  let app;
  let server;
  before(async () => {
    server = await startFakeOllama({ models: ['bge-m3:latest', 'qwen3.5:9b'] });
    sandbox = makeSandbox();
    app = await startApp(sandbox, { env: { TORNIVEX_OLLAMA_ADDR: server.address } });
    await app.waitFor(() => app.script('return document.getElementById("ai-badge").classList.contains("ai-ready")'), 'the ready badge', 5000);
    await app.driver.executeAsyncScript('window.__TORNIVEX_TEST_EDITOR__.openTab(arguments[0]).then(() => arguments[1]())', PROGRAM);
  });
  after(async () => {
    await app?.quit();
    sandbox?.remove();
    await server?.close();
  });

  test('start: both badges ready with the model names; the title and the log say so', async () => {
    const tip = 'Ollama connecté — bge-m3:latest, qwen3.5:9b';
    assert.deepEqual(await badges(app), [['ai-badge ai-ready', 'IA locale', tip], ['ai-badge ai-ready', 'IA locale', tip]]);
    assert.ok(await app.script('return document.title.endsWith(" 🧠") && !document.title.endsWith(" 🧠 🧠")'));
    assert.ok((await logMessages(app)).includes('IA locale connectée — bge-m3:latest, qwen3.5:9b'));
  });

  test('a variable name from the program: the generation body and the cleaned name', async () => {
    server.generate = () => ({ response: 'Diamètre_Ébauche!' });
    const line = (await editorText(app)).split('\n')[1];
    assert.equal(await callAi(app, 'suggestVariableName', await editorText(app), '42.5', line, 1), 'diamtre_bauche');
    const raw = server.requests.filter((r) => r.path === '/api/generate').at(-1).body;
    assert.match(raw, /^\{"model":"bge-m3:latest","prompt":"Tu es un expert CNC\. Dans ce code G-code, la valeur \\"42\.5\\" sur la ligne \\"G1 X42\.5 F0\.2\\" est marquée comme variable\.\\n\\nPropose UN nom/);
    assert.match(raw, /"stream":false,"options":\{"temperature":0\.1,"num_predict":2048\}\}$/);
    assert.deepEqual((await badges(app)).map(([className]) => className), ['ai-badge ai-afterglow', 'ai-badge ai-afterglow']);
  });

  test('an explanation, a fix and a comparison; empty or malformed answers give nothing and leave the program', async () => {
    server.generate = () => ({ response: 'Avance linéaire vers X42.5.' });
    assert.equal(await callAi(app, 'explainCode', 'G1 X42.5 F0.2'), 'Avance linéaire vers X42.5.');
    server.generate = () => ({});
    assert.equal(await callAi(app, 'explainCode', 'G1 X42.5 F0.2'), '');

    const source = await editorText(app);
    server.generate = () => ({ response: '```gcode\n```' });
    assert.equal(await callAi(app, 'suggestFix', source, source.replace('42.5', '40'), [2]), null);
    server.generate = () => ({ response: '```gcode\nG0 X70 Z5\nG1 X40 F0.2\nM30\n```' });
    assert.equal(await callAi(app, 'suggestFix', source, source, [2]), 'G0 X70 Z5\nG1 X40 F0.2\nM30');
    assert.equal(await editorText(app), PROGRAM);

    server.generate = () => ({ response: 'Voici : {"compatible":"false","similarity":"NaN","summary":"x"}' });
    assert.equal(await callAi(app, 'smartCompare', source, source), null);
    server.generate = () => ({ response: '{"compatible":true,"similarity":1,"summary":"identiques","movedBlocks":[],"semanticMatches":[]}' });
    assert.deepEqual(await callAi(app, 'smartCompare', source, source),
      { compatible: true, similarity: 1, summary: 'identiques', movedBlocks: [], semanticMatches: [] });

    server.generate = () => ({ response: 'Variables : [{"name":"diametre","line":2,"col_start":4,"col_end":8,"value":"42.5"},{"name":"hors","line":9}]' });
    assert.deepEqual(await callAi(app, 'detectVariables', source),
      [{ name: 'diametre', line: 1, col_start: 4, col_end: 8, value: '42.5' }]);
  });
});

describe('local AI without models or without a server', () => {
  let sandbox;
  let app;
  let server;
  before(async () => {
    server = await startFakeOllama({ models: [] });
    sandbox = makeSandbox();
    app = await startApp(sandbox, { env: { TORNIVEX_OLLAMA_ADDR: server.address } });
  });
  after(async () => {
    await app?.quit();
    sandbox?.remove();
    await server?.close();
  });

  test('a server without models: algorithmic mode, nothing logged, nothing generated', async () => {
    await app.waitFor(() => app.script('return document.getElementById("ai-badge").classList.contains("ai-offline")'), 'the offline badge', 5000);
    const tip = 'Ollama non détecté — mode algorithmique';
    assert.deepEqual(await badges(app), [['ai-badge ai-offline', 'Mode algo', tip], ['ai-badge ai-offline', 'Mode algo', tip]]);
    assert.ok(!(await logMessages(app)).some((m) => m.startsWith('IA locale')));
    assert.equal(await callAi(app, 'suggestVariableName', 'G1 X1', '1', 'G1 X1', 4), 'var_L5');
    assert.equal(await callAi(app, 'suggestFix', 'G1 X1', 'G1 X2', [1]), null);
    assert.equal(await callAi(app, 'explainCode', 'G1 X1'), '');
    assert.equal(server.requests.filter((r) => r.path === '/api/generate').length, 0);
  });
});
