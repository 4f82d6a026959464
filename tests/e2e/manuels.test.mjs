// The Manuals tab in the real window: the tab restored at start, preparation
// of PDF manuals read with pdf.js (progress, a bad manual among good ones, a
// manual without text, a Japanese page), questions answered with the passages
// alone without a server, and through a fake language-model server with the
// codes its answer does not source flagged; the page viewer.

import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { makeSandbox, root, startApp } from './harness.mjs';
import { closedPort, windowWithFakeOllama } from './fake-ollama.mjs';
import { makePdf, tourManual } from './pdf-maker.mjs';

const { By, Key } = createRequire(join(root, 'ui', 'package.json'))('selenium-webdriver');

const QUESTION = 'comment limiter la vitesse de broche en G96 ?';

function putManual(sandbox, name, bytes) {
  const folder = join(sandbox.master, 'Manuels');
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, name), bytes);
}

const text = (app, selector) => app.script('return document.querySelector(arguments[0])?.textContent ?? null', selector);
const texts = (app, selector) => app.script('return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)', selector);
const logMessages = (app) => texts(app, '#activity-log-editor .log-message');

// Shows the Manuals tab (drawn anew) in the open right panel and waits for its status line.
async function showManuals(app) {
  await app.script(`
    if (document.getElementById('panel-right').classList.contains('collapsed')) document.getElementById('btn-toggle-right').click();
    document.querySelector('[data-doctab="doc"]').click();
    document.querySelector('[data-doctab="manuels"]').click();`);
  await app.waitFor(() => text(app, '#manuels-content .man-etat'), 'the Manuals tab');
}

// Presses "Préparer les manuels", recording every progress text, and waits
// until the tab is drawn again.
async function prepare(app) {
  await app.script(`
    window.__progress = [];
    const line = window.__progressLine = document.getElementById('man-progression');
    new MutationObserver(() => window.__progress.push(line.textContent)).observe(line, { childList: true, characterData: true, subtree: true });
    document.getElementById('man-preparer').click();`);
  // The tab is drawn anew once every manual was tried.
  await app.waitFor(() => app.script('return !window.__progressLine.isConnected'), 'the preparation', 120000);
  return app.script('return window.__progress');
}

// Types the question and presses Enter in the question box.
async function ask(app, question, done) {
  const box = await app.driver.findElement(By.id('man-question'));
  await box.clear();
  await box.sendKeys(question, Key.ENTER);
  await app.waitFor(done, 'the answer', 30000);
}

