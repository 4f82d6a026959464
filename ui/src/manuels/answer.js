// What the Manuals tab asks the language model and how it reads the answer:
// the prompts, the request body, the choice of models, the page texts and the
// analysis of citations and codes. No DOM here.

export const NON_TROUVE = 'NON TROUVÉ DANS LES MANUELS';
export const MODELES_VECTEURS = ['qwen3-embedding:4b', 'bge-m3:latest', 'bge-m3'];
export const MODELES_REPONSE = ['qwen3.5:9b', 'gemma4:12b', 'qwen3.5:35b-a3b'];
export const NOMBRE_PASSAGES = 8;

export const PROMPT_MOTS_CLES = [
  'Un programmeur CNC pose une question de programmation (tournage).',
  'Écris UNE seule ligne de mots-clés pour chercher la réponse dans les manuels (français ET anglais) :',
  'les codes ou instructions probables (ex. G96, LIMS, CYCLE95, TRANS…) puis 3 à 6 mots techniques en français et en anglais.',
  "Pas de phrase, pas d'explication.",
].join('\n');

export function promptReponse(commande) {
  return [
    `Tu es l'assistant d'un programmeur-régleur CNC en tournage (commande : ${commande}).`,
    'Réponds UNIQUEMENT à partir des EXTRAITS DE MANUELS ci-dessous. N\'utilise pas tes connaissances générales.',
    'Règles :',
    '- Réponds en français, brièvement (5 lignes maximum), avec la syntaxe exacte du code à écrire.',
    "- Chaque affirmation doit finir par sa source au format [n° d'extrait], par exemple [2].",
    '- Quand un manuel propose un cycle récent et un ancien (ex. CYCLE952 et CYCLE95), cite d\'abord le récent.',
    '- N\'invente jamais un code absent des extraits.',
    `- Si les extraits ne contiennent pas la réponse, réponds exactement : ${NON_TROUVE}`,
    '- Ne recopie pas la question.',
  ].join('\n');
}

// The control named in the answer prompt for the editor's dialect.
export const nomCommande = (dialecte) => (dialecte === 'fanuc' ? 'Fanuc' : 'Siemens SINUMERIK 840D');

// Runs of two or more blanks or tabs made one blank.
export const resserrer = (texte) => texte.replace(/[ \t]{2,}/g, ' ');

// The extracts given to the model: "[n] (manual, page p)" then the text, one
// empty line between passages.
export function extraits(passages) {
  return passages.map((p, i) => `[${i + 1}] (${p.manuel}, page ${p.page})\n${resserrer(p.texte)}`).join('\n\n');
}

export function questionUtilisateur(question, passages) {
  return `EXTRAITS DE MANUELS :\n${extraits(passages)}\n\nQUESTION : ${question}`;
}

// The body of a chat request, keys in the server's documented order.
export function corpsChat(modele, systeme, utilisateur, limite) {
  const options = { temperature: 0, num_ctx: 16384 };
  if (limite !== undefined) options.num_predict = limite;
  return JSON.stringify({
    model: modele, stream: false, think: false, options,
    messages: [{ role: 'system', content: systeme }, { role: 'user', content: utilisateur }],
  });
}

// `texte` without the model's "<think>…</think>" blocks, in one pass: a
// block runs from an opening tag to the next closing one; an opening tag with
// no closing one after it ends the removal (no later one can close either).
function sansReflexion(texte) {
  let reste = '';
  let depuis = 0;
  for (;;) {
    const debut = texte.indexOf('<think>', depuis);
    if (debut < 0) break;
    const fin = texte.indexOf('</think>', debut + 7);
    if (fin < 0) break;
    reste += texte.slice(depuis, debut);
    depuis = fin + 8;
  }
  return reste + texte.slice(depuis);
}

// The text of a chat answer: its message's content without the model's
// think blocks, trimmed.
export function texteReponse(corps) {
  const content = corps?.message?.content;
  return sansReflexion(typeof content === 'string' ? content : '').trim();
}

// The key-word line: the answer's first line, at most 300 characters.
export const ligneMotsCles = (reponse) => reponse.split('\n')[0].slice(0, 300);

