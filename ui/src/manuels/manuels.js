// The Manuals tab: the manuals of the Manuels folder and their state, their
// preparation (page texts read with pdf.js, indexed by the core), questions
// answered from the best passages, and the page viewer. Loaded the first time
// the tab is shown. Names, passages, answers and error texts are file text:
// inserted as text and never translated.
import { h, fileText, replaceChildren } from '../dom.js';
import { errorMessage, tr } from '../i18n.js';
import { callService, hasService } from '../services.js';
import { openUrl } from '../shell.js';
import { manuelsChercher, manuelsEtat, manuelsIndexer, ouvrirDossier } from '../commands.js';
import { currentDialect } from '../editor/dialect.js';
import { afterPaint } from '../pace.js';
import {
  NON_TROUVE, NOMBRE_PASSAGES, PROMPT_MOTS_CLES, analyserReponse, blocsReponse, corpsChat, ligneMotsCles,
  modelesParmi, morceauxReponse, nomCommande, partiesEtat, promptReponse, questionUtilisateur, resserrer,
  textePage, texteReponse,
} from './answer.js';
import { chargerPdf, dessinerPage, documentVu, lireTextes } from './pdf.js';

const LIEN_SIEMENS = (titre) => `https://support.industry.siemens.com/cs/search?search=${encodeURIComponent(titre)}&type=Manual`;

// Links to the official manuals, in the order they are offered.
export const LIENS_OFFICIELS = [
  'SINUMERIK 840D sl — Fundamentals, Programming Manual (EN, 03/2013)',
  'SINUMERIK 840D sl — Job planning, Programming Manual (EN, 03/2013)',
  'SINUMERIK ONE — NC programming, Programming Manual (EN, 07/2022)',
  'SINUMERIK ONE — Turning, Operating Manual (EN, 07/2025)',
  'SINUMERIK ONE — Measuring cycles, Programming Manual (EN, 07/2025)',
  'SINUMERIK ONE — Technologies, Function Manual (FR, 07/2023)',
].map((titre) => ({ titre, url: LIEN_SIEMENS(titre) }));

const CHAT_DELAI_MS = 600000;
const EXTRAIT_MAX = 420;

let etatManuels = null;
let resultats = [];
// What the tab is busy with (a preparation or a question waiting on the
// server), told to a user who asks for more meanwhile; null when free.
let occupe = null;

const byId = (id) => document.getElementById(id);
const texteErreur = (error) => String(error?.message ?? error);
const aide = (...contenu) => h('p', { class: 'pc-aide' }, ...contenu);
// A text holding file-derived values (names, error texts), already translated as a whole.
const aideFichier = (texte) => fileText('p', { class: 'pc-aide' }, texte);

function journal(message, niveau) {
  if (hasService('log')) Promise.resolve(callService('log', message, niveau)).catch((e) => console.error(e));
}

