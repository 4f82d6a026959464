// Typed work is never lost in the real window: closing the window as a window
// manager does (the tabs backed up, edits held outside the tabs asked about),
// keys typed while a save writes, Ctrl+S over a comparison, "Recharger" and a
// replacement across tabs undone in inactive tabs, keys after a new program,
// Ctrl+Shift+U from the keyboard, and a fleet's side-by-side comparison when
// an entry of the list is removed.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, utimesSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { after, before, beforeEach, describe, test } from 'node:test';

import { makeSandbox, root } from './harness.mjs';
import { click, refocus, startIn, tabs, visibleToasts } from './files-support.mjs';
import { captureDialogs, dialogs, setField, setScope } from './find-support.mjs';
import { WORKSPACE_EDITOR_VIEW } from './editor-support.mjs';

const { By, Key } = createRequire(join(root, 'ui', 'package.json'))('selenium-webdriver');

const page = 'window.__tornivexPage';
const editorText = (app) => app.script(`return ${page}.appState.editorView.state.doc.toString()`);
const waitEditorText = (app, expected) => app.waitFor(async () => (await editorText(app)) === expected, `editor text ${JSON.stringify(expected)}`);
const activeTitle = (app) => app.script(`const { appState } = ${page}; return appState.tabs.find((t) => t.id === appState.activeTabId)?.title`);

// The editor of the active tab shown, with the keyboard's focus at the start or end of its text.
async function focusEditor(app, at = 'end') {
  await app.waitFor(() => app.script(`return !!${page}.appState.editorView && !${page}.appState.showWelcome`), 'the editor');
  await app.driver.findElement(By.css('#editor-container .cm-content')).click();
  await app.driver.actions().keyDown(Key.CONTROL).sendKeys(at === 'end' ? Key.END : Key.HOME).keyUp(Key.CONTROL).perform();
}

// Keys sent to whatever has the keyboard's focus.
const typeKeys = (app, ...keys) => app.driver.actions().sendKeys(...keys).perform();
const chord = (app, modifiers, key) => {
  let actions = app.driver.actions();
  for (const m of modifiers) actions = actions.keyDown(m);
  actions = actions.sendKeys(key);
  for (const m of [...modifiers].reverse()) actions = actions.keyUp(m);
  return actions.perform();
};

// Shows the tab titled `title` with a click on it in the tab bar.
async function showTab(app, title) {
  await app.script(`[...document.querySelectorAll('#tab-bar .tab-title')].find((e) => e.textContent === arguments[0]).click()`, title);
  await app.waitFor(async () => (await activeTitle(app)) === title
    && app.script(`return ${page}.appState.editorView?.state.doc.toString() === ${page}.appState.tabs.find((t) => t.title === arguments[0]).content`, title),
  `tab ${title} shown`);
}

// Opens the files of `paths` in tabs, as the launch of the window does.
async function openFiles(app, paths) {
  for (const path of paths) await app.script(`return ${page}.callService('openFileFromPath', arguments[0])`, path);
  await app.waitFor(async () => (await tabs(app)).length === paths.length, 'the tabs');
}

const laterOnDisk = (path, text) => {
  writeFileSync(path, text);
  const at = Date.now() / 1000 + 60;
  utimesSync(path, at, at);
};

// Asks the window to close as its close button does.
const closeAsWindowManager = (app) => execFileSync(join(root, 'tests', 'e2e', 'close_window.py'), [String(app.programPid())]);

// Presses `keys` (xdotool's names) in the window from the X server's
// keyboard, not through the driver: a key that ends the window leaves no
// driver call waiting on it.
function pressKeys(app, ...keys) {
  const window = execFileSync('xdotool', ['search', '--onlyvisible', '--pid', String(app.programPid()), '--name', 'Tornivex'], { encoding: 'utf8' }).trim().split('\n')[0];
  execFileSync('xdotool', ['windowfocus', window]);
  execFileSync('xdotool', ['key', '--clearmodifiers', ...keys]);
}

