import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SessionBackup, changeKey, fnv1aHex, fnv1aHexSliced, sessionJson } from '../src/session/backup.js';
import { backupSeconds, restoredModified, restoredTab, tabToActivate } from '../src/session/restore.js';

test('FNV-1a over UTF-16 code units', async () => {
  assert.equal(fnv1aHex('abc'), '1a47e90b');
  assert.equal(fnv1aHex(''), '811c9dc5');
  const long = 'N10 G1 X10 é€\n'.repeat(40000);
  assert.equal(await fnv1aHexSliced(long, async () => {}), fnv1aHex(long));
  // The editor's document: its lines and line breaks, slices cut across them.
  const lines = long.split('\n');
  const pieces = lines.flatMap((line, i) => (i === 0 ? [line] : ['\n', line]));
  let pauses = 0;
  assert.equal(await fnv1aHexSliced(pieces, async () => { pauses++; }), fnv1aHex(long));
  assert.equal(pauses, Math.ceil(long.length / (1 << 18)) - 1);
});

test('the change key and the session file', () => {
  const tabs = [{ id: 'tab-1', title: 'a.nc', filePath: '/a.nc', modified: true }, { id: 'tab-2', title: 'n.mpf', filePath: null, modified: false }];
  const hashes = new Map([['tab-1', { length: 3, hash: '1a47e90b' }], ['tab-2', { length: 0, hash: '811c9dc5' }]]);
  assert.equal(changeKey(tabs, hashes), 'tab-1:3:1a47e90b|tab-2:0:811c9dc5|a.nctrue/a.nc,n.mpffalsenull');
  assert.equal(sessionJson(tabs, new Date(Date.UTC(2025, 5, 20, 12, 3, 7, 125))),
    '{"version":1,"timestamp":"2025-06-20T12:03:07.125Z","tabs":[{"id":"tab-1","title":"a.nc","filePath":"/a.nc","modified":true},{"id":"tab-2","title":"n.mpf","filePath":null,"modified":false}]}');
});

function backupOver(files, { failOn = () => false, quiet } = {}) {
  const writes = [];
  const backup = new SessionBackup({
    write: async (name, text) => {
      if (failOn(name)) throw new Error('disque plein');
      writes.push(name);
      files.set(name, text);
    },
    read: async (name) => {
      if (!files.has(name)) throw new Error('absent');
      return files.get(name);
    },
    pause: async () => {},
    quiet,
    warn: () => {},
  });
  return { backup, writes };
}

const snapshotOf = (tabs) => () => ({
  tabs: tabs.map(({ id, title, filePath, modified }) => ({ id, title, filePath, modified })),
  contents: new Map(tabs.map((t) => [t.id, t.content])),
});

test('a save writes what changed, and nothing when the key is unchanged', async () => {
  const files = new Map();
  const { backup, writes } = backupOver(files);
  const tabs = [{ id: 'tab-1', title: 'a', filePath: null, modified: true, content: 'X1' },
    { id: 'tab-2', title: 'b', filePath: null, modified: false, content: 'Y' }];
  assert.equal(await backup.save(snapshotOf(tabs)), true);
  assert.deepEqual(writes.splice(0), ['tab-1.txt', 'tab-2.txt', 'session.json']);
  assert.equal(await backup.save(snapshotOf(tabs)), false);
  tabs[0].content = 'X12';
  await backup.save(snapshotOf(tabs));
  assert.deepEqual(writes.splice(0), ['tab-1.txt', 'session.json']);
  tabs[0].content = 'X1';
  tabs[0].content = 'X12';
  assert.equal(await backup.save(snapshotOf(tabs)), false);
  assert.equal(await backup.save(() => ({ tabs: [], contents: new Map() })), false);
  const restored = await backup.restore();
  assert.equal(restored.contents.get('tab-1'), 'X12');
  assert.deepEqual(restored.tabs.map((t) => t.id), ['tab-1', 'tab-2']);
});

test('a failed save is tried again at the next tick, and saves never overlap', async () => {
  const files = new Map();
  let failing = true;
  const { backup, writes } = backupOver(files, { failOn: (name) => failing && name === 'tab-1.txt' });
  const tabs = [{ id: 'tab-1', title: 'a', filePath: null, modified: true, content: 'X' }];
  assert.equal(await backup.tick(snapshotOf(tabs)), false);
  assert.equal(files.has('session.json'), false);
  failing = false;
  const first = backup.tick(snapshotOf(tabs));
  assert.equal(backup.tick(snapshotOf(tabs)), first);
  assert.equal(await first, true);
  assert.deepEqual(writes, ['tab-1.txt', 'session.json']);
});