describe('Manuals tab without a language-model server', () => {
  let sandbox;
  let app;
  before(async () => {
    sandbox = makeSandbox();
    app = await startApp(sandbox, { env: { TORNIVEX_OLLAMA_ADDR: await closedPort() } });
  });
  after(async () => {
    await app?.quit();
    sandbox?.remove();
  });

  test('restored at start: drawn only when shown; an empty folder says so', async () => {
    await app.script('localStorage.setItem("tornivex_rightTab", "model"); location.reload()');
    await app.waitFor(() => app.script('return document.readyState === "complete" && document.querySelector("[data-doctab=model]").classList.contains("active")'), 'reload on Modèle');
    await app.driver.sleep(500);
    assert.equal(await app.script('return document.getElementById("manuels-content").childElementCount'), 0);
    assert.equal(existsSync(join(sandbox.master, 'Manuels')), false);

    await app.script('localStorage.setItem("tornivex_rightTab", "manuels"); location.reload()');
    await app.waitFor(() => text(app, '#manuels-content .man-etat'), 'the Manuals tab restored');
    assert.deepEqual(await app.script(`return {
      tab: document.querySelector('[data-doctab="manuels"]').classList.contains('active'),
      content: document.getElementById('manuels-content').classList.contains('active'),
      prepare: !!document.getElementById('man-preparer'),
      ask: document.getElementById('man-demander').disabled,
      tip: document.querySelector('[data-doctab="manuels"]').title,
    }`), { tab: true, content: true, prepare: false, ask: true, tip: 'Demander aux manuels (vos PDF, tout en local)' });
    assert.equal(await text(app, '.man-etat'), 'Aucun manuel. Déposez vos manuels PDF dans le dossier Manuels.');
    assert.equal(existsSync(join(sandbox.master, 'Manuels')), true);
  });

  test('the AI badge goes offline and says why', async () => {
    await app.waitFor(() => app.script('return document.getElementById("ai-badge").classList.contains("ai-offline")'), 'the offline badge', 5000);
    assert.deepEqual(await app.script(`const b = document.getElementById('ai-badge');
      return [b.title, b.querySelector('.ai-badge-label').textContent, document.title.endsWith(' 🧠')]`),
    ['Ollama non détecté — mode algorithmique', 'Mode algo', false]);
    assert.ok((await logMessages(app)).includes('IA locale non disponible — mode algorithmique'));
  });

  test('a click on the Manuels tab, already selected, shows the manuals added meanwhile', async () => {
    if (await app.script('return document.getElementById("panel-right").classList.contains("collapsed")')) {
      await app.driver.actions().keyDown(Key.CONTROL).sendKeys('j').keyUp(Key.CONTROL).perform();
    }
    await app.waitFor(() => app.script('return document.querySelector("[data-doctab=manuels]").classList.contains("active") && !!document.querySelector("#manuels-content .man-etat")'), 'the Manuels tab shown');
    putManual(sandbox, 'Tour Fanuc.pdf', tourManual(45));
    await app.driver.findElement(By.css('#panel-right [data-doctab="manuels"]')).click();
    await app.waitFor(() => app.script('return !!document.getElementById("man-preparer")'), 'the button to prepare the new manual');
    assert.equal(await text(app, '.man-etat'), '1 manuel(s) · 0 passages · 1 à préparer');
    assert.deepEqual(await texts(app, '.man-liste li'), ['○ Tour Fanuc.pdf']);
  });

  test('a 45-page manual is prepared by words, with its progress', async () => {
    putManual(sandbox, 'Tour Fanuc.pdf', tourManual(45));
    await showManuals(app);
    assert.equal(await text(app, '.man-etat'), '1 manuel(s) · 0 passages · 1 à préparer');
    const progress = await prepare(app);
    assert.ok(progress.includes('1/1 · Tour Fanuc.pdf : lecture page 20/45'), progress.join('|'));
    assert.ok(progress.includes('1/1 · Tour Fanuc.pdf : lecture page 40/45'));
    assert.ok(!progress.some((p) => /lecture page (1|19|21|45)\//.test(p)));
    assert.equal(await text(app, '.man-etat'), '1 manuel(s) · 45 passages · prêts');
    assert.deepEqual(await texts(app, '.man-liste li'), ['✓ Tour Fanuc.pdf (recherche par mots)']);
    assert.ok((await logMessages(app)).includes('Manuel préparé : Tour Fanuc.pdf (45 passages, sans IA)'));
    assert.equal(await app.script('return !!document.getElementById("man-preparer")'), false);
  });

  test('a question shows the closest passages; "Voir la page" draws the page', async () => {
    await ask(app, QUESTION, () => app.script('return document.querySelectorAll(".man-source").length > 0'));
    assert.equal(await app.script('return document.getElementById("man-question").value'), QUESTION);
    assert.equal(await text(app, '#man-reponse .pc-aide'), 'IA locale absente : voici les passages les plus proches de votre question.');
    assert.equal((await texts(app, '.man-source')).length, 8);
    assert.equal(await text(app, '#man-src-1 .man-source-tete'), '[1] Tour Fanuc.pdf — page 3 Voir la page');
    assert.equal(await app.script('return document.querySelectorAll(".man-source-pale").length'), 0);
    await app.script('document.querySelector("#man-src-1 .man-source-tete button").click()');
    await app.waitFor(() => app.script('const c = document.querySelector(".man-page-corps canvas"); return c && c.width !== 300'), 'the page drawn');
    assert.deepEqual(await app.script('const c = document.querySelector(".man-page-corps canvas"); return [c.width, c.height]'), [952, 1347]);
    assert.equal(await text(app, '.man-page-tete'), 'Tour Fanuc.pdf — page 3×');
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    await app.waitFor(() => app.script('return !document.querySelector(".man-page-fond")'), 'the viewer closed');
  });

  test('a bad manual among good ones: the good ones are prepared, the bad ones named and offered again; names stay text', async () => {
    putManual(sandbox, 'A corrompu.pdf', Buffer.from('%PDF-1.4\nceci n’est pas un PDF\n%%EOF\n'));
    putManual(sandbox, 'B scanné.pdf', makePdf([null, null]));
    putManual(sandbox, 'C <i>x<b>.pdf', tourManual(2, { japonais: true }));
    // Text too short for a passage, and an interrupted download.
    putManual(sandbox, 'D court.pdf', makePdf([['Page courte.']]));
    putManual(sandbox, 'E zéros.pdf', Buffer.concat([Buffer.from('%PDF-1.7\n'), Buffer.alloc(4 << 20)]));
    await showManuals(app);
    assert.equal(await text(app, '.man-etat'), '6 manuel(s) · 45 passages · 5 à préparer');
    await prepare(app);
    assert.deepEqual(await texts(app, '.man-liste li'), [
      '○ A corrompu.pdf', '○ B scanné.pdf', '✓ C <i>x<b>.pdf (recherche par mots)', '○ D court.pdf', '○ E zéros.pdf',
      '✓ Tour Fanuc.pdf (recherche par mots)']);
    assert.equal(await app.script('return document.querySelectorAll(".man-liste i, .man-liste b").length'), 0);
    assert.match(await text(app, '.man-etat'), /^6 manuel\(s\) · \d+ passages · 4 à préparer$/);
    assert.equal(await app.script('return !!document.getElementById("man-preparer")'), true);
    const progress = await text(app, '#man-progression');
    assert.equal(progress, [
      'A corrompu.pdf non préparé : Invalid PDF structure.',
      'B scanné.pdf non préparé : aucun texte dans ce PDF (document scanné ?)',
      'D court.pdf non préparé : aucun texte dans ce PDF (document scanné ?)',
      'E zéros.pdf non préparé : PDF incomplet : sa fin manque (téléchargement interrompu ?)'].join('\n'));
    const messages = await logMessages(app);
    assert.ok(messages.includes('Manuels : A corrompu.pdf non préparé (Invalid PDF structure.)'), messages.join('|'));
    assert.ok(messages.some((m) => /^Manuel préparé : C <i>x<b>\.pdf \(\d+ passages, sans IA\)$/.test(m)), messages.join('|'));
    // The Japanese page was read through its predefined CMap.
    const indexes = join(sandbox.appData, 'manuels-index');
    assert.ok(readdirSync(indexes).some((name) => readFileSync(join(indexes, name), 'utf8').includes('日本語のマニュアル')));
  });

  test('in English, manual text is left as written', async () => {
    await app.quit();
    app = await startApp(sandbox, { language: 'en', env: { TORNIVEX_OLLAMA_ADDR: await closedPort() } });
    await showManuals(app);
    assert.match(await text(app, '.man-etat'), /^6 manual\(s\) · \d+ passages · 4 to prepare$/);
    await ask(app, 'Éditeur de programmes page 12', () => app.script('return document.querySelectorAll(".man-source").length > 0'));
    const extracts = await texts(app, '.man-extrait');
    assert.ok(extracts.some((e) => e.includes('Éditeur de programmes, page 12.')), extracts.join('|'));
    assert.equal(await text(app, '#man-src-1 .man-source-tete button'), 'View the page');
  });
});

describe('Manuals tab with a language-model server', () => {
  const session = windowWithFakeOllama({ models: ['bge-m3:latest', 'qwen3.5:9b'] },
    (sandbox) => putManual(sandbox, 'Tour Fanuc.pdf', tourManual(45)));
  let app;
  let server;
  before(() => ({ app, server } = session));

  test('preparation computes vectors with the embedding model', async () => {
    await showManuals(app);
    await prepare(app);
    assert.deepEqual(await texts(app, '.man-liste li'), ['✓ Tour Fanuc.pdf']);
    assert.ok((await logMessages(app)).includes('Manuel préparé : Tour Fanuc.pdf (45 passages, bge-m3:latest)'));
    assert.ok(server.bodies('/api/embed').every((b) => b.model === 'bge-m3:latest'));
  });

  test('an answer citing a passage that holds LIMS but not G96 flags G96', async () => {
    // Key words first, then the answer citing the extract with LIMS alone.
    server.chat = (body) => {
      if (body.options.num_predict === 80) return { message: { content: 'G96 LIMS vitesse broche spindle speed\nautre ligne' } };
      const extracts = body.messages[1].content.split('\n\n');
      const n = extracts.findIndex((e) => e.includes('LIMS') && !e.includes('G96')) + 1;
      return { message: { content: `<think>je réfléchis</think>Utiliser G96 avec LIMS=3000 [${n}]` } };
    };
    await ask(app, QUESTION, () => app.script('return !!document.querySelector(".man-rep")'));
    const [keywords, answer] = server.requests.filter((r) => r.path === '/api/chat').map((r) => r.body);
    assert.match(keywords, /^\{"model":"qwen3\.5:9b","stream":false,"think":false,"options":\{"temperature":0,"num_ctx":16384,"num_predict":80\},"messages":\[\{"role":"system","content":"Un programmeur CNC/);
    assert.match(answer, /"options":\{"temperature":0,"num_ctx":16384\},"messages":\[\{"role":"system","content":"Tu es l'assistant d'un programmeur-régleur CNC en tournage \(commande : Siemens SINUMERIK 840D\)\./);
    assert.match(answer, /QUESTION : comment limiter la vitesse de broche en G96 \?"\}\]\}$/);
    const cited = Number(await app.script('return document.querySelector(".man-cite").dataset.n'));
    assert.deepEqual(await texts(app, '.man-non-source'), ['G96']);
    assert.equal(await text(app, '.man-alerte'), '⚠ Non sourcé : G96 — absent des passages cités, ne pas utiliser sans vérifier.');
    assert.equal(await text(app, '.man-rep'), `Utiliser G96 avec LIMS=3000 [${cited}]`);
    assert.deepEqual(await app.script('return [...document.querySelectorAll(".man-source")].filter((c) => !c.classList.contains("man-source-pale")).map((c) => c.id)'),
      [`man-src-${cited}`]);
    assert.ok((await logMessages(app)).includes(`Manuels : « ${QUESTION} »`));
  });

  test('asking again while a question waits says so; a huge answer with an open bracket is shown at once, laid out where seen', async () => {
    const chats = () => server.requests.filter((r) => r.path === '/api/chat').length;
    const before = chats();
    let answer;
    const held = new Promise((resolve) => { answer = resolve; });
    server.chat = (body) => (body.options.num_predict === 80 ? { message: { content: 'G96 LIMS' } } : held);
    const box = await app.driver.findElement(By.id('man-question'));
    await box.clear();
    await box.sendKeys(QUESTION, Key.ENTER);
    await app.waitFor(() => app.script('return document.querySelector("#man-reponse .pc-aide")?.textContent === "Lecture des passages par l\'IA locale…"'), 'the question waiting on the server');
    await box.sendKeys(Key.ENTER);
    await app.waitFor(() => app.script(`return [...document.querySelectorAll('.tornivex-toast .toast-message')]
      .some((m) => m.textContent === "Une question attend déjà sa réponse : patientez avant d'en poser une autre.")`), 'the notice');
    // Unclosed think tags, then an open bracket before a hundred thousand numbers.
    const content = `${'<think>'.repeat(60000)}G96 [1${', 1'.repeat(100000)}`;
    await app.script(`window.__blocsSautes = new Map();
      document.addEventListener('contentvisibilityautostatechange', (e) => window.__blocsSautes.set(e.target, e.skipped), true);`);
    answer({ message: { content } });
    await app.waitFor(() => app.script('return !!document.querySelector(".man-rep")'), 'the answer');
    assert.equal(await app.script('return document.querySelector(".man-rep").textContent.length'), content.length);
    assert.deepEqual(await texts(app, '.man-non-source'), ['G96']);
    // In blocks laid out once seen: the first, in view, is; the last, far below, is not.
    const etats = () => app.script(`return [...document.querySelectorAll('.man-rep > .man-rep-bloc')]
      .map((bloc) => window.__blocsSautes.get(bloc) ?? null)`);
    await app.waitFor(async () => { const e = await etats(); return e.length > 1 && !e.includes(null); }, 'the blocks of the answer placed');
    const sautes = await etats();
    assert.deepEqual([sautes[0], sautes.at(-1)], [false, true]);
    assert.equal(chats(), before + 2);
  });

  test('not found, then an error status', async () => {
    server.chat = () => ({ message: { content: 'NON TROUVÉ DANS LES MANUELS' } });
    await ask(app, 'broche', () => app.script('return document.querySelector(".man-rep")?.textContent === "Non trouvé dans les manuels."'));
    assert.equal(await app.script('return document.querySelectorAll(".man-source:not(.man-source-pale)").length'), 0);
    server.chat = () => ({ httpStatus: 500 });
    await ask(app, 'broche', () => app.script('return document.querySelector("#man-reponse .pc-aide")?.textContent.startsWith("Recherche impossible")'));
    assert.equal(await text(app, '#man-reponse .pc-aide'), 'Recherche impossible : Ollama : statut 500');
  });
});