// The comparison of the tabs titled `a` and `b`, chosen in its dialog.
async function compareTabs(app, a, b) {
  await app.driver.findElement(By.id('btn-diff')).click();
  await app.waitFor(() => app.script('return !document.getElementById("modal-diff-overlay").hidden'), 'the choice dialog');
  await app.script(`const id = (title) => ${page}.appState.tabs.find((t) => t.title === title).id;
    document.getElementById('diff-select-a').value = id(arguments[0]);
    document.getElementById('diff-select-b').value = id(arguments[1]);`, a, b);
  await app.driver.findElement(By.id('modal-diff-compare')).click();
  await app.waitFor(() => app.script('return !!window.__TORNIVEX_TEST_COMPARE__.views()'), 'the comparison');
}

// Types `keys` at the start of the comparison's right side.
async function typeInRightSide(app, ...keys) {
  const sides = await app.driver.findElements(By.css('#diff-container .diff-side .cm-content'));
  await sides[1].click();
  await app.driver.actions().keyDown(Key.CONTROL).sendKeys(Key.HOME).keyUp(Key.CONTROL).sendKeys(...keys).perform();
}

describe('closing the window', () => {
  test('what was typed up to the close comes back at the next start', async () => {
    const sandbox = makeSandbox();
    try {
      const path = join(sandbox.work, 'p.nc');
      writeFileSync(path, 'G0 X0\n');
      let app = await startIn(sandbox, 'fr');
      await openFiles(app, [path]);
      await focusEditor(app);
      await typeKeys(app, 'G1 X5');
      await waitEditorText(app, 'G0 X0\nG1 X5');
      closeAsWindowManager(app);
      await app.waitForEnd();
      await app.stopDriver();
      app = await startIn(sandbox, 'fr');
      try {
        await app.waitFor(async () => (await tabs(app)).length === 1, 'the restored tab');
        assert.deepEqual((await tabs(app)).map((t) => [t.title, t.content, t.modified]), [['p.nc', 'G0 X0\nG1 X5', true]]);
      } finally {
        await app.quit();
      }
    } finally {
      sandbox.remove();
    }
  });

  for (const language of ['fr', 'en']) {
    test(`edits of a comparison are asked about (${language}): cancel keeps the window, save writes and closes`, async () => {
      const sandbox = makeSandbox();
      try {
        const [a, b] = ['a.mpf', 'b.mpf'].map((name) => join(sandbox.work, name));
        writeFileSync(a, 'G0 X0\n');
        writeFileSync(b, 'G0 X1\n');
        const app = await startIn(sandbox, language);
        try {
          await openFiles(app, [a, b]);
          await compareTabs(app, 'a.mpf', 'b.mpf');
          await typeInRightSide(app, 'N5 ');
          const shown = () => app.script('return !document.getElementById("modal-close-overlay").hidden');
          closeAsWindowManager(app);
          await app.waitFor(shown, 'the question');
          assert.deepEqual(await app.script(`return [document.querySelector('#modal-close-overlay .modal-title').textContent,
            ...[...document.querySelectorAll('#modal-close-overlay li, #modal-close-overlay button')].map((e) => e.textContent)]`),
          language === 'fr'
            ? ['Modifications non sauvegardées', 'Comparaison côte à côte : b.mpf', 'Annuler', 'Ne pas sauvegarder', 'Sauvegarder']
            : ['Unsaved changes', 'Side-by-side comparison: b.mpf', 'Cancel', "Don't save", 'Save']);
          await app.driver.findElement(By.id('modal-close-cancel')).click();
          await app.waitFor(async () => !(await shown()), 'the question gone');
          assert.ok(await app.script('return !!window.__TORNIVEX_TEST_COMPARE__.views()'), 'the comparison stays');
          closeAsWindowManager(app);
          await app.waitFor(shown, 'the question again');
          await app.driver.findElement(By.id('modal-close-save')).click();
          await app.waitForEnd();
          assert.equal(readFileSync(b, 'utf8'), 'N5 G0 X1\n');
        } finally {
          await app.stopDriver();
        }
      } finally {
        sandbox.remove();
      }
    });
  }
});

