// Nothing overwritten in the real window, every question answered "no": a
// copy under a name that is taken, a file changed on disk in a way its time
// alone does not tell, names that would leave their folder, a UTF-16 file.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { makeSandbox, root } from './harness.mjs';
import { noteQuestions, questions, shownTitles, startIn, tabs } from './files-support.mjs';

const require = createRequire(join(root, 'ui', 'package.json'));
const { By, Key } = require('selenium-webdriver');

const openPath = (app, path) => app.script('return window.__tornivexPage.callService("openFileFromPath", arguments[0])', path);
const logLines = (app) => app.script('return [...document.querySelectorAll("#activity-log-editor .log-message")].map((e) => e.textContent)');

// Ctrl+`key` from the real keyboard, in the element that has the focus.
const ctrl = (app, key) => app.driver.actions().keyDown(Key.CONTROL).sendKeys(key).keyUp(Key.CONTROL).perform();

// Clicks the editor and puts `text` at the end of its text with the real keyboard.
async function typeAtEnd(app, text) {
  await app.driver.findElement(By.css('.cm-content')).click();
  await app.driver.actions().keyDown(Key.CONTROL).sendKeys(Key.END).keyUp(Key.CONTROL).sendKeys(text).perform();
}

// Double-clicks the title of the tab named `title` and types `typed` and Enter
// into the field, whose text comes selected.
async function renameTab(app, title, typed) {
  const element = await app.driver.findElement(By.xpath(`//*[@id="tab-bar"]//span[@class="tab-title" and text()="${title}"]`));
  await app.driver.actions().doubleClick(element).perform();
  const field = await app.driver.findElement(By.css('.tab-rename-input'));
  await app.waitFor(() => app.script('return document.activeElement === document.querySelector(".tab-rename-input")'), 'the field');
  await field.sendKeys(typed, Key.ENTER);
}

// `path`'s time set by the system's own tool, to the nanosecond.
const setTime = (path, time) => execFileSync('touch', ['-m', '-d', `@${time}`, path]);
const timeOf = (path) => {
  const ns = statSync(path, { bigint: true }).mtimeNs;
  return { seconds: ns / 1000000000n, nanos: ns % 1000000000n };
};

