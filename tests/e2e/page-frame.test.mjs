// The page frame in the real window: themes, folding remembered across starts,
// notices, dropped files, the activity log with the journal, and English mode.

import assert from 'node:assert/strict';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { makeSandbox, startApp } from './harness.mjs';

// Starts the window in the given language, once its activity log is drawn.
async function startIn(sandbox, language) {
  const app = await startApp(sandbox, { language });
  await waitForLogModule(app);
  return app;
}

// The page's activity log is drawn once its module, loaded on first use, is there.
function waitForLogModule(app) {
  return app.waitFor(() => app.script('return document.querySelector("#activity-log-editor .log-entry") !== null'),
    'the activity log');
}

// Calls `log` of the page's activity log for each [message, level]: the module
// the page loaded, imported again by the address its entry script names.
function log(app, entries) {
  return app.driver.executeAsyncScript(`
    const [entries, done] = arguments;
    fetch(document.querySelector('script[type=module]').src)
      .then((r) => r.text())
      .then((entry) => import('/assets/' + /log-[A-Za-z0-9]+\\.js/.exec(entry)[0]))
      .then((m) => { for (const [message, level] of entries) m.log(message, level); done(true); },
        (e) => done(String(e)));`, entries);
}

const visibleToasts = (app) => app.script(
  'return [...document.querySelectorAll(".tornivex-toast:not(.removing) .toast-message")].map((e) => e.textContent)');

function journalLines(sandbox) {
  const folder = join(sandbox.appData, 'journal');
  return readdirSync(folder).flatMap((name) => readFileSync(join(folder, name), 'utf8').split('\n'));
}


const clickById = (app, id) => app.script('document.getElementById(arguments[0]).click()', id);
const hasClass = (app, id, name) => app.script('return document.getElementById(arguments[0]).classList.contains(arguments[1])', id, name);