describe('closing the window over an edit in the fleets and families workspace', () => {
  // A fleet of two machines and a part family, each with one program.
  const FLEET = { M01: 'G0 X1\nM30\n', M02: 'G0 X2\nM30\n' };
  const MODEL = 'N10 G1 X12 Z-30\nM30\n';

  // Starts the window on `sandbox` with the fleet and the family in the
  // workspace's list, and shows the workspace with `id` selected.
  async function startWithEntries(sandbox, id) {
    const fleet = join(sandbox.master, 'P');
    for (const [machine, text] of Object.entries(FLEET)) {
      mkdirSync(join(fleet, machine), { recursive: true });
      writeFileSync(join(fleet, machine, 'A.MPF'), text);
    }
    const family = join(sandbox.master, 'Bagues');
    mkdirSync(family);
    writeFileSync(join(family, 'REF-A12.MPF'), MODEL);
    writeFileSync(join(family, 'REF-A15.MPF'), MODEL.replace('X12', 'X15'));
    const entries = [
      { id: 'parc', name: 'P', path: fleet, mode: 'subfolder', modelSubfolder: 'M01' },
      { id: 'bagues', name: 'Bagues', path: family, mode: 'flat', modelSource: MODEL, modelFilePath: join(family, 'REF-A12.MPF'), variables: [] },
    ];
    const app = await startIn(sandbox, 'fr');
    await app.script('localStorage.setItem("tornivex_families", arguments[0]); window.__beforeReload = true; location.reload();', JSON.stringify(entries));
    await app.waitFor(() => app.script(`return !window.__beforeReload && !!${page}`), 'the reloaded page');
    await app.driver.findElement(By.id('btn-family')).click();
    await app.waitFor(() => app.script('return !!document.querySelector(`#family-list .family-item[data-id="${arguments[0]}"]`)', id), 'the list');
    await app.driver.findElement(By.css(`#family-list .family-item[data-id="${id}"] .family-item-name`)).click();
    return app;
  }

  // Opens in the workspace's editor the program the case edits: a machine's
  // program of the fleet, or the family's model, shown on selecting it (its
  // title then holds the chip "modèle"). Answers [name, title, path, text].
  const OPEN = {
    parc: async (app) => {
      await app.waitFor(() => app.script('return !!document.querySelector("#family-file-list .fam-mach[data-machine=M02]")'), 'the machines');
      await app.driver.findElement(By.id('family-btn-view-editor')).click();
      await app.driver.findElement(By.css('#family-file-list .fam-mach[data-machine=M02]')).click();
      await app.driver.findElement(By.xpath('//div[@id="family-file-list"]//*[contains(@class, "family-file-item")]/span[text()="A.MPF"]')).click();
      return ['A.MPF', 'A.MPF', join(app.sandbox.master, 'P', 'M02', 'A.MPF'), FLEET.M02];
    },
    bagues: async (app) => ['REF-A12.MPF', 'REF-A12.MPFmodèle', join(app.sandbox.master, 'Bagues', 'REF-A12.MPF'), MODEL],
  };

  for (const [id, answer] of [['parc', 'save'], ['parc', 'discard'], ['bagues', 'save'], ['bagues', 'discard']]) {
    test(`an edit of ${id === 'parc' ? 'a machine\'s program' : 'the family\'s model'} is asked about: cancel keeps it, then ${answer === 'save' ? 'save writes it' : 'discard writes nothing'} and closes`, async () => {
      const sandbox = makeSandbox();
      try {
        const app = await startWithEntries(sandbox, id);
        try {
          const [name, shownTitle, path, text] = await OPEN[id](app);
          const title = () => app.script('return document.getElementById("family-editor-title").textContent');
          await app.waitFor(async () => (await title()) === shownTitle, `${name} in the editor`);
          await app.driver.findElement(By.css('#family-editor-container .cm-content')).click();
          await chord(app, [Key.CONTROL], 'e');
          await chord(app, [Key.CONTROL], Key.HOME);
          await typeKeys(app, 'N5 ');
          await app.waitFor(async () => (await title()) === `● ${shownTitle}`, 'the edit marked');
          // The question is seen over the workspace, not only unhidden.
          const shown = () => app.script('return document.getElementById("modal-close-overlay").checkVisibility()');
          closeAsWindowManager(app);
          await app.waitFor(async () => app.processes().length === 0 || shown(), 'the question or the end of the window');
          assert.ok(app.processes().length > 0, 'the window closed without asking');
          assert.deepEqual(await app.script('return [...document.querySelectorAll("#modal-close-list li")].map((e) => e.textContent)'),
            [`Parcs & familles : ${name}`]);
          await app.driver.findElement(By.id('modal-close-cancel')).click();
          await app.waitFor(async () => !(await shown()), 'the question gone');
          assert.deepEqual([await app.script(`return ${WORKSPACE_EDITOR_VIEW}.state.doc.toString()`), await title()], [`N5 ${text}`, `● ${shownTitle}`]);
          closeAsWindowManager(app);
          await app.waitFor(shown, 'the question again');
          // The question has "Sauvegarder" focused, "Ne pas sauvegarder" before it.
          pressKeys(app, ...(answer === 'save' ? ['Return'] : ['shift+Tab', 'Return']));
          await app.waitForEnd();
          assert.equal(readFileSync(path, 'utf8'), answer === 'save' ? `N5 ${text}` : text);
        } finally {
          await app.stopDriver();
        }
      } finally {
        sandbox.remove();
      }
    });
  }
});

