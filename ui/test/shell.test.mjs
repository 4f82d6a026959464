// The page's shell module against a stand-in of the window's interface.
import { afterEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { dialog, getVersion, invoke, listen, onDragDrop, openUrl } from '../src/shell.js';

afterEach(() => { delete globalThis.__TORNIVEX__; });

// Records each call and answers with the call itself.
function standIn() {
  const calls = [];
  const record = (name) => (...args) => { calls.push([name, ...args]); return Promise.resolve(name); };
  globalThis.__TORNIVEX__ = {
    core: { invoke: record('invoke') },
    event: { listen: record('listen') },
    dialog: Object.fromEntries(['ask', 'confirm', 'message', 'open', 'save'].map((k) => [k, record(k)])),
    opener: { openUrl: record('openUrl') },
    app: { getVersion: record('getVersion') },
  };
  return calls;
}

test('each export reaches its part of the interface with its arguments', async () => {
  const calls = standIn();
  const handler = () => {};
  const answers = await Promise.all([
    invoke('read_file', { path: '/p/a.nc' }),
    invoke('fichiers_au_lancement'),
    listen('ouvrir-fichiers', handler),
    onDragDrop(handler),
    dialog.ask('Enregistrer ?', { title: 'Tornivex' }),
    dialog.confirm('Continuer ?'),
    dialog.message('Terminé'),
    dialog.open({ directory: true }),
    dialog.save({ defaultPath: 'a.nc' }),
    openUrl('https://example.org/'),
    getVersion(),
  ]);
  assert.deepEqual(answers, ['invoke', 'invoke', 'listen', 'listen', 'ask', 'confirm', 'message', 'open', 'save',
    'openUrl', 'getVersion']);
  assert.deepEqual(calls, [
    ['invoke', 'read_file', { path: '/p/a.nc' }],
    ['invoke', 'fichiers_au_lancement', {}],
    ['listen', 'ouvrir-fichiers', handler],
    ['listen', 'tornivex://drag-drop', handler],
    ['ask', 'Enregistrer ?', { title: 'Tornivex' }],
    ['confirm', 'Continuer ?', undefined],
    ['message', 'Terminé', undefined],
    ['open', { directory: true }],
    ['save', { defaultPath: 'a.nc' }],
    ['openUrl', 'https://example.org/'],
    ['getVersion'],
  ]);
});

test('without the window every call rejects instead of throwing', async () => {
  for (const call of [() => invoke('x'), () => listen('e', () => {}), () => dialog.ask('?'), () => openUrl('x'),
    () => getVersion(), () => onDragDrop(() => {})]) {
    await assert.rejects(call(), (e) => typeof e === 'string' && e.startsWith('Interface Tornivex absente'));
  }
});
