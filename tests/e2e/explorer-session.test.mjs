// The explorer and the session across restarts: the remembered root and open
// folders, unknown extensions greyed, the tabs restored with the last active
// one, then the launch files opened after them.

import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { test } from 'node:test';

import { makeSandbox, root as repository } from './harness.mjs';
import { backupNow, shownTitles, startIn, tabs, waitForTitles } from './files-support.mjs';

const { By, Key } = createRequire(join(repository, 'ui', 'package.json'))('selenium-webdriver');

const treeItems = (app) => app.script(`
  return [...document.querySelectorAll('#file-browser .file-item')].map((e) => [
    e.querySelector('.file-name').textContent, e.className, e.querySelector('.file-indent').className]);`);

// The rows drawn: their names and places.
const drawn = (app) => app.script(`
  return [...document.querySelectorAll('#file-browser .file-item')].map((e) => [
    e.querySelector('.file-name').textContent, e.offsetTop]);`);

// A folder of `count` programs, with a text file listed first.
function largeFolder(sandbox, count) {
  const root = join(sandbox.work, 'programmes');
  mkdirSync(root);
  writeFileSync(join(root, 'aaa.txt'), 'texte\n');
  const names = Array.from({ length: count }, (_, i) => `P${String(i).padStart(3, '0')}.nc`);
  for (const name of names) writeFileSync(join(root, name), `N10 ${name}\n`);
  return { root, names };
}

const clickItem = (app, name) => app.script(`
  [...document.querySelectorAll('#file-browser .file-item')].find((e) => e.querySelector('.file-name').textContent === arguments[0]).click();`, name);

test('the explorer remembers its root and open folders; the session comes back with its last tab, then launch files', async () => {
  const sandbox = makeSandbox();
  let app;
  try {
    const root = join(sandbox.work, 'programmes');
    mkdirSync(join(root, 'Tour1', 'sous', 'profond', 'bas'), { recursive: true });
    writeFileSync(join(root, 'A.MPF'), 'N10 A\n');
    writeFileSync(join(root, 'notes.txt'), 'texte\n');
    writeFileSync(join(root, 'Tour1', 'p.nc'), 'N10 P\n');
    writeFileSync(join(root, 'Tour1', 'sous', 'profond', 'bas', 'q.nc'), 'N10 Q\n');
    const launched = join(sandbox.work, 'lance.mpf');
    writeFileSync(launched, 'N10 L\n');

    app = await startIn(sandbox, 'fr', { dialogs: { open: root } });
    assert.equal(await app.script('return document.querySelector("#file-browser .vide-une-ligne").textContent.startsWith("Aucun dossier ouvert.")'), true);
    await app.script('document.getElementById("explorer-open-initial").click()');
    await app.waitFor(() => app.script('return !!document.querySelector("#file-browser .file-tree")'), 'the tree');
    assert.deepEqual(await treeItems(app), [
      ['Tour1', 'file-item folder', 'file-indent'],
      ['A.MPF', 'file-item file', 'file-indent'],
      ['notes.txt', 'file-item file disabled', 'file-indent'],
    ]);
    await clickItem(app, 'notes.txt');
    await clickItem(app, 'A.MPF');
    await waitForTitles(app, ['A.MPF']);
    for (const name of ['Tour1', 'sous', 'profond', 'bas']) {
      await app.waitFor(() => app.script(`return [...document.querySelectorAll('#file-browser .file-name')].some((e) => e.textContent === arguments[0])`, name), name);
      await clickItem(app, name);
    }
    await app.waitFor(() => app.script(`return [...document.querySelectorAll('#file-browser .file-name')].some((e) => e.textContent === 'q.nc')`), 'q.nc');
    await clickItem(app, 'p.nc');
    await clickItem(app, 'q.nc');
    await waitForTitles(app, ['A.MPF', 'p.nc', 'q.nc']);
    // p.nc was last active; the first backup of this state is written at once or at the next tick.
    await app.script(`[...document.querySelectorAll('#tab-bar .tab')].find((e) => e.textContent.includes('p.nc')).click()`);
    await app.waitFor(() => app.script('return localStorage.getItem("tornivex_activeTabPath") === arguments[0]', join(root, 'Tour1', 'p.nc')), 'remembered');
    await backupNow(app);
    await app.quit();

    app = await startIn(sandbox, 'fr', { args: [launched] });
    await waitForTitles(app, ['A.MPF', 'p.nc', 'q.nc', 'lance.mpf']);
    assert.equal((await tabs(app)).at(-1).active, true);
    await app.waitFor(() => app.script(`return [...document.querySelectorAll('#file-browser .file-name')].some((e) => e.textContent === 'q.nc')`), 'folders reopened');
    const items = await treeItems(app);
    assert.deepEqual(items.map(([name, , indent]) => [name, indent]), [
      ['Tour1', 'file-indent'], ['sous', 'file-indent level-1'], ['profond', 'file-indent level-2'],
      ['bas', 'file-indent level-3'], ['q.nc', 'file-indent level-3'], ['p.nc', 'file-indent level-1'],
      ['A.MPF', 'file-indent'], ['notes.txt', 'file-indent'],
    ]);
    assert.deepEqual(items.filter(([, cls]) => cls.includes('expanded')).map(([name]) => name), ['Tour1', 'sous', 'profond', 'bas']);
    assert.ok(items.find(([name]) => name === 'lance.mpf') === undefined);
    await backupNow(app);
    await app.quit();

    // The restored order without launch file: the last active tab comes back.
    app = await startIn(sandbox, 'fr');
    await app.waitFor(async () => (await tabs(app)).length === 4, 'four tabs');
    await app.waitFor(async () => (await tabs(app)).find((t) => t.active)?.title === 'lance.mpf', 'last active');
    assert.deepEqual(await shownTitles(app), ['A.MPF', 'p.nc', 'q.nc', 'lance.mpf']);
  } finally {
    await app?.quit();
    sandbox.remove();
  }
});