describe('edits in the tabs', () => {
  let sandbox;
  let app;
  const file = (name) => join(sandbox.work, name);

  before(async () => {
    sandbox = makeSandbox();
    app = await startIn(sandbox, 'fr', { dialogs: { ask: true } });
  });
  // Each test starts without a comparison and without tabs.
  beforeEach(async () => {
    await app.driver.executeAsyncScript(`const done = arguments[0];
      Promise.resolve(${page}.callService('closeComparison')).then(() => {
        for (const tab of [...${page}.appState.tabs]) ${page}.callService('closeTab', tab.id);
      }).then(done, done);`);
  });
  after(async () => {
    await app?.quit();
    sandbox?.remove();
  });

  test('keys typed while a save writes keep the tab modified', async () => {
    writeFileSync(file('p.nc'), 'G0 X0\n');
    await openFiles(app, [file('p.nc')]);
    // The next write waits until the test lets it go.
    await app.script(`
      const original = window.fetch;
      window.__writes = [];
      window.fetch = (url, init) => {
        if (!String(url).endsWith('/ipc/write_file')) return original(url, init);
        window.fetch = original;
        return new Promise((resolve) => window.__writes.push(() => resolve(original(url, init))));
      };`);
    await focusEditor(app);
    await typeKeys(app, '1');
    await chord(app, [Key.CONTROL], 's');
    await app.waitFor(() => app.script('return window.__writes.length === 1'), 'the write under way');
    await typeKeys(app, '2');
    await waitEditorText(app, 'G0 X0\n12');
    await app.script('window.__writes.shift()()');
    await app.waitFor(async () => (await tabs(app))[0].content === 'G0 X0\n12' && app.script(`return ${page}.appState.tabs[0].savedContent === 'G0 X0\\n1'`), 'the save done');
    assert.equal(readFileSync(file('p.nc'), 'utf8'), 'G0 X0\n1');
    assert.equal((await tabs(app))[0].modified, true);
  });

  test('Ctrl+S over a comparison saves its edited side, or says that nothing was saved', async () => {
    writeFileSync(file('a.mpf'), 'G0 X0\n');
    writeFileSync(file('b.mpf'), 'G0 X1\n');
    await openFiles(app, [file('a.mpf'), file('b.mpf')]);
    await compareTabs(app, 'a.mpf', 'b.mpf');
    await typeInRightSide(app, 'N5 ');
    await chord(app, [Key.CONTROL], 's');
    await app.waitFor(() => readFileSync(file('b.mpf'), 'utf8') === 'N5 G0 X1\n', 'b.mpf saved');
    await app.waitFor(async () => (await visibleToasts(app)).includes('Fichier sauvegardé : b.mpf'), 'the notice');
    await chord(app, [Key.CONTROL], 's');
    await app.waitFor(async () => (await visibleToasts(app)).includes("Rien n'a été sauvegardé : la comparaison ne contient aucune modification."), 'nothing saved');
    assert.equal(readFileSync(file('a.mpf'), 'utf8'), 'G0 X0\n');
    assert.ok(!(await visibleToasts(app)).some((t) => t.includes('Sauvegardé : a.mpf')));
    await click(app, '#diff-container .diff-close');
    await app.waitFor(() => app.script('return !window.__TORNIVEX_TEST_COMPARE__.views()'), 'the comparison closed');
  });

  // Opens a.nc and b.nc holding `a` and `b`, types `typed` at the start of
  // b.nc, then shows a.nc.
  async function typedInInactiveTab(a, b, typed) {
    writeFileSync(file('a.nc'), a);
    writeFileSync(file('b.nc'), b);
    await openFiles(app, [file('a.nc'), file('b.nc')]);
    await showTab(app, 'b.nc');
    await focusEditor(app, 'start');
    await typeKeys(app, typed);
    await waitEditorText(app, typed + b);
    await showTab(app, 'a.nc');
  }

  test('"Recharger" in an inactive modified tab is one undoable step', async () => {
    await typedInInactiveTab('A0\n', 'B0\n', 'X');
    laterOnDisk(file('a.nc'), 'A1\n');
    laterOnDisk(file('b.nc'), 'B1\n');
    await refocus(app);
    await app.waitFor(() => app.script('return !document.getElementById("file-alert-reload").hidden'), 'the alert bar');
    await app.driver.findElement(By.id('file-alert-reload')).click();
    await app.waitFor(async () => (await tabs(app)).map((t) => t.content).join('') === 'A1\nB1\n', 'both reloaded');
    await showTab(app, 'b.nc');
    await focusEditor(app);
    await chord(app, [Key.CONTROL], 'z');
    await waitEditorText(app, 'XB0\n');
  });

  test('a replacement across tabs is one undoable step in each, after its earlier history', async () => {
    await typedInInactiveTab('G0 X0\n', 'G0 X1\n', 'N1 ');
    await app.script('if (document.getElementById("search-panel").hidden) document.getElementById("btn-replace").click()');
    await setField(app, 'sp-find', 'G0');
    await setField(app, 'sp-replace', 'G1');
    await setScope(app, 'all-tabs');
    await captureDialogs(app);
    await click(app, '[data-action="find.replaceAll"]');
    await app.waitFor(async () => (await dialogs(app)).some(([kind]) => kind === 'message'), 'the count');
    await click(app, '[data-action="find.hide"]');
    await showTab(app, 'b.nc');
    assert.equal(await editorText(app), 'N1 G1 X1\n');
    await focusEditor(app);
    await chord(app, [Key.CONTROL], 'z');
    await waitEditorText(app, 'N1 G0 X1\n');
    await chord(app, [Key.CONTROL], 'z');
    await waitEditorText(app, 'G0 X1\n');
  });

  for (const [way, create] of [
    ['Enter', (app) => typeKeys(app, 'piece', Key.ENTER)],
    ['"Créer"', async (app) => {
      await typeKeys(app, 'piece');
      await app.driver.findElement(By.id('modal-btn-create')).click();
    }],
  ]) {
    test(`after Ctrl+N and ${way}, typed keys land in the new program and shortcuts work`, async () => {
      await app.script('document.activeElement?.blur()');
      await chord(app, [Key.CONTROL], 'n');
      await app.waitFor(() => app.script('return !document.getElementById("modal-overlay").hidden'), 'the new-program dialog');
      await create(app);
      await app.waitFor(async () => (await activeTitle(app)) === 'piece.mpf', 'the new tab');
      await typeKeys(app, 'G0 X1');
      await waitEditorText(app, 'G0 X1');
      await chord(app, [Key.CONTROL], 'n');
      await app.waitFor(() => app.script('return !document.getElementById("modal-overlay").hidden'), 'Ctrl+N again');
      await typeKeys(app, Key.ESCAPE);
      await app.waitFor(() => app.script('return document.getElementById("modal-overlay").hidden'), 'the dialog gone');
    });
  }

  test('Ctrl+Shift+U from the keyboard turns the selection to capitals', async () => {
    writeFileSync(file('c.nc'), 'g0 x1\n');
    await openFiles(app, [file('c.nc')]);
    await focusEditor(app);
    await chord(app, [Key.CONTROL], 'a');
    pressKeys(app, 'ctrl+shift+u');
    await waitEditorText(app, 'G0 X1\n');
  });
});