// Draws the tab from the core's state of the manuals.
export async function afficherPanneau() {
  const contenu = byId('manuels-content');
  if (!contenu) return;
  let etat;
  try {
    etat = await manuelsEtat();
  } catch (error) {
    replaceChildren(contenu, aideFichier(texteErreur(error)));
    return;
  }
  etatManuels = etat;
  const parties = partiesEtat(etat.manuels);
  const ligneEtat = parties
    ? [tr`${parties.manuels} manuel(s)`, tr`${parties.passages} passages`,
      parties.reste > 0 ? tr`${parties.reste} à préparer` : tr('prêts')].join(' · ')
    : tr('Aucun manuel. Déposez vos manuels PDF dans le dossier Manuels.');
  const aPreparer = etat.manuels.some((m) => !m.indexe);
  const question = h('textarea', {
    id: 'man-question', rows: 2, spellcheck: 'false',
    placeholder: tr('Votre question, ex. : comment limiter la vitesse de broche en G96 ?'),
    onkeydown: (event) => {
      if (event.key !== 'Enter' || event.shiftKey) return;
      event.preventDefault();
      demanderAuxManuels();
    },
  });
  replaceChildren(contenu,
    h('div', { class: 'man-etat' }, ligneEtat),
    h('ul', { class: 'man-liste' }, etat.manuels.map((m) => h('li', {},
      m.indexe ? '✓' : '○', ' ', fileText('span', { class: 'man-nom' }, m.nom),
      m.indexe && !m.vecteurs ? [' ', h('span', { class: 'man-mots' }, tr('(recherche par mots)'))] : null))),
    h('div', { class: 'man-actions' },
      h('button', { type: 'button', id: 'man-ouvrir', class: 'family-toolbar-btn', onclick: ouvrirLeDossier }, tr('Ouvrir le dossier Manuels')),
      h('button', { type: 'button', id: 'man-liens', class: 'family-toolbar-btn', onclick: basculerLiens }, tr('Où trouver les manuels ?')),
      aPreparer ? h('button', { type: 'button', id: 'man-preparer', class: 'family-toolbar-btn', onclick: preparerManuels },
        tr('Préparer les manuels')) : null),
    h('p', { id: 'man-progression', class: 'pc-aide', 'data-i18n-non': true }),
    h('div', { id: 'man-liens-liste', hidden: true }),
    question,
    h('button', { type: 'button', id: 'man-demander', class: 'family-toolbar-btn', disabled: !etat.manuels.some((m) => m.indexe),
      onclick: demanderAuxManuels }, tr('Demander aux manuels')),
    h('div', { id: 'man-reponse' }));
  // pdf.js is ready before a preparation or a page view needs it.
  chargerPdf().catch((error) => console.error('pdf.js:', error));
}

function ouvrirLeDossier() {
  ouvrirDossier(etatManuels.dossier).catch((error) => journal(texteErreur(error), 'error'));
}

function basculerLiens() {
  const liste = byId('man-liens-liste');
  if (!liste) return;
  liste.hidden = !liste.hidden;
  replaceChildren(liste,
    aide(tr('Liens officiels Siemens (gratuits). Téléchargez dans votre navigateur, puis déposez le PDF dans le dossier Manuels. Fanuc ne publie pas ses manuels : utilisez celui fourni avec votre machine.')),
    h('ul', { class: 'man-liens' }, LIENS_OFFICIELS.map(({ titre, url }) => h('li', {}, h('a', {
      href: url,
      // The page never navigates away: the system's browser opens the link.
      onclick: (event) => {
        event.preventDefault();
        openUrl(url).catch((error) => journal(texteErreur(error), 'error'));
      },
    }, tr(titre))))));
}

// The embedding and answer models of the server, "" for none.
async function choisirModeles() {
  if (!hasService('checkOllamaAvailable') || !(await callService('checkOllamaAvailable'))) return { vecteurs: '', reponse: '' };
  return modelesParmi(callService('getAvailableModels'));
}

// Whether the tab is busy; if so, the user is told with what.
function dejaOccupe() {
  if (!occupe) return false;
  if (hasService('showToast')) callService('showToast', occupe, 'warning');
  return true;
}

function progression(texte) {
  const ligne = byId('man-progression');
  if (ligne) ligne.textContent = texte;
}