// The embedding and answer models among the server's names ("" for none).
export function modelesParmi(noms) {
  const vecteurs = MODELES_VECTEURS.find((m) => noms.includes(m)) ?? '';
  const reponse = MODELES_REPONSE.find((m) => noms.includes(m))
    ?? noms.find((n) => !/embed|bge/i.test(n)) ?? '';
  return { vecteurs, reponse };
}

// A page's text from pdf.js items: each item's text then a line feed when a
// line ends after it, else a blank. Items without text (marked content) are skipped.
export function textePage(items) {
  let texte = '';
  for (const item of items) {
    if (typeof item.str !== 'string') continue;
    texte += item.str + (item.hasEOL ? '\n' : ' ');
  }
  return texte;
}

// The status line's parts, or null when there is no manual.
export function partiesEtat(manuels) {
  if (manuels.length === 0) return null;
  const indexes = manuels.filter((m) => m.indexe);
  const passages = indexes.reduce((total, m) => total + m.passages, 0);
  const reste = manuels.length - indexes.length;
  return { manuels: manuels.length, passages, reste };
}

// A bracket around numbers, commas and blanks; with a number inside, it is a
// group of citations such as [2] or [1, 3]. Nothing in the bracket's run can
// start another one, so a bracket left open costs one pass over its run.
const CROCHETS = /\[([\d,\s]+)\]/g;
const CODES = /(?<![A-Za-z0-9_$])(?:[GM]\d{1,4}(?:\.\d)?|CYCLE\d{2,4}|_?[A-Z][A-Z_]{2,}[0-9]*(?:\[[A-Z]+\])?=?|[A-Z]{2,}=)(?![a-z0-9])/g;
const MOTS_COURANTS = new Set(['NON', 'TROUVÉ', 'DANS', 'LES', 'MANUELS', 'SINUMERIK', 'SIEMENS', 'FANUC', 'ISO', 'CNC', 'PDF', 'ET', 'OU', 'NB']);
const LONGUEUR_CODE_MAX = 16;

// The citation groups of `texte`: { index, longueur, nombres }.
export function* groupesCitations(texte) {
  for (const groupe of texte.matchAll(CROCHETS)) {
    const nombres = groupe[1].match(/\d+/g);
    if (nombres) yield { index: groupe.index, longueur: groupe[0].length, nombres: nombres.map(Number) };
  }
}

// The codes written in `texte`: { index, code } with the code without its "=".
function* codesEcrits(texte) {
  for (const trouve of texte.matchAll(CODES)) {
    yield { index: trouve.index, code: trouve[0].endsWith('=') ? trouve[0].slice(0, -1) : trouve[0] };
  }
}

const estAlnum = (c) => (c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122);
const estDeCode = (c) => estAlnum(c) || c === 95 || c === 46; // letters, digits, "_" and "."

// What a code may be found as in `texte`, in capitals: `mots`, every run of at
// most 16 letters, digits, "_" and "." that follows no letter, digit or "_"
// and is followed by no letter or digit; `zeros`, G and M numbers written
// with leading zeros (G01, M003) under each form with fewer of them (G1, M03, M3).
// Built in one pass, so checking a code costs the same whatever the text.
function formesSources(texte) {
  const mots = new Set();
  const zeros = new Set();
  for (let debut = 0; debut < texte.length; debut++) {
    const avant = debut > 0 ? texte.charCodeAt(debut - 1) : -1;
    if (avant === 95 || estAlnum(avant)) continue;
    for (let fin = debut; fin < texte.length && fin - debut < LONGUEUR_CODE_MAX; fin++) {
      if (!estDeCode(texte.charCodeAt(fin))) break;
      if (estAlnum(texte.charCodeAt(fin + 1))) continue;
      const mot = texte.slice(debut, fin + 1).toUpperCase();
      mots.add(mot);
      const gm = /^([GM])(0+)(\d+)$/.exec(mot);
      for (let z = 1; gm && z <= gm[2].length; z++) zeros.add(gm[1] + mot.slice(1 + z));
    }
  }
  return { mots, zeros };
}

// Whether the cited text holds `code` as a word of its own, in any letter case;
// G1 is also found written G01 or G001.
function estSource(code, formes) {
  const base = code.split('[')[0].toUpperCase();
  return formes.mots.has(base) || (/^[GM]\d+$/.test(base) && formes.zeros.has(base));
}