test('restore: unreadable session gives null, a missing text leaves the tab without one', async () => {
  const files = new Map([['session.json', '{"version":1,"timestamp":"x","tabs":[{"id":"tab-9","title":"t"}]}']]);
  const { backup } = backupOver(files);
  const restored = await backup.restore();
  assert.equal(restored.contents.has('tab-9'), false);
  assert.equal(await backupOver(new Map([['session.json', '{']])).backup.restore(), null);
  assert.equal(await backupOver(new Map()).backup.restore(), null);
});

const disk = (files) => ({
  check: async (path) => (files.has(path) ? { exists: true, modified_at: files.get(path).time } : { exists: false, modified_at: 0 }),
  read: async (path) => files.get(path).text,
});

test('restored tabs: file text unless unsaved work differs from it', async () => {
  const files = new Map([['/a.nc', { text: 'A\r\nB\r\n', time: 2000 }], ['/b.nc', { text: 'disque\n', time: 500 }]]);
  const cases = [
    // [saved tab, backed-up text, expected text, conflict, modified]
    [{ filePath: '/a.nc', modified: true }, 'A\nB\n', 'A\nB\n', false, false],
    [{ filePath: '/a.nc', modified: false }, 'old', 'A\nB\n', false, false],
    [{ filePath: '/b.nc', modified: true }, 'mine\n', 'mine\n', true, true],
    [{ filePath: '/gone.nc', modified: true }, 'kept', 'kept', false, true],
    [{ filePath: '/gone.nc', modified: false }, 'kept', 'kept', false, false],
    [{ filePath: null, modified: true }, 'new', 'new', false, true],
    [{ filePath: null, modified: false }, undefined, '', false, false],
  ];
  for (const [saved, backedUp, text, conflict, modified] of cases) {
    const restored = await restoredTab(saved, backedUp, 1000, disk(files));
    assert.equal(restored.text, text, JSON.stringify(saved));
    assert.equal(restored.conflict, conflict, JSON.stringify(saved));
    assert.equal(restoredModified(saved, restored), modified, JSON.stringify(saved));
  }
  const conflict = await restoredTab({ filePath: '/a.nc', modified: true }, 'mine', 1000, disk(files));
  assert.equal(conflict.fileTime, 1000);
  assert.equal(conflict.savedContent, 'A\nB\n');
});

test('the last active tab is found by path, else by title', () => {
  const tabs = [{ id: '1', title: 'x', filePath: '/a' }, { id: '2', title: 'n', filePath: null }, { id: '3', title: 'n', filePath: null }];
  assert.equal(tabToActivate(tabs, '/a', 'n').id, '1');
  assert.equal(tabToActivate(tabs, '', 'n').id, '2');
  assert.equal(tabToActivate(tabs, null, null), null);
  assert.equal(backupSeconds('2025-06-20T12:03:07.125Z'), 1750420987);
  assert.equal(backupSeconds('nope'), 0);
});

test('flush saves the latest text after a save already running, and rejects when it cannot write', async () => {
  const files = new Map();
  let failing = false;
  const { backup } = backupOver(files, { failOn: (name) => failing && name === 'session.json' });
  const tabs = [{ id: 'tab-1', title: 'a', filePath: null, modified: true, content: 'X1' }];
  const running = backup.tick(snapshotOf(tabs));
  tabs[0].content = 'X12';
  await backup.flush(snapshotOf(tabs));
  await running;
  assert.equal(files.get('tab-1.txt'), 'X12');
  tabs[0].content = 'X123';
  failing = true;
  await assert.rejects(backup.flush(snapshotOf(tabs)), /disque plein/);
});

test('a periodic save takes the texts once they are quiet; a save asked at once does not wait', async () => {
  const files = new Map();
  let typingStops;
  const { backup } = backupOver(files, { quiet: () => new Promise((resolve) => { typingStops = resolve; }) });
  const tabs = [{ id: 'tab-1', title: 'a', filePath: null, modified: true, content: 'X1' }];
  const periodic = backup.tick(snapshotOf(tabs), true);
  tabs[0].content = 'X12';
  typingStops();
  assert.equal(await periodic, true);
  assert.equal(files.get('tab-1.txt'), 'X12');
  tabs[0].content = 'X123';
  assert.equal(await backup.tick(snapshotOf(tabs)), true);
  assert.equal(files.get('tab-1.txt'), 'X123');
});