// Prepares the manuals not indexed yet, one after the other. A manual that
// cannot be read, holds no text or cannot be indexed is named and skipped;
// the others are still prepared.
export async function preparerManuels() {
  if (!etatManuels || dejaOccupe()) return;
  occupe = tr('Les manuels sont en cours de préparation : patientez.');
  const echecs = [];
  try {
    const { vecteurs } = await choisirModeles();
    const manuels = etatManuels.manuels.filter((m) => !m.indexe);
    for (const [i, manuel] of manuels.entries()) {
      const rang = [i + 1, manuels.length, manuel.nom];
      try {
        const pages = await lireTextes(manuel.chemin, textePage, (n, total) => {
          if (n % 20 === 0) progression(tr`${rang[0]}/${rang[1]} · ${rang[2]} : lecture page ${n}/${total}`);
        });
        progression(vecteurs
          ? tr`${rang[0]}/${rang[1]} · ${rang[2]} : calcul des vecteurs (une minute ou deux)…`
          : tr`${rang[0]}/${rang[1]} · ${rang[2]} : index par mots…`);
        const nombre = await manuelsIndexer(manuel.chemin, pages, vecteurs);
        journal(vecteurs
          ? `Manuel préparé : ${manuel.nom} (${nombre} passages, ${vecteurs})`
          : `Manuel préparé : ${manuel.nom} (${nombre} passages, sans IA)`, 'success');
      } catch (error) {
        const texte = texteErreur(error);
        echecs.push(tr`${manuel.nom} non préparé : ${errorMessage(error)}`);
        journal(`Manuels : ${manuel.nom} non préparé (${texte})`, 'error');
      }
    }
    await afficherPanneau();
    if (echecs.length) progression(echecs.join('\n'));
  } finally {
    occupe = null;
  }
}

// Asks the model `modele`; resolves to its answer's text.
async function interrogerModele(modele, systeme, utilisateur, limite) {
  const answer = await callService('appelOllama', '/api/chat', corpsChat(modele, systeme, utilisateur, limite), CHAT_DELAI_MS);
  if (!answer.ok) throw new Error(`Ollama : statut ${answer.status}`);
  return texteReponse(answer.json());
}

// Answers the question of the question box from the manuals.
export async function demanderAuxManuels() {
  const question = byId('man-question')?.value.trim() ?? '';
  const zone = byId('man-reponse');
  if (!question || !zone || dejaOccupe()) return;
  occupe = tr('Une question attend déjà sa réponse : patientez avant d\'en poser une autre.');
  replaceChildren(zone, aide(tr('Recherche dans les manuels…')));
  try {
    const { reponse: modele } = await choisirModeles();
    const extension = modele ? ligneMotsCles(await interrogerModele(modele, PROMPT_MOTS_CLES, question, 80)) : '';
    resultats = await manuelsChercher(question, extension, NOMBRE_PASSAGES);
    if (resultats.length === 0) {
      replaceChildren(zone, aide(tr('Aucun passage trouvé.')));
      return;
    }
    if (!modele) {
      rendreReponse(zone, null, null);
      return;
    }
    replaceChildren(zone, aide(tr("Lecture des passages par l'IA locale…")));
    const reponse = await interrogerModele(modele, promptReponse(nomCommande(currentDialect())),
      questionUtilisateur(question, resultats));
    const analyse = analyserReponse(reponse, resultats);
    // Reading a long answer and drawing it take a frame each.
    await afterPaint();
    rendreReponse(zone, reponse, analyse);
    journal(`Manuels : « ${question.slice(0, 60)} »`, 'info');
  } catch (error) {
    replaceChildren(zone, aideFichier(tr`Recherche impossible : ${errorMessage(error)}`));
  } finally {
    occupe = null;
  }
}

// The nodes of an answer's pieces: citation groups become links, unsourced
// codes are marked wherever they are written, line feeds become line breaks.
// A long answer is shown in blocks, each laid out only once it comes into
// view, so that its length never holds a frame back.
function noeudsReponse(morceaux) {
  const noeuds = (bloc) => bloc.map((morceau) => {
    if (morceau.saut) return h('br');
    if (morceau.nonSource) {
      return h('mark', { class: 'man-non-source', title: tr("Ce code n'apparaît dans aucun passage cité : à vérifier") }, morceau.nonSource);
    }
    if (morceau.cite === undefined) return morceau.texte;
    const n = morceau.cite;
    return h('a', { href: '#', class: 'man-cite', dataset: { n: String(n) }, onclick: (event) => {
      event.preventDefault();
      byId(`man-src-${n}`)?.scrollIntoView({ behavior: 'smooth', block: 'nearest' });
    } }, `[${n}]`);
  });
  const blocs = blocsReponse(morceaux);
  return blocs.length === 1 ? noeuds(blocs[0]) : blocs.map((bloc) => h('div', { class: 'man-rep-bloc' }, noeuds(bloc)));
}