describe('a fleet\'s side-by-side comparison when an entry of the list is removed', () => {
  let sandbox;
  let app;
  before(async () => {
    sandbox = makeSandbox();
    app = await startIn(sandbox, 'fr', { dialogs: { ask: true } });
  });
  after(async () => {
    await app?.quit();
    sandbox?.remove();
  });

  const text = (selector) => app.script('return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent).join("\\n")', selector);
  const waitText = (selector, expected) => app.waitFor(async () => (await text(selector)).includes(expected), expected);
  const entryNames = '#family-list .family-item:not(.family-example) .family-item-name';
  const removeEntry = (name) => app.script(`
    [...document.querySelectorAll('#family-list .family-item:not(.family-example)')].find((e) => e.querySelector('.family-item-name')?.textContent === arguments[0])
      .querySelector('.family-item-remove').click();`, name);

  test('removing another entry keeps the edits; removing the compared fleet asks and saves them', async () => {
    const siemens = 'Exemple — Parc axe Ø12';
    const fanuc = 'Exemple — Parc axe Ø12 (Fanuc)';
    const fleet = join(sandbox.master, 'Exemples', 'Parc axe Ø12');
    await app.driver.findElement(By.id('btn-family')).click();
    await app.waitFor(() => app.script('return !!document.querySelector("[data-accueil=exemple-fanuc]")'), 'the welcome');
    await app.script('document.querySelector("[data-accueil=exemple-fanuc]").click()');
    await waitText('#family-list .family-item.active .family-item-name', fanuc);
    await app.script('document.querySelector(".family-example[data-example=siemens840d]").click()');
    await waitText('#family-list .family-item.active .family-item-name', siemens);
    await waitText('.mc-summary', 'écarts avec le modèle');
    await app.script(`
      const row = document.querySelector('#family-file-list .fam-mach[data-machine=M03]');
      if (row.nextElementSibling.hidden) row.click();
      [...row.parentElement.querySelectorAll('.family-file-item')].find((e) => e.textContent === 'AXE_D12.MPF').click();`);
    await waitText('.sv-summary', 'différences sur');
    await app.script('document.querySelector(".family-compare-block-arrow").click()');
    await waitText('.sv-summary', 'modifications non sauvegardées');
    const before = readFileSync(join(fleet, 'M03', 'AXE_D12.MPF'), 'utf8');
    await removeEntry(fanuc);
    await app.waitFor(async () => !(await text(entryNames)).includes(fanuc), 'the Fanuc fleet removed');
    assert.match(await text('.sv-summary'), /modifications non sauvegardées/);
    assert.equal(readFileSync(join(fleet, 'M03', 'AXE_D12.MPF'), 'utf8'), before);
    await removeEntry(siemens);
    await app.waitFor(() => readFileSync(join(fleet, 'M03', 'AXE_D12.MPF'), 'utf8') !== before, 'the edits saved before the fleet goes');
    await app.waitFor(async () => !(await text(entryNames)).split('\n').includes(siemens), 'the fleet removed');
  });
});
