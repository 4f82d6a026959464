// The Manuals tab in the real window, timed in the page, without a
// language-model server (word search):
// - the first showing of the tab, which loads pdf.js: the longest gap between frames;
// - preparing a 1,000-page manual: the longest gap between animation frames
//   while it runs (the worst gaps with what ran), and its duration;
// - drawing the tab with 5 prepared 1,000-page manuals;
// - a question over them: from the press to the passages shown, after a first search;
// and first, reading a 50 MB manual for the page viewer: the longest gap
// between frames from the call to the frame after its bytes are in hand,
// beside the floor, three times (frames.mjs).
//   node bench/page/manuels.mjs [lecture]   (DISPLAY set, build/tornivex built;
//   "lecture": the reading alone)

import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { makeSandbox, startApp } from '../../tests/e2e/harness.mjs';
import { load, prepare, report } from './frames.mjs';
import { closedPort } from '../../tests/e2e/fake-ollama.mjs';
import { makePdf } from '../../tests/e2e/pdf-maker.mjs';

const PAGES = 1000;
const MANUALS = 5;
const WORDS = ['broche', 'vitesse', 'avance', 'outil', 'cycle', 'chariotage', 'filetage', 'origine', 'décalage', 'programme',
  'contour', 'diamètre', 'rayon', 'plongée', 'gorge', 'finition', 'ébauche', 'correcteur', 'axe', 'tourelle'];

// A page of about 3,700 characters: 40 lines of words, codes and the page number.
function page(manual, n) {
  const lines = [];
  for (let l = 0; l < 40; l++) {
    const words = Array.from({ length: 11 }, (_, w) => WORDS[(n * 7 + l * 3 + w * 5 + manual) % WORDS.length]);
    lines.push(`G${(n + l) % 99} ${words.join(' ')} X${l}.${n % 10} N${n}`);
  }
  if (n % 50 === 3) lines.push('LIMS=3000 limite la vitesse de broche en G96.');
  return lines;
}

const sandbox = makeSandbox();
const folder = join(sandbox.master, 'Manuels');
mkdirSync(folder, { recursive: true });
for (let m = 1; m <= MANUALS; m++) {
  writeFileSync(join(folder, `Manuel ${m}.pdf`), makePdf(Array.from({ length: PAGES }, (_, i) => page(m, i + 1))));
}

// About 50 MB: 500 pages of 560 lines.
function largeManual() {
  const line = `G96 S200 ${WORDS.join(' ')} `.padEnd(96, 'x');
  return makePdf(Array.from({ length: 500 }, () => Array.from({ length: 560 }, () => line)));
}

// Reading `chemin` for the viewer: the longest gap between frames from the
// call of `manuels_lire_pdf` to the first frame after its bytes are in hand,
// then the floor, the idle window for as long (frames.mjs).
const reading = (chemin) => app.driver.executeAsyncScript(`
  const [chemin, done] = arguments;
  (async () => {
    window.__frames.start();
    const bytes = await window.__TORNIVEX__.core.invoke('manuels_lire_pdf', { chemin });
    await new Promise((r) => requestAnimationFrame(r));
    const action = window.__frames.stop();
    const idle = await window.__frames.idle(action.ms);
    return { ms: action.ms, size: bytes.byteLength, gap: action.gap, floor: idle.gap };
  })().then(done, (error) => done({ error: String(error) }));`, chemin);

async function benchReading() {
  const chemin = join(folder, 'Gros manuel.pdf');
  writeFileSync(chemin, largeManual());
  try {
    const runs = [];
    for (let run = 1; run <= 3; run++) {
      const read = await reading(chemin);
      if (read.error) throw new Error(read.error);
      console.log(`manuals  reading ${(read.size / 1e6).toFixed(0)} MB for the viewer, run ${run}: ${read.ms.toFixed(0)} ms`);
      runs.push({ ...read, load: load() });
    }
    report('manuals  reading 50 MB for the viewer', runs);
  } finally {
    rmSync(chemin);
  }
}