test('a large folder scrolled shows the rows in view, in order, each opening its program', async () => {
  const sandbox = makeSandbox();
  let app;
  try {
    const { root, names } = largeFolder(sandbox, 400);
    app = await startIn(sandbox, 'fr', { dialogs: { open: root } });
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys('b').keyUp(Key.CONTROL).perform();
    await app.click('#explorer-open-initial');
    // Whether each row drawn stands at its place in the whole list.
    const inOrder = (rows) => {
      const all = ['aaa.txt', ...names];
      const first = all.indexOf(rows[0][0]);
      const height = rows[1][1] - rows[0][1];
      return height > 0 && rows.every(([name, top], i) => name === all[first + i] && top === (first + i) * height);
    };
    await app.waitFor(async () => (await drawn(app)).length > 0, 'the tree');
    // A press on the folder's name above the rows, then keys, as a user scrolls the panel with the keyboard.
    await app.click('#file-browser .explorer-root-path');
    for (const [key, shows] of [[Key.END, 'P399.nc'], [Key.PAGE_UP, 'P355.nc'], [Key.PAGE_UP, 'P330.nc'], [Key.HOME, 'aaa.txt'], [Key.END, 'P399.nc']]) {
      await app.driver.actions().sendKeys(key).perform();
      await app.waitFor(async () => (await drawn(app)).some(([name]) => name === shows), shows);
      const rows = await drawn(app);
      assert.ok(rows.length < 200, `${rows.length} rows drawn`);
      assert.ok(inOrder(rows), JSON.stringify(rows));
    }
    await (await app.driver.findElement(By.xpath('//*[@id="file-browser"]//span[@class="file-name" and text()="P399.nc"]'))).click();
    await waitForTitles(app, ['P399.nc']);
  } finally {
    await app?.quit();
    sandbox.remove();
  }
});

test('after a click on a row, the keys go on scrolling the panel once that row is drawn anew', async () => {
  const sandbox = makeSandbox();
  let app;
  try {
    const { root } = largeFolder(sandbox, 400);
    mkdirSync(join(root, 'Dossier'));
    writeFileSync(join(root, 'Dossier', 'x.nc'), 'N10 X\n');
    app = await startIn(sandbox, 'fr', { dialogs: { open: root } });
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys('b').keyUp(Key.CONTROL).perform();
    await app.click('#explorer-open-initial');
    await app.waitFor(async () => (await drawn(app)).length > 0, 'the tree');
    // Whether the row `name` stands whole in the panel's view.
    const inView = (name) => app.script(`
      const row = [...document.querySelectorAll('#file-browser .file-name')].find((e) => e.textContent === arguments[0]);
      if (!row) return false;
      const box = row.getBoundingClientRect();
      const view = row.closest('.panel-body').getBoundingClientRect();
      return box.top >= view.top && box.bottom <= view.bottom;`, name);
    const keysShow = async (...steps) => {
      for (const [key, shows] of steps) {
        await app.driver.actions().sendKeys(key).perform();
        await app.waitFor(() => inView(shows), shows);
      }
    };
    const clickName = async (name) => (await app.driver.findElement(
      By.xpath(`//*[@id="file-browser"]//span[@class="file-name" and text()="${name}"]`))).click();
    // The greyed row opens nothing; scrolled out of view, it is taken out of the document.
    await clickName('aaa.txt');
    await keysShow([Key.END, 'P399.nc'], [Key.HOME, 'aaa.txt']);
    // A folder opened: every row is drawn anew.
    await clickName('Dossier');
    await app.waitFor(async () => (await drawn(app)).some(([name]) => name === 'x.nc'), 'the folder open');
    await keysShow([Key.END, 'P399.nc'], [Key.HOME, 'Dossier']);
    // The folder chosen again: the tree is read anew, its buttons with it.
    await keysShow([Key.END, 'P399.nc']);
    await app.click('#explorer-change-folder');
    await app.waitFor(async () => !(await drawn(app)).some(([name]) => name === 'x.nc'), 'the tree read again');
    await keysShow([Key.HOME, 'Dossier'], [Key.END, 'P399.nc']);
  } finally {
    await app?.quit();
    sandbox.remove();
  }
});
