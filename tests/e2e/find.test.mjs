// Find and replace in the real window: the panel on Ctrl+F with the
// selection, whole words, patterns and presets, replacing one and all with
// one undo, the history, Escape, F3, Ctrl+G, and patterns that would never end.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { makeSandbox, startApp } from './harness.mjs';
import { openTab } from './editor-support.mjs';
import {
  Key, click, counter, ctrl, editorKeys, editorText, marks, notices, select, selection, setField, waitCounter,
} from './find-support.mjs';

const visible = (app) => app.script('return !document.getElementById("search-panel").hidden');
const tick = (app, id, on = true) => app.script(
  'const box = document.getElementById(arguments[0]); if (box.checked !== arguments[1]) box.click();', id, on);
const waitMarks = (app, expected) => app.waitFor(
  async () => JSON.stringify(await marks(app)) === JSON.stringify(expected), `marks ${JSON.stringify(expected)}`);

describe('find and replace', () => {
  let sandbox;
  let app;
  before(async () => {
    sandbox = makeSandbox();
    app = await startApp(sandbox, { language: 'fr' });
    await app.waitFor(() => app.script('return !!window.__TORNIVEX_TEST_EDITOR__ && !!window.__tornivexPage'), 'the page');
  });
  after(async () => {
    await app?.quit();
    sandbox?.remove();
  });

  test('a pattern out of time says so, also as the first search of the window', async () => {
    await openTab(app, `${'X'.repeat(3000)}\nG0 X0\n`);
    await editorKeys(app, ctrl('f'));
    await click(app, '#sp-regex');
    // A runaway pattern: the engine may end such a search itself, saying only
    // "no match". The pattern comes in at once, as a paste puts it.
    await setField(app, 'sp-find', '(X+)+Y');
    await app.waitFor(async () => (await notices(app)).includes('Recherche abandonnée : le motif est trop lent sur ce texte'),
      'the time-out notice');
    assert.equal(await counter(app), '0/0');
    await click(app, '#sp-regex');
    await (await app.driver.findElement({ css: '#sp-find' })).sendKeys(Key.ESCAPE);
    assert.equal(await visible(app), false);
  });

  test('a new profile has no history; Ctrl+F takes the selection; whole words; Escape takes every mark away', async () => {
    await openTab(app, 'T1.5 X0\nT1.55 X1\n#1=5 #10=2\n');
    await app.script('document.getElementById("btn-replace").click()');
    assert.equal(await visible(app), true);
    await click(app, '[data-action="find.history"]');
    assert.equal(await app.script('return document.querySelector(".sp-dropdown").textContent'), 'Aucun historique');
    await click(app, '[data-action="find.history"]');
    await app.script('document.getElementById("btn-replace").click()');
    assert.equal(await visible(app), false);

    await select(app, 0, 4);
    await editorKeys(app, ctrl('f'));
    assert.equal(await app.script('return document.getElementById("sp-find").value'), 'T1.5');
    await waitCounter(app, '1/2');
    await waitMarks(app, [['T1.5', true], ['T1.5', false]]);
    await tick(app, 'sp-word');
    await waitCounter(app, '1/1');
    await waitMarks(app, [['T1.5', true]]);
    // A whole word may begin with a character that is not a letter.
    await setField(app, 'sp-find', '#1');
    await waitMarks(app, [['#1', true]]);

    await (await app.driver.findElement({ css: '#sp-find' })).sendKeys(Key.ESCAPE);
    assert.equal(await visible(app), false);
    assert.deepEqual(await marks(app), []);
    await tick(app, 'sp-word', false);
  });

  test('the find field keeps the panel size for one line and grows for more', async () => {
    await openTab(app, 'G0 X0\nG1 X1\n');
    await app.script('document.getElementById("btn-replace").click()');
    const size = () => app.script(`const box = document.getElementById('search-panel').getBoundingClientRect();
      return [Math.round(box.width), Math.round(box.height)];`);
    const [width, height] = await size();
    const field = await app.driver.findElement({ css: '#sp-find' });
    await field.sendKeys('G0');
    await waitCounter(app, '1/1');
    assert.deepEqual(await size(), [width, height]);
    await setField(app, 'sp-find', 'G0 X0 '.repeat(20));
    const taller = await size();
    assert.ok(taller[1] > height, `${taller[1]} > ${height}`);
    await setField(app, 'sp-find', 'G0');
    assert.deepEqual(await size(), [width, height]);
    await setField(app, 'sp-find', '');
    await app.script('document.getElementById("btn-replace").click()');
  });

  test('the panel follows its header when dragged', async () => {
    await app.script('document.getElementById("btn-replace").click()');
    const place = () => app.script(`const box = document.getElementById('search-panel').getBoundingClientRect();
      return [Math.round(box.left), Math.round(box.top)];`);
    const [left, top] = await place();
    const header = await app.driver.findElement({ css: '.sp-header .sp-title' });
    await app.driver.actions().move({ origin: header }).press().move({ origin: header, x: -200, y: 100 }).release().perform();
    assert.deepEqual(await place(), [left - 200, top + 100]);
    assert.equal(await app.script('return document.getElementById("search-panel").style.right'), 'auto');
    await app.script('document.getElementById("btn-replace").click()');
  });

  test('marks cover only the visible text; a tab shown again keeps no marks of a closed search', async () => {
    const many = Array.from({ length: 5000 }, (_, i) => `N${i} T1`).join('\n');
    const first = await openTab(app, many);
    await app.script('document.getElementById("btn-replace").click()');
    await setField(app, 'sp-find', 'T1');
    await waitCounter(app, '1/5000');
    await app.waitFor(async () => (await marks(app)).length > 0, 'marks');
    const drawn = (await marks(app)).length;
    assert.ok(drawn < 500, `${drawn} marks drawn`);
    // A selection of 200 characters or more is not taken as the find text.
    await select(app, 0, 250);
    await editorKeys(app, ctrl('f'));
    assert.equal(await app.script('return document.getElementById("sp-find").value'), 'T1');

    await openTab(app, 'G0 T1\n');
    await waitCounter(app, '1/1');
    await waitMarks(app, [['T1', true]]);
    await app.script('document.getElementById("btn-replace").click()');
    await app.script('window.__tornivexPage.callService("activateTab", arguments[0])', first);
    await app.waitFor(async () => (await editorText(app)) === many, 'the first tab back');
    assert.deepEqual(await marks(app), []);
  });

  test('a pattern with groups: "Tout" substitutes them in one undoable step, "Remplacer" puts the text as typed', async () => {
    await openTab(app, 'N1 T12\nN2 T3 X1\n');
    await click(app, '#btn-search');
    await tick(app, 'sp-regex');
    await setField(app, 'sp-find', '(T)(\\d+)');
    await setField(app, 'sp-replace', '$2');
    await waitCounter(app, '1/2');
    await click(app, '[data-action="find.replaceAll"]');
    await app.waitFor(async () => (await editorText(app)) === 'N1 12\nN2 3 X1\n', 'replaced all');
    await waitCounter(app, '0/0');
    await editorKeys(app, ctrl('z'));
    assert.equal(await editorText(app), 'N1 T12\nN2 T3 X1\n');
    await waitCounter(app, '1/2');

    // "Suivant" after a search goes to the second match, then round to the first.
    await click(app, '[data-action="find.next"]');
    assert.equal(await selection(app), 'T3');
    await click(app, '[data-action="find.next"]');
    assert.equal(await selection(app), 'T12');
    await waitMarks(app, [['T12', true], ['T3', false]]);
    await click(app, '[data-action="find.replace"]');
    await app.waitFor(async () => (await editorText(app)) === 'N1 $2\nN2 T3 X1\n', 'replaced one');
    // The search ran again, and "next" moved on from its first match.
    await waitCounter(app, '1/1');
    assert.equal(await selection(app), 'T3');

    // The history now holds the pattern.
    await click(app, '[data-action="find.history"]');
    assert.equal(await app.script('return document.querySelector(".sp-dropdown .sp-dd-item").textContent'), '(T)(\\d+)');
    await click(app, '#sp-count');
    assert.equal(await app.script('return document.querySelector(".sp-dropdown").hidden'), true);
  });

  test('"Remplacer" leaves a selection that only part of an alternative matches', async () => {
    await openTab(app, 'T1 X10 Z5\nT2\n');
    await setField(app, 'sp-find', 'T1|T2');
    await setField(app, 'sp-replace', 'T9');
    await select(app, 0, 9);
    await click(app, '[data-action="find.replace"]');
    await waitCounter(app, '2/2');
    assert.equal(await editorText(app), 'T1 X10 Z5\nT2\n');
    assert.equal(await selection(app), 'T2');
  });

  test('an invalid pattern shows 0/0 and no marks; the block-number preset marks every line', async () => {
    await openTab(app, 'N10 G0 X0\nN20 G1 Z-1\nN30 M30\n');
    await setField(app, 'sp-find', 'N\\d+');
    await waitCounter(app, '1/3');
    await setField(app, 'sp-find', '[');
    await waitCounter(app, '0/0');
    await waitMarks(app, []);
    await click(app, '[data-action="find.patterns"]');
    await app.driver.findElement({ xpath: '//div[contains(@class,"sp-dd-item")][text()="Numéros de bloc (N...)"]' }).click();
    await waitCounter(app, '1/3');
    await waitMarks(app, [['N10', true], ['N20', false], ['N30', false]]);
    assert.equal(await app.script('return document.getElementById("sp-regex").checked'), true);
    // The marks follow the text as it changes.
    await app.script(`window.__tornivexPage.appState.editorView.dispatch({
      changes: { from: 0, insert: 'N5 G0\\n' }, userEvent: 'input' });`);
    await waitMarks(app, [['N5', true], ['N10', false], ['N20', false], ['N30', false]]);
    assert.equal(await counter(app), '1/4');
  });

  test('a pattern that would run for ever leaves the window free and reports its time-out', async () => {
    await openTab(app, `${'X'.repeat(60)}\nG0 X0\n`);
    await setField(app, 'sp-find', '(X+)+Y');
    // The window answers and takes keys while the pattern runs.
    await select(app, 61, 61);
    await editorKeys(app, 'Z');
    assert.equal((await editorText(app)).split('\n')[1], 'ZG0 X0');
    await app.waitFor(async () => (await notices(app)).some((n) => n.startsWith('Recherche abandonnée')), 'the time-out notice');
    assert.ok((await notices(app)).includes('Recherche abandonnée : le motif est trop lent sur ce texte'));
    assert.equal(await counter(app), '0/0');
    assert.deepEqual(await marks(app), []);
    // The next search works.
    await setField(app, 'sp-find', 'G0');
    await waitCounter(app, '1/1');
  });

  test('F3 and Shift+F3 step in the page\'s own panel, Escape closes it; Ctrl+G asks for a line', async () => {
    await openTab(app, 'T1 X0\nT1 X1\nT1 X2');
    const ownPanel = () => app.script('return document.querySelector("#editor-container .cm-panels") === null');
    if (await visible(app)) await click(app, '#search-panel .sp-close');
    await click(app, '.cm-content');
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys(Key.HOME).keyUp(Key.CONTROL)
      .keyDown(Key.SHIFT).sendKeys(Key.ARROW_RIGHT, Key.ARROW_RIGHT).keyUp(Key.SHIFT).perform();
    assert.equal(await selection(app), 'T1');
    await app.driver.actions().sendKeys(Key.F3).perform();
    await app.waitFor(() => visible(app), 'the panel shown');
    assert.equal(await app.script('return document.getElementById("sp-find").value'), 'T1');
    await waitCounter(app, '2/3');
    const selected = () => app.script(`const { state } = window.__tornivexPage.appState.editorView;
      return [state.selection.main.from, state.selection.main.to]`);
    assert.deepEqual(await selected(), [6, 8]);
    const field = await app.driver.findElement({ css: '#sp-find' });
    await field.sendKeys(Key.F3);
    await waitCounter(app, '3/3');
    await field.sendKeys(Key.chord(Key.SHIFT, Key.F3));
    await waitCounter(app, '2/3');
    assert.deepEqual(await selected(), [6, 8]);
    assert.equal(await ownPanel(), true);
    await field.sendKeys(Key.ESCAPE);
    assert.equal(await visible(app), false);

    await editorKeys(app, ctrl('g'));
    const prompt = await app.driver.wait(() => app.driver.switchTo().alert().catch(() => null), 5000);
    assert.equal(await prompt.getText(), 'Aller à la ligne (1-3) :');
    await prompt.dismiss();                  // Escape
    assert.deepEqual(await selected(), [6, 8]);
    assert.equal(await ownPanel(), true);
  });

  test('F3 and Shift+F3 go on from the cursor, wherever the keys or a click put it', async () => {
    await openTab(app, 'T1 X0\nT1 X1\nT1 X2\nT1 X3');
    await editorKeys(app, ctrl('f'));
    await setField(app, 'sp-find', 'T1');
    await waitCounter(app, '1/4');
    const field = await app.driver.findElement({ css: '#sp-find' });
    await field.sendKeys(Key.ENTER);
    await field.sendKeys(Key.ENTER);
    await waitCounter(app, '3/4');
    const selected = () => app.script(`const { state } = window.__tornivexPage.appState.editorView;
      return [state.selection.main.from, state.selection.main.to]`);
    assert.deepEqual(await selected(), [12, 14]);
    const held = (modifier) => (key) => app.driver.actions().keyDown(modifier).sendKeys(key).keyUp(modifier).perform();
    const withCtrl = held(Key.CONTROL);
    const withShift = held(Key.SHIFT);
    // A click 100 pixels into a line puts the cursor at its end, clear of the panel.
    const clickLine = async (index) => {
      const line = (await app.driver.findElements({ css: '.cm-content .cm-line' }))[index];
      const { width } = await line.getRect();
      await app.driver.actions().move({ origin: line, x: 100 - Math.floor(width / 2), y: 0 }).click().perform();
    };
    await clickLine(0);
    const next = () => app.driver.actions().sendKeys(Key.F3).perform();
    const previous = () => withShift(Key.F3);
    for (const [move, step, count, match] of [
      [() => withCtrl(Key.HOME), next, '1/4', [0, 2]],
      [() => clickLine(2), next, '4/4', [18, 20]],
      [() => clickLine(1), previous, '2/4', [6, 8]],
      [() => withCtrl(Key.END), previous, '4/4', [18, 20]],
    ]) {
      await move();
      await step();
      await waitCounter(app, count);
      assert.deepEqual(await selected(), match);
    }
    // The panel's own steps go on from the match shown.
    await field.sendKeys(Key.ENTER);
    await waitCounter(app, '1/4');
    assert.deepEqual(await selected(), [0, 2]);
  });
});