// Shows the answer (or none) with its analysis (or none), then the passages.
function rendreReponse(zone, reponse, analyse) {
  const blocs = [h('div', { class: 'man-bandeau' },
    '⚠ ', tr('Aide à la recherche : vérifiez toujours dans le manuel avant d\'usiner (avances, décalages, broche, cycles).'))];
  if (reponse === null) {
    blocs.push(aide(tr('IA locale absente : voici les passages les plus proches de votre question.')));
  } else if (analyse.nonTrouve) {
    blocs.push(reponse.trim() === NON_TROUVE
      ? h('div', { class: 'man-rep' }, tr('Non trouvé dans les manuels.'))
      : fileText('div', { class: 'man-rep' }, noeudsReponse([{ texte: reponse }])));
  } else {
    blocs.push(fileText('div', { class: 'man-rep' }, noeudsReponse(morceauxReponse(reponse, analyse.nonSources))));
    if (analyse.nonSources.length) {
      blocs.push(h('div', { class: 'man-alerte', 'data-i18n-non': true },
        '⚠ ', tr`Non sourcé : ${analyse.nonSources.join(', ')} — absent des passages cités, ne pas utiliser sans vérifier.`));
    }
  }
  blocs.push(h('div', { class: 'man-sources' }, resultats.map((passage, i) => {
    const n = i + 1;
    const pale = analyse !== null && !analyse.citesValides.includes(n);
    const texte = resserrer(passage.texte);
    return h('div', { id: `man-src-${n}`, class: ['man-source', pale && 'man-source-pale'] },
      h('div', { class: 'man-source-tete', 'data-i18n-non': true },
        h('b', {}, `[${n}]`), ' ', passage.manuel, ' — ', tr`page ${passage.page}`, ' ',
        h('button', { type: 'button', class: 'family-toolbar-btn', onclick: () => afficherPage(passage) }, tr('Voir la page'))),
      fileText('div', { class: 'man-extrait' }, texte.length > EXTRAIT_MAX ? `${texte.slice(0, EXTRAIT_MAX)}…` : texte));
  })));
  replaceChildren(zone, ...blocs);
}

// Shows the page of `passage` in an overlay over the window.
export async function afficherPage(passage) {
  const manuel = etatManuels?.manuels.find((m) => m.nom === passage.manuel);
  if (!manuel) return;
  const canvas = h('canvas');
  const corps = h('div', { class: 'man-page-corps' }, canvas);
  const boite = h('div', { class: 'man-page' },
    h('div', { class: 'man-page-tete', 'data-i18n-non': true }, manuel.nom, ' — ', tr`page ${passage.page}`,
      h('button', { type: 'button', class: 'panel-close', title: tr('Fermer (Echap)'), onclick: () => fermerVue() }, '×')),
    corps);
  const fond = h('div', { class: 'man-page-fond', onclick: (event) => { if (event.target === fond) fermerVue(); } }, boite);
  const touche = (event) => {
    if (event.key !== 'Escape') return;
    event.stopPropagation();
    fermerVue();
  };
  function fermerVue() {
    fond.remove();
    document.removeEventListener('keydown', touche, true);
  }
  document.addEventListener('keydown', touche, true);
  document.body.append(fond);
  try {
    await dessinerPage(await documentVu(manuel), passage.page, canvas, 1.6);
  } catch (error) {
    replaceChildren(corps, fileText('p', { class: 'pc-aide' }, tr`Page illisible : ${errorMessage(error)}`));
  }
}