describe('page frame', () => {
  let sandbox;
  let app;
  before(async () => {
    sandbox = makeSandbox();
    app = await startIn(sandbox, 'fr');
  });
  after(async () => {
    await app?.quit();
    sandbox?.remove();
  });

  test('first start: dark theme, areas folded, ribbon open on Programme ISO', async () => {
    assert.deepEqual(await app.script(`
      const $ = (id) => document.getElementById(id);
      return {
        body: document.body.className,
        themeTip: $('btn-theme').title,
        folded: ['panel-left', 'panel-right', 'toolpath-container', 'toolpath-resize-handle'].map((id) => $(id).classList.contains('collapsed')),
        ribbon: $('workspace-editor').classList.contains('ruban-replie'),
        pane: document.querySelector('.rpane.on').dataset.pane,
        tab: document.querySelector('.rtab.on').dataset.pane,
        widths: [getComputedStyle(document.documentElement).getPropertyValue('--panel-left-width'),
          getComputedStyle(document.documentElement).getPropertyValue('--panel-right-width')],
        family: $('workspace-family').classList.contains('hidden'),
      };`), {
      body: 'theme-dark',
      themeTip: 'Passer au thème clair (Ctrl+Maj+T)',
      folded: [true, true, true, true],
      ribbon: false,
      pane: 'programme',
      tab: 'programme',
      widths: ['250px', '300px'],
      family: true,
    });
  });

  test('a double click on a ribbon tab folds an unfolded ribbon and leaves a folded one unfolded', async () => {
    // Clicks of one sequence on the tab of `pane`, then [folded, selected pane].
    const clicks = async (pane, ...counts) => {
      await app.script(`for (const detail of arguments[1]) {
        document.querySelector('.rtab[data-pane=' + arguments[0] + ']').dispatchEvent(new MouseEvent('click', { detail, bubbles: true }));
      }`, pane, counts);
      return [await hasClass(app, 'workspace-editor', 'ruban-replie'), await app.script('return document.querySelector(".rpane.on").dataset.pane')];
    };
    assert.deepEqual(await clicks('fichier', 1, 2), [true, 'fichier']);
    assert.deepEqual(await clicks('edition', 1), [false, 'edition']);
    await clickById(app, 'fold-ribbon');
    assert.deepEqual(await clicks('programme', 1, 2), [false, 'programme']);
  });

  test('the frame in the dark and the light theme', async () => {
    await clickById(app, 'btn-toggle-left');
    await clickById(app, 'btn-toggle-right');
    // The tool-path button belongs to the tool-path feature; its area opens here
    // through the stored fold states.
    await app.script(`localStorage.setItem('tornivex_panelStates',
      '{"panel-left":true,"panel-right":true,"toolpath-container":true}');
      window.__beforeReload = true; location.reload();`);
    await app.waitFor(() => app.script('return document.readyState === "complete" && !window.__beforeReload'), 'the reload');
    await waitForLogModule(app);
    assert.deepEqual(await app.script(`return ['btn-toggle-left', 'btn-toggle-right', 'btn-toggle-toolpath']
      .map((id) => document.getElementById(id).classList.contains('on'))`), [true, true, true]);
    await app.screenshot('frame-dark.png');
    await app.script('document.querySelector(".rtab[data-pane=affichage]").click()');
    await clickById(app, 'btn-theme');
    assert.equal(await app.script('return document.body.className'), 'theme-light');
    assert.equal(await app.script('return getComputedStyle(document.body).getPropertyValue("--bg-editor").trim()'), '#ffffff');
    assert.equal(await app.script('return document.getElementById("btn-theme").title'), 'Passer au thème sombre (Ctrl+Maj+T)');
    await app.screenshot('frame-light.png');
    await app.script('document.dispatchEvent(new KeyboardEvent("keydown", { key: "T", ctrlKey: true, shiftKey: true, bubbles: true }))');
    assert.equal(await app.script('return document.body.className'), 'theme-dark');
    assert.equal(await app.script('return localStorage.getItem("tornivex_theme")'), 'dark');
  });

  test('seven notices in a row show five', async () => {
    await log(app, Array.from({ length: 7 }, (_, i) => [`Notice ${i + 1}`, 'error']));
    await app.driver.sleep(600);
    assert.deepEqual(await visibleToasts(app), ['Notice 7', 'Notice 6', 'Notice 5', 'Notice 4', 'Notice 3']);
    assert.equal(await app.script('return document.querySelectorAll(".tornivex-toast").length'), 5);
  });

  test('dropped files: those that open are counted, a failure reported once with its reason, the ignored ones reported', async () => {
    await app.script('for (const t of document.querySelectorAll(".tornivex-toast")) t.remove()');
    const [a, c] = [join(sandbox.work, 'a.mpf'), join(sandbox.work, 'c.NC')];
    writeFileSync(a, 'N10 G0 X0\n');
    writeFileSync(c, 'N10 G0 X1\n');
    const emit = (payload) => app.script('window.__TORNIVEX_EMIT__("tornivex://drag-drop", arguments[0])', payload);
    await emit({ type: 'enter', paths: [a], position: { x: 10, y: 10 } });
    assert.equal(await hasClass(app, 'drag-drop-overlay', 'visible'), true);
    await emit({ type: 'leave', paths: [], position: { x: 0, y: 0 } });
    assert.equal(await hasClass(app, 'drag-drop-overlay', 'visible'), false);
    await emit({ type: 'drop', paths: [a, '/atelier/b.txt', '/atelier/d.nc', c], position: { x: 10, y: 10 } });
    await app.waitFor(async () => (await visibleToasts(app)).includes('2 fichiers ouverts'), 'the notices');
    const shown = await app.script(`
      return [...document.querySelectorAll('.tornivex-toast')].map((t) => [t.classList[1], t.querySelector('.toast-message').textContent]);`);
    assert.deepEqual(shown.filter(([kind]) => kind !== 'toast-error'), [
      ['toast-success', '2 fichiers ouverts'],
      ['toast-warning', '1 fichier ignoré — formats acceptés : gcode, nc, ngc, mpf, spf, cnc, tap, tnxmodel'],
    ]);
    const errors = shown.filter(([kind]) => kind === 'toast-error').map(([, text]) => text);
    assert.equal(errors.length, 1, errors.join('\n'));
    assert.ok(errors[0].startsWith('Ouverture impossible : Impossible de lire /atelier/d.nc'), errors[0]);
    assert.deepEqual(await app.script('return [...document.querySelectorAll("#tab-bar .tab-title")].map((e) => e.textContent)'),
      ['a.mpf', 'c.NC']);
    await app.waitFor(() => journalLines(sandbox).some((l) => / \[ERREUR\] Ouverture impossible : Impossible de lire \/atelier\/d\.nc/.test(l)),
      'the journal line');
    assert.equal(journalLines(sandbox).filter((l) => /\[ERREUR\] Ouverture impossible/.test(l)).length, 1);
  });

  test('an error entry goes to the journal as ERREUR and shows a notice; script errors go to the journal only', async () => {
    await app.script('for (const t of document.querySelectorAll(".tornivex-toast")) t.remove()');
    await log(app, [['Échec de lecture : /atelier/x.mpf', 'error'], ['Tout est enregistré', 'success']]);
    assert.deepEqual(await visibleToasts(app), ['Échec de lecture : /atelier/x.mpf']);
    const before = await app.script('return document.querySelectorAll("#activity-log-editor .log-entry").length');
    await app.script('setTimeout(() => { throw new Error("panne du module"); })');
    await app.waitFor(() => journalLines(sandbox).some((l) => / \[JS\] Error: panne du module \(.*:\d+\)$/.test(l)), 'the JS line');
    const lines = journalLines(sandbox);
    assert.ok(lines.some((l) => / \[ERREUR\] Échec de lecture : \/atelier\/x\.mpf$/.test(l)), lines.join('\n'));
    assert.ok(lines.some((l) => / \[SUCCESS\] Tout est enregistré$/.test(l)), lines.join('\n'));
    assert.equal(await app.script('return document.querySelectorAll("#activity-log-editor .log-entry").length'), before);
  });

  test('twelve errors show 9+ and opening the panel clears it; markup in a message is text', async () => {
    await log(app, Array.from({ length: 12 }, (_, i) => [`Erreur ${i + 1}`, 'error']));
    assert.deepEqual(await app.script(
      'return [...document.querySelectorAll(".journal-badge")].map((b) => [b.textContent, b.hidden])'),
    [['9+', false], ['9+', false]]);
    await log(app, [['<script>window.__injecte = 1</script><b>gras</b>', 'info']]);
    await clickById(app, 'btn-journal');
    assert.deepEqual(await app.script(`
      const last = [...document.querySelectorAll('#activity-log-editor .log-entry')].pop();
      return {
        open: document.body.classList.contains('journal-open'),
        shown: getComputedStyle(document.getElementById('activity-log-editor')).display,
        badges: [...document.querySelectorAll('.journal-badge')].map((b) => b.hidden),
        text: last.querySelector('.log-message').textContent,
        elements: last.querySelectorAll('script, b').length,
        injected: window.__injecte === undefined,
      };`), {
      open: true,
      shown: 'block',
      badges: [true, true],
      text: '<script>window.__injecte = 1</script><b>gras</b>',
      elements: 0,
      injected: true,
    });
    await app.script('document.getElementById("tab-bar").click()');
    assert.equal(await app.script('return document.body.classList.contains("journal-open")'), false);
  });

  test('folding the ribbon and a panel is kept across a restart', async () => {
    // Both side panels and the tool-path area were opened above.
    await app.script('document.querySelector("#panel-right .panel-close").click()');
    await clickById(app, 'fold-ribbon');
    assert.equal(await hasClass(app, 'workspace-editor', 'ruban-replie'), true);
    await app.quit();
    app = await startIn(sandbox, 'fr');
    assert.deepEqual(await app.script(`
      const $ = (id) => document.getElementById(id);
      return [$('workspace-editor').classList.contains('ruban-replie'),
        ...['panel-left', 'panel-right', 'toolpath-container'].map((id) => $(id).classList.contains('collapsed')),
        getComputedStyle($('ribbon')).display];`), [true, false, true, false, 'none']);
    await app.script('document.dispatchEvent(new KeyboardEvent("keydown", { key: "F1", ctrlKey: true, bubbles: true }))');
    assert.equal(await hasClass(app, 'workspace-editor', 'ruban-replie'), false);
    assert.equal(await app.script('return localStorage.getItem("tornivex_ruban_replie")'), '0');
  });

  test('switching to English translates the texts the dictionary covers', async () => {
    await app.script('document.getElementById("btn-langue").click()');
    await app.waitFor(() => app.script('return document.readyState === "complete" && document.documentElement.lang === "en"'), 'English');
    await waitForLogModule(app);
    assert.deepEqual(await app.script(`
      const $ = (id) => document.getElementById(id);
      return {
        editor: document.querySelector('#tb-mode .tb-lbl-editor').textContent,
        family: document.querySelector('#tb-mode .tb-lbl-family').textContent,
        saveAll: $('btn-save-all').title,
        saveAllKey: $('btn-save-all').querySelector('.rb-key').textContent,
        doc: $('doc-content').textContent.trim(),
        langue: $('btn-langue-lbl').textContent,
        newLabel: $('btn-new').querySelector('.rb-lbl').textContent,
        started: [...document.querySelectorAll('#activity-log-editor .log-message')].map((e) => e.textContent)
          .find((text) => text.startsWith('Tornivex v')),
      };`), {
      editor: 'Editor',
      family: 'Fleets & families',
      saveAll: 'Save all (Ctrl+Shift+S)',
      saveAllKey: 'Ctrl+Shift+S',
      doc: 'Hover a G/M code to see its documentation',
      langue: 'Français',
      newLabel: 'New',
      started: 'Tornivex v0.14.4 started',
    });
    await log(app, [['Tornivex prêt', 'error']]);
    assert.ok((await visibleToasts(app)).includes('Tornivex ready'));
    // Text marked as coming from a file stays as it is; the same text unmarked is translated.
    assert.deepEqual(await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const [file, page] = [true, false].map((marked) => {
        const element = document.createElement('div');
        if (marked) element.setAttribute('data-i18n-non', '');
        element.textContent = 'Tornivex prêt';
        return element;
      });
      document.body.append(file, page);
      setTimeout(() => { done([file.textContent, page.textContent]); file.remove(); page.remove(); }, 50);`),
    ['Tornivex prêt', 'Tornivex ready']);
    await app.screenshot('frame-english.png');
  });
});