// The tab: its first showing, preparing, drawing, questions.
async function benchTab() {
  // Shows the tab anew; resolves to the ms from the click to the tab drawn.
  const drawTab = () => app.driver.executeAsyncScript(`
    const done = arguments[0];
    document.querySelector('[data-doctab="doc"]').click();
    const content = document.getElementById('manuels-content');
    const old = content.querySelector('.man-etat');
    const t = performance.now();
    document.querySelector('[data-doctab="manuels"]').click();
    const wait = () => {
      const now = content.querySelector('.man-etat');
      if (now && now !== old) done(performance.now() - t); else setTimeout(wait, 1);
    };
    wait();`);
  await drawTab();
  // The first showing of the tab loads pdf.js and its worker: the longest gap
  // between frames over the next 4 s.
  const loading = await app.driver.executeAsyncScript(`
    const done = arguments[0];
    const start = performance.now();
    let last = start;
    let longest = 0;
    const frame = (now) => {
      longest = Math.max(longest, now - last);
      last = now;
      if (now - start < 4000) requestAnimationFrame(frame); else done(longest);
    };
    requestAnimationFrame(frame);`);

  // Prepares everything, one preparation for all five, watching the frames of
  // the first manual (the others take as long each).
  const preparation = await app.driver.executeAsyncScript(`
    const done = arguments[0];
    const line = document.getElementById('man-progression');
    let last = performance.now();
    let longest = 0;
    let firstDone = null;
    const progress = [];
    const start = last;
    const gaps = [];
    const frame = (now) => {
      longest = Math.max(longest, now - last);
      if (now - last > 100) gaps.push([Math.round(now - last), Math.round(now - start), line.textContent || '(avant la lecture)']);
      last = now;
      if (firstDone === null && line.textContent.startsWith('2/')) firstDone = { longest, ms: now - start };
      if (line.isConnected) requestAnimationFrame(frame);
      else done({ first: firstDone, all: performance.now() - start, progress: progress.length, longest,
        gaps: gaps.sort((a, b) => b[0] - a[0]).slice(0, 4) });
    };
    new MutationObserver(() => progress.push(line.textContent)).observe(line, { childList: true, characterData: true, subtree: true });
    document.getElementById('man-preparer').click();
    requestAnimationFrame(frame);`);
  const status = await app.script('return document.querySelector(".man-etat").textContent');

  const draws = [];
  for (let i = 0; i < 7; i++) draws.push(await drawTab());

  const question = (text) => app.driver.executeAsyncScript(`
    const [text, done] = arguments;
    const zone = document.getElementById('man-reponse');
    document.getElementById('man-question').value = text;
    const t = performance.now();
    document.getElementById('man-demander').click();
    const wait = () => {
      if (zone.querySelector('.man-source')) done(performance.now() - t); else setTimeout(wait, 1);
    };
    wait();`, text);
  const first = await question('comment limiter la vitesse de broche en G96 ?');
  const asked = [];
  for (const text of ['vitesse de broche G96', 'cycle de filetage', 'correcteur d\'outil et rayon', 'décalage d\'origine', 'plongée de gorge']) {
    asked.push(await question(text));
  }

  const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
  console.log(`manuals  ${status}`);
  console.log(`manuals  first showing of the tab (pdf.js and its worker loading): longest gap between frames ${loading.toFixed(0)} ms`);
  console.log(`manuals  preparing 1 of ${MANUALS} manuals of ${PAGES} pages: ${(preparation.first.ms / 1000).toFixed(1)} s, longest gap between frames ${preparation.first.longest.toFixed(0)} ms`);
  console.log(`manuals  preparing all ${MANUALS}: ${(preparation.all / 1000).toFixed(1)} s, ${preparation.progress} progress lines, longest gap between frames ${preparation.longest.toFixed(0)} ms`);
  for (const [gap, at, phase] of preparation.gaps) console.log(`manuals    gap ${gap} ms at ${(at / 1000).toFixed(1)} s, during: ${phase}`);
  console.log(`manuals  drawing the tab (${MANUALS} prepared): median ${median(draws).toFixed(0)} ms, max ${Math.max(...draws).toFixed(0)} ms`);
  console.log(`manuals  question: first ${first.toFixed(0)} ms, then median ${median(asked).toFixed(0)} ms, max ${Math.max(...asked).toFixed(0)} ms`);
}

const app = await startApp(sandbox, { env: { TORNIVEX_OLLAMA_ADDR: await closedPort() } });
try {
  await prepare(app);
  // Preparing five large manuals takes minutes.
  await app.driver.manage().setTimeouts({ script: 20 * 60000 });
  await benchReading();
  if (process.argv[2] !== 'lecture') await benchTab();
} finally {
  await app.quit();
  sandbox.remove();
}