describe('nothing overwritten', () => {
  let sandbox;
  let app;
  before(async () => {
    sandbox = makeSandbox();
    app = await startIn(sandbox, 'fr', { dialogs: { ask: false, open: join(sandbox.work, 'u16.nc'), save: join(sandbox.work, 'v..2.mpf') } });
    // Every question the page asks is noted; the test answers "no" to all.
    await noteQuestions(app);
  });
  after(async () => {
    await app?.quit();
    sandbox?.remove();
  });

  test('a copy under the name of an existing program asks before replacing it', async () => {
    const a = join(sandbox.work, 'a.nc');
    const b = join(sandbox.work, 'b.nc');
    writeFileSync(a, 'N10 G0 X0\n');
    writeFileSync(b, 'AUTRE PROGRAMME\n');
    assert.equal(await openPath(app, a), true);
    await renameTab(app, 'a.nc', 'b');
    await app.waitFor(() => app.script('return !document.getElementById("modal-rename-overlay").hidden'), 'the rename dialog');
    await app.driver.findElement(By.id('modal-rename-copy')).click();
    await app.waitFor(async () => (await shownTitles(app)).includes('b.nc'), 'the copy');
    await typeAtEnd(app, 'M30');
    await ctrl(app, 's');
    await app.waitFor(async () => (await questions(app)).length === 1, 'the question');
    assert.equal((await questions(app))[0], '« b.nc » existe déjà sur le disque.\n\n'
      + 'Le remplacer ? La version du disque sera gardée dans les versions précédentes (Ctrl+Maj+H).');
    // Save all asks the same.
    await app.driver.actions().keyDown(Key.CONTROL).keyDown(Key.SHIFT).sendKeys('S').keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform();
    await app.waitFor(async () => (await questions(app)).length === 2, 'the question of save all');
    assert.equal(readFileSync(b, 'utf8'), 'AUTRE PROGRAMME\n');
    assert.equal(readFileSync(a, 'utf8'), 'N10 G0 X0\n');
    const [tab] = await tabs(app);
    assert.equal(tab.modified, true);
    assert.equal(tab.content, 'N10 G0 X0\nM30');
  });

  test('a change on disk is noticed by its time to the nanosecond, older or not, by its size and by its text', async () => {
    const p = join(sandbox.work, 'p.nc');
    const reference = '%\nN10 G0 X0\n';
    writeFileSync(p, reference);
    setTime(p, '1700000000.250000000');
    assert.equal(await openPath(app, p), true);
    await typeAtEnd(app, 'M30');
    const cases = [
      // another program's text of the same size, dated back to the very time the tab saw
      ['same time, same size, other text', '%\nN10 G0 X9\n', '1700000000.250000000'],
      // the tab's own text again, touched within the same second
      ['the nanoseconds alone', reference, '1700000000.250000001'],
      // an older copy, as an unzip or a copy that keeps times leaves it
      ['an older time', '%\nN10 G0\n', '1600000000.000000000'],
    ];
    for (const [name, text, time] of cases) {
      writeFileSync(p, text);
      setTime(p, time);
      const asked = (await questions(app)).length;
      await ctrl(app, 's');
      await app.waitFor(async () => (await questions(app)).length === asked + 1, `the question: ${name}`);
      assert.equal((await questions(app)).at(-1), '« p.nc » a été modifié sur le disque depuis que vous l\'avez ouvert.\n\n'
        + 'Enregistrer quand même ? La version du disque sera gardée dans les versions précédentes (Ctrl+Maj+H).', name);
      assert.equal(readFileSync(p, 'utf8'), text, name);
      const { seconds, nanos } = timeOf(p);
      assert.equal(`${seconds}.${String(nanos).padStart(9, '0')}`, time, name);
      // Back to what the tab read: its next save asks nothing.
      writeFileSync(p, reference);
      setTime(p, '1700000000.250000000');
    }
    const asked = (await questions(app)).length;
    await ctrl(app, 's');
    await app.waitFor(() => readFileSync(p, 'utf8') === `${reference}M30`, 'the save');
    assert.equal((await questions(app)).length, asked);
  });

  test('a name holding "/" or ".." is refused in the rename, the new program and the save forms', async () => {
    const files = () => readdirSync(sandbox.work).sort();
    const before = files();
    const refusal = (name) => `Nom refusé : « ${name} ». Un nom de programme ne peut contenir ni « / », ni « .. », ni caractère nul.`;

    await renameTab(app, 'p.nc', '../evade');
    await app.waitFor(async () => (await logLines(app)).includes(refusal('../evade.nc')), 'the rename refused');
    assert.equal(await app.script('return document.getElementById("modal-rename-overlay").hidden'), true);
    assert.ok((await shownTitles(app)).includes('p.nc'));

    await ctrl(app, 'n');
    await app.waitFor(() => app.script('return document.activeElement?.id === "modal-filename-input"'), 'the new-program form');
    await app.driver.findElement(By.id('modal-filename-input')).sendKeys('sous/../../x', Key.ENTER);
    await app.waitFor(async () => (await logLines(app)).includes(refusal('sous/../../x')), 'the new name refused');
    assert.equal(await app.script('return document.getElementById("modal-overlay").hidden'), false);
    assert.equal((await tabs(app)).length, 2);

    const field = await app.driver.findElement(By.id('modal-filename-input'));
    await field.sendKeys(Key.chord(Key.CONTROL, 'a'), Key.BACK_SPACE);
    await field.sendKeys('neuf', Key.ENTER);
    await app.waitFor(async () => (await shownTitles(app)).includes('neuf.mpf'), 'the new program');
    await app.waitFor(async () => (await tabs(app)).find((t) => t.active)?.title === 'neuf.mpf', 'its tab shown');
    await typeAtEnd(app, 'G0');
    await ctrl(app, 's');
    await app.waitFor(async () => (await logLines(app)).includes(refusal('v..2.mpf')), 'the saved name refused');
    assert.equal((await tabs(app)).find((t) => t.title === 'neuf.mpf').filePath, null);
    assert.deepEqual(files(), before);
    assert.equal(existsSync(join(sandbox.base, 'evade.nc')), false);
  });

  test('a UTF-16 file is refused with its reason, never opened as Windows-1252', async () => {
    const path = join(sandbox.work, 'u16.nc');
    const bytes = Buffer.concat([Buffer.from([0xFF, 0xFE]), Buffer.from('N10 G0 X0\r\n', 'utf16le')]);
    writeFileSync(path, bytes);
    const count = (await tabs(app)).length;
    await app.driver.findElement(By.css('.cm-content')).click();
    await ctrl(app, 'o');
    await app.waitFor(async () => (await logLines(app)).includes(`Ouverture impossible : Impossible de lire ${path} : `
      + 'fichier en UTF-16, encodage non pris en charge (enregistrez-le en UTF-8 ou en Windows-1252)'), 'the refusal');
    assert.equal((await tabs(app)).length, count);
    assert.deepEqual(readFileSync(path), bytes);
  });
});
