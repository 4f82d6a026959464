// The frame's fit in the real window, in French and in English, at the
// window's default size (1280 × 800) and at 1024 × 700: nothing the user needs
// in the top bar, the ribbon or the tool-path header is clipped or of zero
// size, the ribbon's secondary buttons lose their labels first; the status bar
// and the path bar without a program; every symbol the page shows is drawn
// with a real glyph; pictures of the frame in both themes are saved.

import assert from 'node:assert/strict';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { after, before, describe, test } from 'node:test';

import { makeSandbox, root, startApp } from './harness.mjs';

const { By, Key } = createRequire(join(root, 'ui', 'package.json'))('selenium-webdriver');

// Lines 7 and 8 are not drawn: the header shows the "⚠ 2 blocs non tracés" badge.
const PROGRAM = [
  'O0001', 'N10 G18 G21 G40 G99', 'N20 T0101 ; EBAUCHE', 'N30 G96 S180 M3', 'N40 G0 X50 Z2',
  'N50 G1 X40 Z-20 F0.25', 'N60 G2 X40 Z-40 R1', 'N70 G28 U0 W0', '', 'N80 T0202 ; FINITION',
  'N90 G0 X30 Z2', 'N100 G1 Z-10 F0.1', 'N110 G3 X40 Z-15 R5', 'N120 M30',
].join('\n');

const SIZES = [[1280, 800], [1024, 700]];

// What the user needs to see, by selector: each one shown, wider than zero,
// inside its bar, and its text not cut.
const NEEDED = {
  '#toolbar': ['#tb-mode', '#tb-qa', '#ribbon-tabs .rtab', '#btn-search', '#select-dialect', '#ai-badge',
    '#ai-badge .ai-badge-label', '#btn-journal', '#btn-avis', '#btn-info', '#btn-search .search-lbl'],
  '#ribbon': ['.rpane.on .rb', '#fold-ribbon'],
  '#toolpath-header': ['.toolpath-title', '#tp-simulate', '#tp-fit', '#tp-legend', '#tp-legend > *', '#tp-info'],
};

// The failures of the measure: [bar, selector, what is wrong] for each element
// of NEEDED that is hidden, empty, outside its bar or whose text is cut; an
// element hidden on purpose by the frame's width rules (display: none inside a
// shown bar) is left out only for the labels that may go.
const MEASURE = `
  const [needed, mayGo] = arguments;
  const failures = [];
  for (const [bar, selectors] of Object.entries(needed)) {
    const box = document.querySelector(bar).getBoundingClientRect();
    for (const selector of selectors) {
      const elements = [...document.querySelector(bar).querySelectorAll(selector)];
      if (elements.length === 0) failures.push([bar, selector, 'absent']);
      for (const element of elements) {
        const where = selector + (element.id ? '#' + element.id : '') + ' ' + JSON.stringify(element.textContent.trim().slice(0, 30));
        if (element.getClientRects().length === 0) {
          if (!mayGo.some((s) => element.matches(s))) failures.push([bar, where, 'not shown']);
          continue;
        }
        const r = element.getBoundingClientRect();
        if (r.width < 1 || r.height < 1) failures.push([bar, where, 'zero size ' + r.width + 'x' + r.height]);
        if (r.left < box.left - 0.5 || r.right > box.right + 0.5) failures.push([bar, where, 'outside its bar ' + r.left + '-' + r.right + ' of ' + box.left + '-' + box.right]);
        if (element.scrollWidth > element.clientWidth + 1) {
          failures.push([bar, where, 'text cut ' + element.scrollWidth + ' > ' + element.clientWidth]);
        }
      }
    }
  }
  return failures;`;

// What the frame hides on purpose when the window is narrow: labels of
// buttons that keep their icon and tooltip, the feedback button (the help
// holds it too) and the tool-path area's title.
const MAY_GO = ['.rb .rb-lbl', '.tb-lbl', '.search-lbl', '#btn-avis', '.toolpath-title'];

async function resize(app, width, height) {
  await app.driver.manage().window().setRect({ width, height });
  await app.waitFor(() => app.script('return innerWidth === arguments[0] && innerHeight === arguments[1]', width, height), `${width} × ${height}`);
  // Two frames: the layout of the new size is done.
  await app.driver.executeAsyncScript('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));');
}

