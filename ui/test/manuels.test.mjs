// The Manuals tab's reading of answers: citations, not-found answers and the
// codes an answer uses that its cited passages do not hold; the choice of
// models, the request body and the page texts.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  NON_TROUVE, analyserReponse, corpsChat, extraits, ligneMotsCles, modelesParmi, partiesEtat, textePage, texteReponse,
} from '../src/manuels/answer.js';

const passage = (texte, page = 1) => ({ manuel: 'Tour Fanuc.pdf', page, texte });
const huit = (premier) => [passage(premier), ...Array.from({ length: 7 }, (_, i) => passage(`Autre texte ${i}`, i + 2))];

test('codes of the answer that no cited passage holds are unsourced', () => {
  for (const [reponse, passages, citesValides, nonSources] of [
    ['Utiliser G96 avec LIMS=3000 [1]', huit('Limiter la vitesse : LIMS=3000'), [1], ['G96']],
    ['Écrire G1 X10 [1]', huit('Interpolation linéaire G01 X..'), [1], []],
    ['Écrire M3 [1]', huit('M003 rotation'), [1], []],
    ['Voir CYCLE95 et G71.1 [1, 2] puis [9]', [passage('cycle95 ici'), passage('G71.1 là')], [1, 2], []],
    ['G71 seul [2]', [passage('G71.1 seulement'), passage('rien')], [2], ['G71']],
    ['G96 [9]', huit('G96'), [], ['G96']],
    ['Le code _TRANS[X]= se règle ainsi [1]', [passage('_TRANS dans le repère')], [1], []],
    ['SIEMENS et FANUC en ISO CNC : TRÈSLONGIDENTIFIANTXYZ [1]', [passage('x')], [1], []],
    ['G96S200 [1]', [passage('G96 S200')], [1], []],
  ]) {
    const analyse = analyserReponse(reponse, passages);
    assert.deepEqual(analyse.citesValides, citesValides, reponse);
    assert.deepEqual(analyse.nonSources, nonSources, reponse);
    assert.equal(analyse.nonTrouve, false);
  }
});

test('a not-found answer: no codes, no valid citation', () => {
  for (const reponse of [NON_TROUVE, 'Hélas, non trouvé dans les extraits G96', 'NON TROUVE']) {
    const analyse = analyserReponse(reponse, huit('G96'));
    assert.equal(analyse.nonTrouve, true);
    assert.deepEqual(analyse.nonSources, []);
  }
});

test('models: preferred names, else a model that is not an embedding one', () => {
  for (const [noms, modeles] of [
    [['bge-m3:latest', 'qwen3.5:9b'], { vecteurs: 'bge-m3:latest', reponse: 'qwen3.5:9b' }],
    [['bge-m3'], { vecteurs: 'bge-m3', reponse: '' }],
    [['nomic-Embed-text', 'BGE-large', 'llama3'], { vecteurs: '', reponse: 'llama3' }],
    [['gemma4:12b', 'qwen3.5:35b-a3b', 'qwen3-embedding:4b', 'bge-m3'], { vecteurs: 'qwen3-embedding:4b', reponse: 'gemma4:12b' }],
    [[], { vecteurs: '', reponse: '' }],
  ]) assert.deepEqual(modelesParmi(noms), modeles);
});

test('the chat body: keys in order, a token limit only when given', () => {
  assert.equal(corpsChat('m', 'sys', 'q', 80),
    '{"model":"m","stream":false,"think":false,"options":{"temperature":0,"num_ctx":16384,"num_predict":80},'
    + '"messages":[{"role":"system","content":"sys"},{"role":"user","content":"q"}]}');
  assert.doesNotMatch(corpsChat('m', 's', 'q'), /num_predict/);
});

test('answers: think blocks removed, the key-word line cut', () => {
  assert.equal(texteReponse({ message: { content: '<think>\nhmm\n</think>\n G96 LIMS <think>x</think>' } }), 'G96 LIMS');
  assert.equal(texteReponse({}), '');
  assert.equal(texteReponse({ message: { content: 5 } }), '');
  assert.equal(ligneMotsCles(`${'a'.repeat(400)}\nsuite`), 'a'.repeat(300));
  assert.equal(ligneMotsCles('G96 LIMS\nphrase'), 'G96 LIMS');
});

test('extracts and page texts', () => {
  assert.equal(extraits([passage('a  \t b', 3), passage('c', 4)]), '[1] (Tour Fanuc.pdf, page 3)\na b\n\n[2] (Tour Fanuc.pdf, page 4)\nc');
  assert.equal(textePage([{ str: 'Broche', hasEOL: false }, { type: 'beginMarkedContent' }, { str: 'G96', hasEOL: true }, { str: 'fin', hasEOL: false }]),
    'Broche G96\nfin ');
});

test('status parts: manuals, passages of the indexed ones, manuals to prepare', () => {
  const m = (indexe, passages) => ({ nom: 'x.pdf', indexe, passages });
  assert.equal(partiesEtat([]), null);
  assert.deepEqual(partiesEtat([m(true, 120), m(false, 0), m(false, 0)]), { manuels: 3, passages: 120, reste: 2 });
  assert.deepEqual(partiesEtat([m(true, 45)]), { manuels: 1, passages: 45, reste: 0 });
});
