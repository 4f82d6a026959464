// The Manuals tab's reading of answers: citations, not-found answers and the
// codes an answer uses that its cited passages do not hold; the choice of
// models, the request body and the page texts.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  BLOC_MAX, NON_TROUVE, analyserReponse, blocsReponse, corpsChat, extraits, ligneMotsCles, modelesParmi, morceauxReponse, partiesEtat, textePage,
  texteReponse,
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

// The analysis as first written with regular expressions, which ran in time
// quadratic in an answer with an open bracket: the reference for the cases below.
function analyseDeReference(reponse, passages) {
  const groupes = /\[([\d,\s]*\d[\d,\s]*)\]/g;
  const codesMotif = /(?<![A-Za-z0-9_$])(?:[GM]\d{1,4}(?:\.\d)?|CYCLE\d{2,4}|_?[A-Z][A-Z_]{2,}[0-9]*(?:\[[A-Z]+\])?=?|[A-Z]{2,}=)(?![a-z0-9])/g;
  const courants = new Set(['NON', 'TROUVÉ', 'DANS', 'LES', 'MANUELS', 'SINUMERIK', 'SIEMENS', 'FANUC', 'ISO', 'CNC', 'PDF', 'ET', 'OU', 'NB']);
  const echapper = (texte) => texte.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const cites = new Set();
  for (const g of reponse.matchAll(groupes)) for (const n of g[1].match(/\d+/g).map(Number)) cites.add(n);
  const citesValides = [...cites].filter((n) => n >= 1 && n <= passages.length).sort((a, b) => a - b);
  const nonTrouve = /NON TROUV[ÉE]/.test(reponse.toUpperCase());
  const texteCite = citesValides.map((n) => passages[n - 1].texte).join('\n');
  const entoure = (motif) => new RegExp(`(?<![A-Za-z0-9_])${motif}(?![A-Za-z0-9])`, 'i').test(texteCite);
  const estSource = (code) => {
    const base = code.split('[')[0];
    const gm = /^([GM])(\d+)$/.exec(base);
    return entoure(echapper(base)) || (Boolean(gm) && entoure(`${gm[1]}0+${gm[2]}`));
  };
  const codes = [];
  if (!nonTrouve) {
    for (const [trouve] of reponse.matchAll(codesMotif)) {
      const code = trouve.endsWith('=') ? trouve.slice(0, -1) : trouve;
      if (!courants.has(code) && code.length <= 16 && !codes.includes(code)) codes.push(code);
    }
  }
  return { citesValides, nonTrouve, nonSources: codes.filter((c) => !estSource(c)) };
}

test('the analysis finds what the regular expressions found, in one pass', () => {
  const cites = [
    'G01 X.G96 g71.1 _TRANS_X LIMS=3000 M003 G0010 CYCLE95_ALT m30 g0 G00 r_abc.def 1G97 G98a G99_ AB.CD',
    'Rien de codé ici, G2x et M4 dans un mot: xM5, _G6, G7.',
  ];
  const reponses = [
    'G1 G01 G001 G10 G010 G0 G00 M3 M03 M30 G71 G71.1 G96 G97 G98 G99 [1]',
    'TRANS _TRANS LIMS CYCLE95 ABC= AB= R_ABC DEF M5 G6 G7 M4 G2 [2] [1, 2]',
    'X.G96 et G96S200 avec _TRANS[X]= puis CYCLE952 [1,2] [ 2 ] [] [,] [9]',
    'NON TROUVÉ G96 [1]',
  ];
  for (const reponse of reponses) {
    for (const passages of [[passage(cites[0]), passage(cites[1])], [passage(cites[1])], []]) {
      assert.deepEqual(analyserReponse(reponse, passages), analyseDeReference(reponse, passages), reponse);
    }
  }
  // An open bracket before a hundred thousand numbers, many codes: read at once.
  const ouvert = `G96 [1${', 1'.repeat(100000)} et ${Array.from({ length: 3000 }, (_, i) => `G${i}`).join(' ')} [1]`;
  assert.deepEqual(analyserReponse(ouvert, [passage('G5 G0012')]).nonSources.length, 2998);
});

