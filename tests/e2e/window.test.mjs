// The real window: identity, the command bridge, the page's facilities and
// what the page is refused.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { makeSandbox, startApp } from './harness.mjs';

const dialogs = { ask: true, open: '/chemin/choisi/prog.nc' };

// The display's windows, with their names and geometry.
const windowTree = () => execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8' });

describe('window', () => {
  let sandbox;
  let app;
  before(async () => {
    sandbox = makeSandbox();
    app = await startApp(sandbox, { env: { TORNIVEX_TEST_DIALOGS: JSON.stringify(dialogs) } });
  });
  after(async () => {
    await app?.quit();
    sandbox?.remove();
  });

  test('title, size and centring of the main window', async () => {
    const tree = windowTree();
    const line = tree.split('\n').find((l) => l.includes('"Tornivex v0.14.4 — Programmation ISO CNC"'));
    assert.ok(line, `no window with the title in:\n${tree}`);
    assert.match(line, /\b1280x800\+/);
    const screen = execFileSync('xwininfo', ['-root'], { encoding: 'utf8' });
    const width = Number(/Width: (\d+)/.exec(screen)[1]);
    const height = Number(/Height: (\d+)/.exec(screen)[1]);
    assert.match(line, new RegExp(`1280x800\\+${(width - 1280) / 2}\\+${(height - 800) / 2}`));
    assert.deepEqual(await app.script('return [innerWidth, innerHeight]'), [1280, 800]);
  });

  test('the window cannot be made smaller than 900 x 600', async () => {
    const window = app.driver.manage().window();
    // The page takes the window's new size after the window has it: the test waits for it.
    const pageSize = (size) => app.waitFor(async () => (await app.script('return [innerWidth, innerHeight].join("x")')) === size, size);
    await window.setRect({ width: 500, height: 400 });
    await pageSize('900x600');
    await window.setRect({ width: 1280, height: 800 });
    await pageSize('1280x800');
  });

  test('the page comes from the program, on the app origin', async () => {
    assert.equal(await app.script('return location.href'), 'tornivex://localhost/index.html');
    const answers = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const probe = async (path) => {
        const r = await fetch(path);
        return [r.status, r.headers.get('Content-Type'), (await r.text()).slice(0, 15).toLowerCase()];
      };
      const script = document.querySelector('script[type=module]').getAttribute('src');
      Promise.all(['/', '/manuels', '/assets/absent.js', '/index%2Ehtml', script].map(probe)).then(done);`);
    for (const answer of answers.slice(0, 4)) assert.deepEqual(answer, [200, 'text/html', '<!doctype html>']);
    assert.deepEqual(answers[4].slice(0, 2), [200, 'text/javascript']);
  });

  test('a command round trip: result, argument error, unknown command', async () => {
    assert.deepEqual(await app.invoke('fichiers_au_lancement'), { ok: [] });
    assert.deepEqual(await app.invoke('read_file', {}), {
      error: 'invalid args `path` for command `read_file`: command read_file missing required key path',
    });
    assert.deepEqual(await app.invoke('read_file', { path: 12 }), {
      error: 'invalid args `path` for command `read_file`: invalid type: integer `12`, expected a string',
    });
    assert.deepEqual(await app.invoke('commande_inconnue'), { error: 'Command commande_inconnue not found' });
  });

  test('large texts cross the bridge byte-exact, and file commands keep their order', async () => {
    const path = join(sandbox.work, 'grand.nc');
    const answers = await app.driver.executeAsyncScript(`
      const [path, done] = arguments;
      const invoke = window.__TORNIVEX__.core.invoke;
      // 3.5 MB with accents, CR LF and a character outside the BMP.
      let text = '';
      for (let i = 0; text.length < 3500000; i++) text += 'N' + i + ' G1 X' + (i % 997) + ' (Ø é \u{1F527})\\r\\n';
      // The save goes in a task of its own; the reads made after it still see it.
      Promise.all([
        invoke('write_file', { path, content: text }),
        invoke('check_file', { path }),
        invoke('read_file', { path }),
      ]).then(([, check, read]) => done({ exists: check.exists, same: read === text, size: read.length }),
        (e) => done(String(e)));`, path);
    assert.equal(answers.exists, true);
    assert.equal(answers.same, true, `read ${answers.size} characters`);
    assert.equal(readFileSync(path, 'utf8').length, answers.size);
  });

  test('an asynchronous command answers from the main loop', async () => {
    // Several at once: each request gets its own answer.
    const answers = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const invoke = window.__TORNIVEX__.core.invoke;
      Promise.allSettled([1, 2, 3].map((k) => invoke('manuels_chercher', { question: 'G71', k })))
        .then((all) => done(all.map((r) => r.reason)));`);
    for (const answer of answers) {
      assert.equal(answer,
        'invalid args `extension` for command `manuels_chercher`: command manuels_chercher missing required key extension');
    }
  });

  test('granted facilities answer: version and dialogs', async () => {
    assert.deepEqual(await app.invoke('plugin:app|version'), { ok: '0.14.4' });
    const answers = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const d = window.__TORNIVEX__.dialog;
      Promise.all([
        d.ask('Enregistrer ?', { title: 'Tornivex', kind: 'warning' }),
        d.confirm('Continuer ?'),
        d.message('Terminé'),
        d.open({ title: 'Ouvrir', filters: [{ name: 'Programmes', extensions: ['nc', 'mpf'] }] }),
        d.save({ defaultPath: 'prog.nc' }),
        window.__TORNIVEX__.app.getVersion(),
      ]).then(done, (e) => done(String(e)));`);
    assert.deepEqual(answers, [true, false, null, '/chemin/choisi/prog.nc', null, '0.14.4']);
  });

  test('facility commands outside the grant are refused', async () => {
    for (const key of ['plugin:window|set_title', 'plugin:window|close', 'plugin:opener|open_path',
      'plugin:webview|create_webview_window', 'plugin:fs|write_file', 'plugin:inconnu|x']) {
      assert.deepEqual(await app.invoke(key, { title: 'x' }), { error: `${key} not allowed` });
    }
    // Granted, but an address outside the opener's scope is refused.
    assert.deepEqual(await app.invoke('plugin:opener|open_url', { url: 'file:///etc/passwd' }), {
      error: "Adresse hors de la portée de l'ouverture : file:///etc/passwd",
    });
    // The title did not change.
    assert.ok(windowTree().includes('"Tornivex v0.14.4 — Programmation ISO CNC"'));
  });

  test('the bridge answers only POST requests of the page', async () => {
    const answer = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      fetch('tornivex://localhost/ipc/fichiers_au_lancement').then(async (r) => done([r.status, await r.text()]));`);
    assert.equal(answer[0], 400);
    assert.match(answer[1], /^Appel refusé/);
  });

  test('navigation to an outside address is refused; no new window opens', async () => {
    await app.script('window.__marque = 42; location.href = "http://127.0.0.1:45678/ailleurs";');
    await app.waitFor(() => app.stderr.includes('navigation refused: http://127.0.0.1:45678/ailleurs'), 'the refusal');
    assert.equal(await app.script('return location.href'), 'tornivex://localhost/index.html');
    assert.equal(await app.script('return window.__marque'), 42);
    assert.equal(await app.script('return window.open("https://example.org/")'), null);
    assert.equal((await app.driver.getAllWindowHandles()).length, 1);
  });

  test('the journal holds the start entry', () => {
    const folder = join(sandbox.appData, 'journal');
    const files = readdirSync(folder).filter((f) => /^tornivex-\d{4}-\d{2}-\d{2}\.log$/.test(f));
    assert.equal(files.length, 1);
    const text = readFileSync(join(folder, files[0]), 'utf8');
    assert.match(text, /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} \[INFO\] Tornivex v0\.14\.4 démarré \(0 ancien\(s\) journal\(aux\) supprimé\(s\)\)\n/);
  });
});
