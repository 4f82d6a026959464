// Answers of the language model that are hard to read, shown in the Manuals
// tab of the real window through a fake model server: `<think>` written 20,000
// times and never closed, and a bracket left open before 20,000 numbers; a
// short answer beside them shows what a question costs by itself. For each
// answer, three questions: the longest gap between frames from the press of
// "Demander aux manuels" to the answer shown, plus half a second, beside the
// floor, the same window idle for as long once frames flow again (frames.mjs).
//   TORNIVEX_BINARY=$PWD/build/tornivex tests/e2e/with_display.sh node bench/page/manuels-answers.mjs

import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { makeSandbox, startApp } from '../../tests/e2e/harness.mjs';
import { startFakeOllama } from '../../tests/e2e/fake-ollama.mjs';
import { tourManual } from '../../tests/e2e/pdf-maker.mjs';
import { load, prepare, report } from './frames.mjs';

const RUNS = 3;
const TAIL_MS = 500;
const QUESTION = 'comment limiter la vitesse de broche en G96 ?';
const COUNT = 20000;
const ANSWERS = [
  ['a short answer citing a passage', 'Programmer G50 S2000 avant G96 [1].'],
  [`"<think>" written ${COUNT.toLocaleString('en')} times, never closed`, '<think>'.repeat(COUNT)],
  [`an open "[" before ${COUNT.toLocaleString('en')} numbers`,
    `Utiliser G96 [${Array.from({ length: COUNT }, (_, i) => i + 1).join(', ')}`],
];

// Asks the question; the longest gap from the press to the answer shown, plus
// TAIL_MS, then the floor.
async function measure(app) {
  const { action, floor, error } = await app.driver.executeAsyncScript(`
    const [question, tail, done] = arguments;
    const zone = document.getElementById('man-reponse');
    (async () => {
      zone.replaceChildren();
      document.getElementById('man-question').value = question;
      window.__frames.start();
      document.getElementById('man-demander').click();
      await window.__frames.until(() => zone.querySelector('.man-rep'));
      await new Promise((r) => setTimeout(r, tail));
      return window.__frames.stopBesideFloor();
    })().then(done, (e) => done({ error: String(e) }));`, QUESTION, TAIL_MS);
  if (error) throw new Error(error);
  return { gap: action.gap, floor: floor.gap, load: load() };
}

const server = await startFakeOllama({ models: ['qwen3.5:9b'] });
const sandbox = makeSandbox();
mkdirSync(join(sandbox.master, 'Manuels'), { recursive: true });
writeFileSync(join(sandbox.master, 'Manuels', 'Tour Fanuc.pdf'), tourManual(45));
const app = await startApp(sandbox, { env: { TORNIVEX_OLLAMA_ADDR: server.address } });
try {
  await prepare(app);
  await app.script(`
    if (document.getElementById('panel-right').classList.contains('collapsed')) document.getElementById('btn-toggle-right').click();
    document.querySelector('[data-doctab="manuels"]').click();`);
  await app.waitFor(() => app.script('return !!document.getElementById("man-preparer")'), 'the Manuals tab');
  await app.script('document.getElementById("man-preparer").click()');
  await app.waitFor(() => app.script('return !document.getElementById("man-demander")?.disabled'), 'the manual prepared', 120000);
  for (const [label, content] of ANSWERS) {
    server.chat = (body) => ({ message: { content: body.options.num_predict === 80 ? 'G96 LIMS broche spindle' : content } });
    const runs = [];
    for (let run = 0; run < RUNS; run++) runs.push(await measure(app));
    report(`${label}: press to the answer shown, plus ${TAIL_MS} ms`, runs);
  }
} finally {
  await app.quit();
  sandbox.remove();
  await server.close();
}
