// The tool-path views in the real window on a small lathe program: the
// viewer (legend, stepping, picking, arcs under a mirrored axis, failures and
// blank texts), the modal-state card and plan, the simulation window, and
// the compact form of the tool path against its JSON form.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { createRequire } from 'node:module';
import { join } from 'node:path';

import { makeSandbox, root, startApp } from './harness.mjs';

const { Key } = createRequire(join(root, 'ui', 'package.json'))('selenium-webdriver');

const PROGRAM_S = [
  'O0001', 'N10 G18 G21 G40 G99', 'N20 T0101 ; EBAUCHE', 'N30 G96 S180 M3', 'N40 G0 X50 Z2',
  'N50 G1 X40 Z-20 F0.25', 'N60 G2 X40 Z-40 R1', 'N70 G28 U0 W0', '', 'N80 T0202 ; FINITION',
  'N90 G0 X30 Z2', 'N100 G1 Z-10 F0.1', 'N110 G3 X40 Z-15 R5', 'N120 M30',
].join('\n');


// Calls `name` of the tool-path views module the page loaded (imported again
// by the address its entry script names), with `args`; resolves to its answer.
function view(app, name, ...args) {
  return app.driver.executeAsyncScript(`
    const [name, args, done] = arguments;
    fetch(document.querySelector('script[type=module]').src)
      .then((r) => r.text())
      .then((entry) => import('/assets/' + /toolpath-view-[A-Za-z0-9]+\\.js/.exec(entry)[0]))
      .then((m) => m[name](...args))
      .then((value) => done({ value: value ?? null }), (e) => done({ error: String(e && e.stack || e) }));`, name, args)
    .then((answer) => {
      if (answer.error) throw new Error(answer.error);
      return answer.value;
    });
}

// Opens `content` in a tab of its own; resolves to the tab's id.
async function openTab(app, content, title = 'essai.nc') {
  const answer = await app.driver.executeAsyncScript(`
    const [content, title, done] = arguments;
    window.__TORNIVEX_TEST_EDITOR__.openTab(content, null, title).then((id) => done({ id }), (e) => done(String(e)));`,
  content, title);
  assert.ok(answer.id, String(answer));
  return answer.id;
}

const editor = (app, body, ...args) => app.script(`const view = window.__TORNIVEX_TEST_EDITOR__.appState.editorView; ${body}`, ...args);
const cursorLine = (app) => editor(app, 'return view.state.doc.lineAt(view.state.selection.main.head).number');
// Puts the cursor at the start of `line`, or selects lines `line` to `toLine`.
const putCursor = (app, line, toLine = null) => editor(app, `
  const doc = view.state.doc;
  const from = doc.line(arguments[0]).from;
  view.dispatch({ selection: { anchor: from, head: arguments[1] ? doc.line(arguments[1]).to : from } });`, line, toLine);

// Makes the page's calls of `name` to the core fail with `text` (null: pass again).
const failCommand = (app, name, text) => app.script(`
  if (!window.__failing) {
    window.__failing = {};
    const original = window.fetch;
    window.fetch = (url, init) => {
      const name = decodeURIComponent(String(url).split('/ipc/')[1] ?? '');
      const text = window.__failing[name];
      return text ? Promise.resolve(new Response(text, { status: 400 })) : original(url, init);
    };
  }
  window.__failing[arguments[0]] = arguments[1];`, name, text);

const text = (app, selector) => app.script('return document.querySelector(arguments[0])?.textContent ?? null', selector);
const click = (app, selector) => app.script('document.querySelector(arguments[0]).click()', selector);
// A click of the pointer on the element.
const press = async (app, selector) => (await app.driver.findElement({ css: selector })).click();

// The canvas's colour around CSS point (x, y): the brightest of a 5 × 5 square.
function probe(app, canvasId, x, y) {
  return app.script(`
    const canvas = document.getElementById(arguments[0]);
    const data = canvas.getContext('2d').getImageData(Math.round(arguments[1]) - 2, Math.round(arguments[2]) - 2, 5, 5).data;
    let best = [0, 0, 0];
    for (let i = 0; i < data.length; i += 4) if (data[i] + data[i + 1] + data[i + 2] > best[0] + best[1] + best[2]) best = [data[i], data[i + 1], data[i + 2]];
    return best;`, canvasId, x, y);
}