for (const language of ['fr', 'en']) {
  describe(`the frame fits the window (${language})`, () => {
    let sandbox;
    let app;
    before(async () => {
      sandbox = makeSandbox();
      app = await startApp(sandbox, { language });
      await app.waitFor(() => app.script('return !!window.__TORNIVEX_TEST_EDITOR__'), 'the page');
    });
    after(async () => {
      await app?.quit();
      sandbox?.remove();
    });

    test('without a program: no dialect, no path bar, the checks field titled', async () => {
      assert.deepEqual(await app.script(`
        const $ = (id) => document.getElementById(id);
        return {
          dialect: [$('status-dialect').textContent, $('status-dialect').getClientRects().length],
          pathBar: $('breadcrumb').getClientRects().length,
          checks: $('status-diagnostics').title,
        };`), {
        dialect: ['', 0],
        pathBar: 0,
        checks: language === 'fr' ? 'Contrôles du programme' : 'Program checks',
      });
    });

    test('every symbol of the page is drawn with a real glyph', async () => {
      // Each symbol drawn in the page's font, against characters no font has:
      // a missing glyph draws the same box (or nothing) whatever the character.
      const missing = await app.script(`
        const font = '32px ' + getComputedStyle(document.body).fontFamily;
        const picture = (text) => {
          const canvas = document.createElement('canvas');
          canvas.width = 48;
          canvas.height = 48;
          const c = canvas.getContext('2d');
          c.font = font;
          c.fillStyle = '#000';
          c.fillText(text, 4, 38);
          return Array.from(c.getImageData(0, 0, 48, 48).data).join(',');
        };
        const absent = ['\\u0378', '\\u{10FFFD}', '\\u{E01EF}'].map(picture);
        const empty = picture('');
        return ['🗎', '📂', '🏭', '⏮', '⏭', '⏯', '🔁', '⌂', '⇤', '⇥', '◀', '▶', '↻', '⚠', '✓']
          .filter((symbol) => { const p = picture(symbol); return p === empty || absent.includes(p); });`);
      assert.deepEqual(missing, []);
    });

    for (const [width, height] of SIZES) {
      test(`${width} × ${height}: the top bar, the ribbon and the tool-path header with both side panels open`, async () => {
        if (!(await app.script('return document.getElementById("panel-left").classList.contains("collapsed") === false'))) {
          await app.driver.executeAsyncScript(`const [program, done] = arguments;
            window.__TORNIVEX_TEST_EDITOR__.openTab(program, null, 'essai.nc').then(() => done(true), (e) => done(String(e)));`, PROGRAM);
          await app.script('window.__TORNIVEX_TEST_EDITOR__.appState.editorView.focus()');
          await app.driver.actions().keyDown(Key.CONTROL).sendKeys('t').keyUp(Key.CONTROL).perform();
          await app.waitFor(() => app.script('return !!document.querySelector("#tp-legend .tp-honnete")'), 'the tool path');
          await app.driver.actions().keyDown(Key.CONTROL).sendKeys('b').keyUp(Key.CONTROL).perform();
          await app.driver.actions().keyDown(Key.CONTROL).sendKeys('j').keyUp(Key.CONTROL).perform();
          await app.waitFor(() => app.script(`return ['panel-left', 'panel-right'].every((id) => !document.getElementById(id).classList.contains('collapsed'))`), 'both side panels');
        }
        await resize(app, width, height);
        // The model server is looked for at start: its badge then says so.
        await app.waitFor(() => app.script('return document.querySelector("#ai-badge .ai-badge-label").textContent !== arguments[0]',
          language === 'fr' ? 'IA locale' : 'Local AI'), 'the AI badge');
        for (const pane of ['fichier', 'edition', 'programme', 'affichage']) {
          await app.driver.findElement(By.css(`.rtab[data-pane="${pane}"]`)).click();
          assert.deepEqual(await app.script(MEASURE, NEEDED, MAY_GO), [], `pane ${pane}`);
        }
        // The ribbon's secondary buttons ("lp") lose their labels before the others.
        const labels = await app.script(`return [...document.querySelectorAll('#ribbon .rb-lbl')]
          .map((e) => [e.closest('.lp') ? 'lp' : 'other', getComputedStyle(e).display !== 'none'])`);
        if (labels.some(([kind, shown]) => kind === 'other' && !shown)) {
          assert.deepEqual(labels.filter(([kind, shown]) => kind === 'lp' && shown), []);
        }
        // The badge of blocks not drawn is whole and readable.
        const badge = await app.script(`const b = document.querySelector('#tp-legend .tp-honnete').getBoundingClientRect();
          const h = document.getElementById('toolpath-header').getBoundingClientRect();
          return [b.width > 20, b.left >= h.left, b.right <= h.right, b.top >= h.top - 0.5, b.bottom <= h.bottom + 0.5]`);
        assert.deepEqual(badge, [true, true, true, true, true]);
        if (width === 1280) {
          // The frame in both themes: the light one, then the dark one again.
          await app.screenshot(`layout-${language}-${width}x${height}-dark.png`);
          const theme = async (name) => {
            await app.driver.actions().keyDown(Key.CONTROL).keyDown(Key.SHIFT).sendKeys('t').keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform();
            await app.waitFor(() => app.script('return document.body.classList.contains(arguments[0])', `theme-${name}`), `the ${name} theme`);
          };
          await theme('light');
          await app.screenshot(`layout-${language}-${width}x${height}-light.png`);
          await theme('dark');
        }
      });
    }
  });
}