test('the answer in pieces: citations, unsourced codes where written, line feeds', () => {
  assert.deepEqual(morceauxReponse('G96 puis LIMS=3000 [2, 3]\nG96S200 [x] [4', ['G96']), [
    { nonSource: 'G96' }, { texte: ' puis LIMS=3000 ' }, { cite: 2 }, { cite: 3 }, { saut: true },
    { nonSource: 'G96' }, { texte: 'S200 [x] [4' },
  ]);
  assert.deepEqual(morceauxReponse('XG96 et _TRANS= [1]', ['G96', '_TRANS']), [
    { texte: 'XG96 et ' }, { nonSource: '_TRANS' }, { texte: '= ' }, { cite: 1 },
  ]);
  const ouvert = `[1${', 1'.repeat(100000)}`;
  assert.deepEqual(morceauxReponse(ouvert, []), [{ texte: ouvert }]);
});

test('a long answer in blocks: a line feed ends a half-full block, a text is cut after a blank, nothing else is cut', () => {
  const t = (texte) => ({ texte });
  const saut = { saut: true };
  for (const [morceaux, blocs] of [
    [[t('abc'), saut, t('de'), { cite: 1 }], [[t('abc'), saut, t('de'), { cite: 1 }]]],
    [[t('aaaa bbbb cccc dd')], [[t('aaaa bbbb ')], [t('cccc dd')]]],
    [[t('x'.repeat(25))], [[t('x'.repeat(10))], [t('x'.repeat(10))], [t('xxxxx')]]],
    [[t('abcdef'), saut, t('gh'), saut, t('ij klmno')], [[t('abcdef')], [t('gh'), saut, t('ij ')], [t('klmno')]]],
    [[t('abcdefgh'), { cite: 12 }, { nonSource: 'G96' }, t('z')], [[t('abcdefgh')], [{ cite: 12 }, { nonSource: 'G96' }, t('z')]]],
    [[t('aaaaaaaaa😀bb')], [[t('aaaaaaaaa')], [t('😀bb')]]],
  ]) assert.deepEqual(blocsReponse(morceaux, 10), blocs);

  // Long answers: blocks of at most BLOC_MAX characters; lines of a few words are never cut, the line feed ending a block is left out.
  const texteDe = (morceaux) => morceaux.map((m) => (m.saut ? '\n' : m.texte ?? m.nonSource)).join('');
  for (const [reponse, entreBlocs] of [
    ['<think>'.repeat(20000), ''],
    [`Utiliser G96 [${Array.from({ length: 20000 }, (_, i) => i + 1).join(', ')}`, ''],
    [`${'Ligne G96 de réponse\n'.repeat(5000)}fin`, '\n'],
  ]) {
    const blocs = blocsReponse(morceauxReponse(reponse, ['G96']));
    assert.ok(blocs.length > 1 && blocs.every((bloc) => texteDe(bloc).length <= BLOC_MAX));
    assert.equal(blocs.map(texteDe).join(entreBlocs), reponse);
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
  const contenu = (content) => texteReponse({ message: { content } });
  for (const [content, attendu] of [
    ['<think>\nhmm\n</think>\n G96 LIMS <think>x</think>', 'G96 LIMS'],
    ['a<think>b<think>c</think>d</think>e', 'ad</think>e'],
    ['a<think>b</think>c<think>non fermé', 'ac<think>non fermé'],
    ['</think>a<think></think>b', '</think>ab'],
    ['<think>'.repeat(60000), '<think>'.repeat(60000)],
    [`${'<think>'.repeat(60000)}</think>G96`, 'G96'],
  ]) assert.equal(contenu(content), attendu, content.slice(0, 40));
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
