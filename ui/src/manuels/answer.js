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

// The text of a chat answer: its message's content without the model's
// "<think>…</think>" blocks, trimmed.
export function texteReponse(corps) {
  const content = corps?.message?.content;
  return (typeof content === 'string' ? content : '').replace(/<think>[\s\S]*?<\/think>/g, '').trim();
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

// A bracket group of citations such as [2] or [1, 3].
export const GROUPE_CITATIONS = /\[([\d,\s]*\d[\d,\s]*)\]/g;
const CODES = /(?<![A-Za-z0-9_$])(?:[GM]\d{1,4}(?:\.\d)?|CYCLE\d{2,4}|_?[A-Z][A-Z_]{2,}[0-9]*(?:\[[A-Z]+\])?=?|[A-Z]{2,}=)(?![a-z0-9])/g;
const MOTS_COURANTS = new Set(['NON', 'TROUVÉ', 'DANS', 'LES', 'MANUELS', 'SINUMERIK', 'SIEMENS', 'FANUC', 'ISO', 'CNC', 'PDF', 'ET', 'OU', 'NB']);

// The numbers of a citation group's inside.
export const nombresDuGroupe = (groupe) => groupe.match(/\d+/g).map(Number);

const echapper = (texte) => texte.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// Whether the cited text holds `code` as a word of its own, in any letter case;
// G1 is also found written G01 or G001.
function estSource(code, texteCite) {
  const base = code.split('[')[0];
  const entoure = (motif) => new RegExp(`(?<![A-Za-z0-9_])${motif}(?![A-Za-z0-9])`, 'i').test(texteCite);
  if (entoure(echapper(base))) return true;
  const gm = /^([GM])(\d+)$/.exec(base);
  return Boolean(gm) && entoure(`${gm[1]}0+${gm[2]}`);
}

// The analysis of an answer against the passages it was written from.
export function analyserReponse(reponse, passages) {
  const cites = new Set();
  for (const groupe of reponse.matchAll(GROUPE_CITATIONS)) for (const n of nombresDuGroupe(groupe[1])) cites.add(n);
  const citesValides = [...cites].filter((n) => n >= 1 && n <= passages.length).sort((a, b) => a - b);
  const nonTrouve = /NON TROUV[ÉE]/.test(reponse.toUpperCase());
  const texteCite = citesValides.map((n) => passages[n - 1].texte).join('\n');
  const codes = [];
  if (!nonTrouve) {
    for (const [trouve] of reponse.matchAll(CODES)) {
      const code = trouve.endsWith('=') ? trouve.slice(0, -1) : trouve;
      if (MOTS_COURANTS.has(code) || code.length > 16 || codes.includes(code)) continue;
      codes.push(code);
    }
  }
  return { citesValides, nonTrouve, nonSources: codes.filter((c) => !estSource(c, texteCite)) };
}