// The analysis of an answer against the passages it was written from, in
// time linear in the answer.
export function analyserReponse(reponse, passages) {
  const cites = new Set();
  for (const groupe of groupesCitations(reponse)) for (const n of groupe.nombres) cites.add(n);
  const citesValides = [...cites].filter((n) => n >= 1 && n <= passages.length).sort((a, b) => a - b);
  const nonTrouve = /NON TROUV[ÉE]/.test(reponse.toUpperCase());
  const codes = new Set();
  if (!nonTrouve) {
    for (const { code } of codesEcrits(reponse)) {
      if (!MOTS_COURANTS.has(code) && code.length <= LONGUEUR_CODE_MAX) codes.add(code);
    }
  }
  const formes = formesSources(citesValides.map((n) => passages[n - 1].texte).join('\n'));
  return { citesValides, nonTrouve, nonSources: [...codes].filter((c) => !estSource(c, formes)) };
}

// The answer cut into what the page shows: { texte }, { cite: n } for each
// number of a citation group, { nonSource: code } wherever an unsourced code
// is written, and { saut: true } for a line feed.
export function morceauxReponse(reponse, nonSources) {
  const aMarquer = new Set(nonSources);
  const morceaux = [];
  const ecrire = (texte) => texte.split('\n').forEach((ligne, i) => {
    if (i > 0) morceaux.push({ saut: true });
    let depuis = 0;
    if (aMarquer.size > 0) {
      for (const { index, code } of codesEcrits(ligne)) {
        if (!aMarquer.has(code)) continue;
        if (index > depuis) morceaux.push({ texte: ligne.slice(depuis, index) });
        morceaux.push({ nonSource: code });
        depuis = index + code.length;
      }
    }
    if (depuis < ligne.length) morceaux.push({ texte: ligne.slice(depuis) });
  });
  let depuis = 0;
  for (const groupe of groupesCitations(reponse)) {
    ecrire(reponse.slice(depuis, groupe.index));
    for (const n of groupe.nombres) morceaux.push({ cite: n });
    depuis = groupe.index + groupe.longueur;
  }
  ecrire(reponse.slice(depuis));
  return morceaux;
}

// The most characters of an answer laid out as one block: a longer answer is
// shown in blocks the page lays out only once they come into view.
export const BLOC_MAX = 2000;

const longueurMorceau = (morceau) => (morceau.saut ? 1
  : (morceau.texte ?? morceau.nonSource ?? `[${morceau.cite}]`).length);
const estDebutPaire = (c) => c >= 0xd800 && c <= 0xdbff;

// The pieces of an answer (morceauxReponse) in blocks of at most `max`
// characters; an answer no longer than that is one block. A line feed ends a
// block at least half full (the block's end breaks the line); a text that
// runs over a block is cut after its last blank that fits, else where the
// block is full (never inside a character). Citations and codes are never cut.
export function blocsReponse(morceaux, max = BLOC_MAX) {
  if (morceaux.reduce((total, morceau) => total + longueurMorceau(morceau), 0) <= max) return [morceaux];
  const blocs = [[]];
  let taille = 0;
  const ouvrir = () => {
    blocs.push([]);
    taille = 0;
  };
  const poser = (morceau, longueur) => {
    blocs.at(-1).push(morceau);
    taille += longueur;
  };
  for (const morceau of morceaux) {
    if (morceau.saut && taille >= max / 2) {
      ouvrir();
    } else if (morceau.texte === undefined) {
      const longueur = longueurMorceau(morceau);
      if (taille + longueur > max) ouvrir();
      poser(morceau, longueur);
    } else {
      let texte = morceau.texte;
      while (taille + texte.length > max) {
        const place = max - taille;
        const blanc = place > 0 ? texte.lastIndexOf(' ', place - 1) : -1;
        let coupe = blanc > 0 ? blanc + 1 : place;
        if (coupe > 0 && estDebutPaire(texte.charCodeAt(coupe - 1))) coupe -= 1;
        if (coupe > 0) poser({ texte: texte.slice(0, coupe) }, coupe);
        texte = texte.slice(coupe);
        ouvrir();
      }
      if (texte) poser({ texte }, texte.length);
    }
  }
  return blocs;
}