// The CSS point, in the page, where the viewer draws (x radius, z).
async function screenPoint(app, x, z) {
  return view(app, 'screenPointOf', x, 0, z);
}

// Clicks the viewer's canvas at CSS point (x, y) of the canvas.
function clickCanvas(app, x, y) {
  return app.script(`const canvas = document.getElementById('toolpath-canvas'); const r = canvas.getBoundingClientRect();
    canvas.dispatchEvent(new MouseEvent('click', { clientX: r.left + arguments[0], clientY: r.top + arguments[1], bubbles: true }));`, x, y);
}

const drawn = (app) => app.waitFor(() => view(app, 'drawingFinished'), 'drawing finished');

describe('tool-path views', () => {
  let sandbox;
  let app;
  before(async () => {
    sandbox = makeSandbox();
    app = await startApp(sandbox, { language: 'fr' });
    await app.waitFor(() => app.script('return !!window.__TORNIVEX_TEST_EDITOR__'), 'the editor');
    await openTab(app, PROGRAM_S);
  });
  after(async () => {
    await app?.quit();
    sandbox?.remove();
  });

  test('the compact form agrees with the JSON form on the lathe program and a random program', async () => {
    const random = Array.from({ length: 300 }, (_, i) => {
      const r = (k) => (Math.sin(i * 12.9898 + k * 78.233) * 43758.5453) % 60;
      return `${['G0', 'G1', 'G2', 'G3', 'G91', 'G90'][i % 6]} X${r(1).toFixed(3)} Z${r(2).toFixed(3)}`
        + (i % 4 === 2 ? ` R${Math.abs(r(3)).toFixed(2)}` : '') + (i % 7 === 0 ? ' T0303 F0.2' : '')
        + (i % 50 === 0 ? ` X1${'9'.repeat(400)}` : '');
    }).join('\n');
    for (const program of [PROGRAM_S, random]) {
      const same = await app.driver.executeAsyncScript(`
        const [program, done] = arguments;
        const t = window.__TORNIVEX__.core;
        fetch(document.querySelector('script[type=module]').src).then((r) => r.text())
          .then((entry) => import('/assets/' + /toolpath-view-[A-Za-z0-9]+\\.js/.exec(entry)[0]))
          .then(async (m) => {
            const args = { source: program, dialect: 'fanuc', chemin: null, systeme: 'A' };
            const json = await t.invoke('compute_toolpath', args);
            const compact = m.toolpathRecord(await m.decodeToolpath(await t.invoke('compute_toolpath_compact', args)));
            done({ equal: JSON.stringify(json) === JSON.stringify(compact), segments: json.segments.length });
          }, (e) => done({ error: String(e) }));`, program);
      assert.equal(same.equal, true);
      assert.ok(same.segments > 0);
    }
  });

  test('Ctrl+T draws program S: plane, counter, legend, badge', async () => {
    await editor(app, 'view.focus()');
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys('t').keyUp(Key.CONTROL).perform();
    await app.waitFor(async () => (await text(app, '#tp-info')) === 'Bloc 6/6', 'program S drawn');
    await drawn(app);
    assert.equal(await text(app, '#tp-active-plane'), 'ZX');
    assert.deepEqual(await app.script('return [...document.querySelectorAll("#tp-legend > span")].map((e) => e.textContent)'),
      ['G0 rapide', 'T1', 'T2', '⚠ 2 blocs non tracés']);
    assert.deepEqual(await app.script(`
      const badge = document.querySelector('#tp-legend .tp-honnete');
      return [badge.dataset.line, badge.title];`), ['7',
      'Ligne 7 : Arc R1 impossible entre ces deux points : tracé en corde\n'
      + 'Ligne 8 : Retour au point de référence : non dessiné, la position qui suit est supposée inchangée\n\n'
      + 'Clic : aller à la première ligne']);
    assert.deepEqual(await app.script(`return [...document.querySelectorAll("#tp-legend .tp-sample")].slice(1).map((e) => e.style.background)`),
      ['rgb(91, 140, 255)', 'rgb(63, 207, 142)']);
    await click(app, '#tp-legend .tp-honnete');
    assert.equal(await cursorLine(app), 7);
  });

  test('stepping follows the editor; a click picks the nearest segment', async () => {
    const shows = (info) => app.waitFor(async () => (await text(app, '#tp-info')) === info, info);
    await press(app, '#tp-start');
    await shows('Bloc 0/6');
    assert.equal(await text(app, '#tp-coords'), 'ØX: 0.000  Y: 0.000  Z: 0.000');
    await press(app, '#tp-back');
    await press(app, '#tp-forward');
    await shows('Bloc 1/6');
    // A drawing of the same program that comes meanwhile (a recompute, the
    // area opened again) keeps the user's step.
    await view(app, 'computeAndShowToolpath');
    assert.equal(await text(app, '#tp-info'), 'Bloc 1/6');
    assert.deepEqual(await app.script('return ["tp-info", "tp-coords", "tp-tool", "tp-feed", "tp-mode"].map((id) => document.getElementById(id).textContent)'),
      ['Bloc 1/6', 'ØX: 50.000  Y: 0.000  Z: 2.000', 'T1 D1', 'F0', 'G0 X/Z G99']);
    assert.equal(await cursorLine(app), 5);
    await click(app, '#tp-end');
    // Line 12 runs from (x 15, z 2) to (x 15, z -10): its middle, then 25 px beside it.
    const [mx, my] = await screenPoint(app, 15, -4);
    await putCursor(app, 1);
    await clickCanvas(app, mx, my + 25);
    assert.equal(await cursorLine(app), 1);
    await clickCanvas(app, mx, my);
    assert.equal(await cursorLine(app), 12);
    // Home and End in the editor move its cursor; outside it they move the tool path.
    await putCursor(app, 5);
    await editor(app, 'view.focus()');
    const before = await text(app, '#tp-info');
    await app.driver.actions().sendKeys(Key.END).perform();
    assert.deepEqual(await editor(app, 'return [view.state.selection.main.head === view.state.doc.line(5).to, document.getElementById("tp-info").textContent]'),
      [true, before]);
    await app.script('document.activeElement.blur(); document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "Home", bubbles: true }))');
    await app.waitFor(async () => (await text(app, '#tp-info')) === 'Bloc 0/6', 'the first block');
  });

  test('an edit that leaves the moves as they are keeps the step; each edit asks for one tool path', async () => {
    const shows = (info) => app.waitFor(async () => (await text(app, '#tp-info')) === info, info);
    // The right panel open: the card there reads the tool path of each edit too.
    await editor(app, 'view.focus()');
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys('j').keyUp(Key.CONTROL).perform();
    await app.waitFor(() => app.script('return !document.getElementById("panel-right").classList.contains("collapsed")'), 'the right panel');
    await press(app, '#tp-start');
    await press(app, '#tp-forward');
    await press(app, '#tp-forward');
    await shows('Bloc 2/6');
    await app.script(`window.__toolpathCalls = 0;
      const original = window.fetch;
      window.fetch = (url, init) => {
        if (String(url).includes('/ipc/compute_toolpath')) window.__toolpathCalls += 1;
        return original(url, init);
      };`);
    // A blank at the end of the block's line, then a letter in the comment of line 3.
    for (const [line, typed] of [[6, ' '], [3, 'X']]) {
      const target = await app.driver.findElement({ css: `#editor-container .cm-line:nth-child(${line})` });
      await app.driver.actions().move({ origin: target }).click().perform();
      await app.driver.actions().sendKeys(Key.END, typed).perform();
      await app.waitFor(() => editor(app, 'return window.__TORNIVEX_TEST_EDITOR__.appState.toolpathData.doc === view.state.doc'),
        `drawn after "${typed}" on line ${line}`);
      assert.equal(await text(app, '#tp-info'), 'Bloc 2/6');
    }
    assert.equal(await editor(app, 'return view.state.doc.toString()'),
      PROGRAM_S.replace('EBAUCHE', 'EBAUCHEX').replace('F0.25', 'F0.25 '));
    assert.equal(await app.script('return window.__toolpathCalls'), 2);
    // Back to program S, drawn, and the panel folded.
    await editor(app, 'view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: arguments[0] } })', PROGRAM_S);
    await app.waitFor(() => editor(app, 'return window.__TORNIVEX_TEST_EDITOR__.appState.toolpathData.doc === view.state.doc'), 'program S drawn');
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys('j').keyUp(Key.CONTROL).perform();
    await app.waitFor(() => app.script('return document.getElementById("panel-right").classList.contains("collapsed")'), 'the panel folded');
  });

  test('playback plays to the end; typing in the editor pauses it and inserts where the user typed', async () => {
    await app.script('const s = document.getElementById("tp-speed"); s.value = "50"; s.dispatchEvent(new Event("input"));');
    await click(app, '#tp-auto');
    assert.equal(await app.script('return document.getElementById("tp-auto").title'), 'Arrêter la lecture (Espace)');
    await app.waitFor(async () => (await text(app, '#tp-info')) === 'Bloc 6/6'
      && !(await app.script('return document.getElementById("tp-auto").classList.contains("active")')), 'played to the end');
    assert.equal(await app.script('return document.getElementById("tp-auto").title'), 'Lecture automatique (Espace)');
    await app.script('const s = document.getElementById("tp-speed"); s.value = "300"; s.dispatchEvent(new Event("input"));');
    await click(app, '#tp-auto');
    await app.waitFor(async () => (await text(app, '#tp-info')) !== 'Bloc 0/6', 'playing');
    const target = await app.driver.findElement({ css: '#editor-container .cm-line:nth-child(2)' });
    await app.driver.actions().move({ origin: target }).click().perform();
    const line = await cursorLine(app);
    await app.driver.actions().sendKeys('Q').perform();
    assert.deepEqual(await app.script(`return [document.getElementById('tp-auto').classList.contains('active'),
      window.__TORNIVEX_TEST_EDITOR__.appState.toolpathPlaying]`), [false, false]);
    assert.equal(line, 2);
    assert.match(await editor(app, 'return view.state.doc.line(2).text'), /Q/);
    await editor(app, 'view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: arguments[0] } })', PROGRAM_S);
    await view(app, 'computeAndShowToolpath');
    assert.equal(await app.script('return window.__TORNIVEX_TEST_EDITOR__.appState.toolpathData.text'), PROGRAM_S);
  });

  test('line 13 is drawn as its quarter arc, also with Z mirrored', async () => {
    // The arc's middle, and the middle of its complement, around the centre (x 15, z -15) of radius 5.
    const c = Math.SQRT1_2 * 5;
    await click(app, '#tp-end');
    for (const mirrored of [false, true]) {
      if (mirrored) await click(app, '#tp-invert-z');
      await drawn(app);
      const [ax, ay] = await screenPoint(app, 15 + c, -15 + c);
      const [bx, by] = await screenPoint(app, 15 - c, -15 - c);
      assert.deepEqual(await probe(app, 'toolpath-canvas', ax, ay), [63, 207, 142], `arc drawn, mirrored ${mirrored}`);
      const complement = await probe(app, 'toolpath-canvas', bx, by);
      assert.ok(complement[1] < 100, `complement not drawn, mirrored ${mirrored}: ${complement}`);
    }
    await click(app, '#tp-invert-z');
  });

  test('the modal-state card and the plan follow the cursor', async () => {
    const card = () => app.script(`return [...document.querySelectorAll('#modal-state > div')].map((d) =>
      d.classList.contains('ins-row') ? d.children[0].textContent + ' = ' + d.children[1].textContent : d.textContent)`);
    const cardAt = async (line) => {
      await putCursor(app, line);
      await app.waitFor(async () => (await card())[0]?.endsWith(line === 9 ? 'ligne 9' : `N${PROGRAM_S.split('\n')[line - 1].match(/N(\d+)/)[1]}`), `card of line ${line}`);
      return card();
    };
    assert.deepEqual(await cardAt(6), [
      'État modal au bloc N50', 'Mouvement = G1 · linéaire', 'Plan = G18 · ZX', 'Cotes = X/Z absolu · diamètre',
      'Avance = F0.25 G99 · mm/tr', 'Vitesse = Vc 180 m/min · M3', 'Outil = T1 D1', 'Origine = G54',
      'Position = ØX 40.000  Z -20.000', 'Bloc courant', 'Départ = ØX50.000 Z2.000', 'Arrivée = ØX40.000 Z-20.000',
      'Longueur = 22.561 mm']);
    assert.equal(await text(app, '.cm-pass-length'), 'ΔØ -10.000 · ΔZ -22.000 · 22.56 mm');
    assert.deepEqual((await cardAt(7)).slice(9, 11), ['Non tracé', '⚠ Arc R1 impossible entre ces deux points : tracé en corde']);
    assert.equal(await text(app, '.cm-pass-length'), 'ΔZ -20.000 · 20.00 mm');
    await cardAt(5);
    assert.equal(await text(app, '.cm-pass-length'), null);
    assert.equal((await cardAt(13)).at(-1), 'Longueur = 7.854 mm');
    assert.equal((await cardAt(9))[0], 'État modal ligne 9');
    await cardAt(11);
    assert.deepEqual(await app.script(`return [document.querySelector('#program-plan .ins-title').textContent,
      ...[...document.querySelectorAll('#program-plan .plan-item')].map((b) =>
        [b.querySelector('b').textContent, b.querySelector('.plan-label').textContent, b.querySelector('.plan-range').textContent,
          b.querySelector('i').style.background, b.classList.contains('active')].join('|'))]`),
    ['Plan du programme', 'T0101|EBAUCHE|N20 – N70|rgb(91, 140, 255)|false', 'T0202|FINITION|N80 – N120|rgb(63, 207, 142)|true']);
    await click(app, '#program-plan .plan-item');
    assert.equal(await cursorLine(app), 3);
    assert.equal(await editor(app, 'return view.hasFocus'), true);
  });

  test('the simulation window on the selected lines 5 to 7', async () => {
    await putCursor(app, 8, 9);
    await app.script('window.__alerts = []; window.alert = (text) => window.__alerts.push(text);');
    await click(app, '#tp-simulate');
    await app.waitFor(async () => (await app.script('return window.__alerts.length')) === 1, 'alert');
    await putCursor(app, 3);
    await click(app, '#tp-simulate');
    await app.waitFor(async () => (await app.script('return window.__alerts.length')) === 2, 'second alert');
    assert.deepEqual(await app.script('return window.__alerts'), ['Aucun mouvement détecté dans la sélection.',
      "Sélectionnez des lignes dans l'éditeur, puis cliquez Simuler."]);
    await putCursor(app, 5, 7);
    await click(app, '#tp-simulate');
    await app.waitFor(() => app.script('return !document.getElementById("sim-window")?.classList.contains("hidden")'), 'window shown');
    assert.deepEqual(await app.script(`return [document.getElementById('sim-range-info').textContent,
      document.querySelectorAll('.sim-code-line').length, document.getElementById('sim-block-info').textContent,
      document.querySelector('.sim-plane-btn.active').dataset.plane]`), ['L5-7 | 3 blocs | T1', 3, 'Bloc 0/3', 'ZX']);
    await click(app, '#sim-forward');
    assert.deepEqual(await app.script(`return ['sim-block-info', 'sim-tool-info', 'sim-coords', 'sim-feed', 'sim-mode']
      .map((id) => document.getElementById(id).textContent).concat(document.querySelector('.sim-code-line.active').dataset.line)`),
    ['Bloc 1/3', 'T1', 'ØX: 50.000 Y: 0.000 Z: 2.000', 'F0', 'G0', '5']);
    await click(app, '.sim-code-line[data-line="6"]');
    assert.equal(await text(app, '#sim-block-info'), 'Bloc 2/3');
    assert.equal(await text(app, '.sim-code-line[data-line="6"] .sim-line-text'), PROGRAM_S.split('\n')[5]);
    // In the editor, Space and End are the editor's; outside typing places one Space plays once.
    await putCursor(app, 2);
    await editor(app, 'view.focus()');
    await app.driver.actions().sendKeys(' ').perform();
    assert.equal(await app.script('return document.getElementById("sim-auto").classList.contains("active")'), false);
    assert.equal(await text(app, '#sim-block-info'), 'Bloc 2/3');
    assert.equal(await editor(app, 'return view.state.doc.line(2).text'), ` ${PROGRAM_S.split('\n')[1]}`);
    await editor(app, 'view.dispatch({ changes: { from: view.state.doc.line(2).from, to: view.state.doc.line(2).from + 1 } })');
    await app.script('document.activeElement.blur(); document.body.dispatchEvent(new KeyboardEvent("keydown", { key: " ", bubbles: true }))');
    assert.equal(await app.script('return document.getElementById("sim-auto").classList.contains("active")'), true);
    await app.script('document.body.dispatchEvent(new KeyboardEvent("keydown", { key: " ", bubbles: true }))');
    assert.equal(await app.script('return document.getElementById("sim-auto").classList.contains("active")'), false);
    // Dragged off the page, the window stays on it; reopened, it is centred again.
    await app.script(`const header = document.querySelector('.sim-header'); const r = header.getBoundingClientRect();
      header.dispatchEvent(new MouseEvent('mousedown', { button: 0, clientX: r.left + 40, clientY: r.top + 10, bubbles: true }));
      window.dispatchEvent(new MouseEvent('mousemove', { clientX: -500, clientY: -500 }));
      window.dispatchEvent(new MouseEvent('mouseup', {}));`);
    assert.deepEqual(await app.script('const r = document.getElementById("sim-window").getBoundingClientRect(); return [r.left, r.top]'), [0, 0]);
    await app.script('document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))');
    assert.equal(await app.script('return document.getElementById("sim-window").classList.contains("hidden")'), true);
    await putCursor(app, 5, 7);
    await click(app, '#tp-simulate');
    await app.waitFor(() => app.script('return !document.getElementById("sim-window").classList.contains("hidden")'), 'shown again');
    assert.deepEqual(await app.script(`const r = document.getElementById('sim-window').getBoundingClientRect();
      return [Math.round(r.left - (innerWidth - r.width) / 2), Math.round(r.top - (innerHeight - r.height) / 2)]`), [0, 0]);
    await app.script('document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))');
  });

  test('a failed computation empties the viewer and shows the error once; a blank tab shows nothing', async () => {
    // The notices shown from now on.
    await app.script(`window.__notices = [];
      new MutationObserver((records) => { for (const r of records) for (const n of r.addedNodes) {
        if (n.classList?.contains('tornivex-toast')) window.__notices.push(n.querySelector('.toast-message').textContent);
      } }).observe(document.body, { childList: true, subtree: true });`);
    await failCommand(app, 'compute_toolpath_compact_kept', 'Programme trop long');
    await editor(app, 'view.dispatch({ changes: { from: view.state.doc.length, insert: "\\n" } })');
    await app.waitFor(async () => (await text(app, '#tp-info')) === 'Bloc 0/0', 'emptied');
    assert.equal(await text(app, '#tp-legend'), 'Calcul du parcours impossible : Programme trop long');
    await app.waitFor(() => app.script('return window.__notices.length > 0'), 'the notice');
    // Drawn again (the area opened again), the same failure tells nothing new.
    await view(app, 'computeAndShowToolpath');
    assert.deepEqual(await app.script('return window.__notices'), ['Calcul du parcours impossible : Programme trop long']);
    await failCommand(app, 'compute_toolpath_compact_kept', null);
    await editor(app, 'view.dispatch({ changes: { from: view.state.doc.length - 1, to: view.state.doc.length } })');
    await app.waitFor(async () => (await text(app, '#tp-info')) === 'Bloc 6/6', 'drawn again');
    await openTab(app, '', 'vide.nc');
    await app.waitFor(async () => (await text(app, '#tp-info')) === 'Bloc 0/0', 'blank tab');
    assert.equal(await text(app, '#tp-legend'), '');
  });

  test('the card and the viewer follow a change of code system for the same text', async () => {
    const program = ['O0002', 'N10 G18 G99 T0101', 'N20 G0 X50 Z2', 'N30 G1 X40 Z-20 F0.15', 'N40 G1 Z-30', 'N50 G0 X60', 'N60 M30'];
    await openTab(app, program.join('\n'), 'systeme.nc');
    await app.waitFor(async () => (await text(app, '#tp-info')) === 'Bloc 4/4', 'the program drawn');
    const row = (label) => app.script(`return [...document.querySelectorAll('#modal-state .ins-row')]
      .find((r) => r.children[0].textContent === arguments[0])?.children[1].textContent ?? null`, label);
    const lineOf = (n) => app.driver.findElement({ css: `#editor-container .cm-line:nth-child(${n})` });
    await app.driver.actions().move({ origin: await lineOf(4) }).click().perform();
    await app.waitFor(async () => (await text(app, '#modal-state .ins-title')) === 'État modal au bloc N30', 'the card of line 4');
    assert.equal(await row('Cotes'), 'X/Z absolu · diamètre');
    assert.equal(await row('Avance'), 'F0.15 G99 · mm/tr');
    // The card follows the change where the cursor stands.
    await press(app, '#select-systeme-g option[value="C"]');
    await app.waitFor(async () => (await row('Cotes')) === 'G90 absolu · diamètre', 'the card under system C');
    assert.equal(await cursorLine(app), 4);
    // The viewer follows the first move after a change.
    await press(app, '#select-systeme-g option[value="A"]');
    await app.waitFor(async () => (await text(app, '#tp-mode')).includes('X/Z'), 'the viewer under system A');
    await app.driver.actions().move({ origin: await lineOf(3) }).click().perform();
    assert.equal(await cursorLine(app), 3);
    await app.waitFor(async () => (await text(app, '#tp-info')) === 'Bloc 1/4', 'the block of line 3');
  });

  test("the simulation's grid values never overlap, whatever the spacing of the grid", async () => {
    // 160 mm along Z on a drawing some 500 pixels wide: grid lines 10 mm, some 25 pixels, apart.
    await openTab(app, 'G0 X0 Z0\nG1 Z-160 F0.2\nG1 X20\nG0 Z0', 'long.nc');
    await app.waitFor(async () => (await text(app, '#tp-info')) === 'Bloc 4/4', 'drawn');
    // The grid's values drawn on the simulation's canvas (10 px type), each with its width.
    await app.script(`window.__gridValues = [];
      const fillText = CanvasRenderingContext2D.prototype.fillText;
      CanvasRenderingContext2D.prototype.fillText = function (text, x, y) {
        if (this.canvas.id === 'sim-canvas' && /^10px/.test(this.font)) window.__gridValues.push([String(text), x, y, this.measureText(text).width]);
        return fillText.apply(this, arguments);
      };`);
    await putCursor(app, 1, 4);
    await click(app, '#tp-simulate');
    await app.waitFor(() => app.script('return window.__gridValues.length > 0'), 'the grid drawn');
    const values = await app.script('return window.__gridValues');
    const along = (axis) => [...new Map(values.filter(([, x]) => (axis === 'x' ? x !== 4 : x === 4))
      .map((v) => [v.join(), v])).values()];
    const overlaps = [];
    const horizontal = along('x').sort((a, b) => a[1] - b[1]);
    for (let i = 1; i < horizontal.length; i += 1) {
      if (horizontal[i][2] === horizontal[i - 1][2] && horizontal[i - 1][1] + horizontal[i - 1][3] > horizontal[i][1]) overlaps.push([horizontal[i - 1][0], horizontal[i][0]]);
    }
    const vertical = along('y').sort((a, b) => a[2] - b[2]);
    for (let i = 1; i < vertical.length; i += 1) if (vertical[i][2] - vertical[i - 1][2] < 11) overlaps.push([vertical[i - 1][0], vertical[i][0]]);
    assert.ok(horizontal.length >= 3, JSON.stringify(values));
    assert.deepEqual(overlaps, []);
    await app.script('document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))');
  });
});
