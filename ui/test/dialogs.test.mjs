import './support/english.mjs';
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import * as shell from './support/fake-shell.mjs';
import { ask, message, open, save } from '../src/dialogs.js';
import { confirmDialog } from '../src/commands.js';

beforeEach(() => shell.reset());

test('ask and message translate the message and a title given as text or in an object', async () => {
  await ask('Tornivex prêt\n  Parcs & familles', 'Tornivex prêt');
  await message('Tornivex prêt', { title: 'Parcs & familles', kind: 'error' });
  await message('Tornivex prêt', { kind: 'info' });
  await ask('Tornivex prêt');
  const buttons = { okLabel: 'Yes', cancelLabel: 'No' };
  assert.deepEqual(shell.calls.map((c) => [c.name, ...c.args]), [
    ['dialog.ask', 'Tornivex ready\n  Fleets & families', { ...buttons, title: 'Tornivex ready' }],
    ['dialog.message', 'Tornivex ready', { title: 'Fleets & families', kind: 'error' }],
    ['dialog.message', 'Tornivex ready', { kind: 'info' }],
    ['dialog.ask', 'Tornivex ready', buttons],
  ]);
});

test('open and save translate the title of their options and keep the rest', async () => {
  const filters = [{ name: 'Programmes', extensions: ['mpf', 'nc'] }];
  const options = { title: 'Parcs & familles', filters, multiple: true };
  await open(options);
  await save({ defaultPath: '/p/a.nc' });
  assert.deepEqual(shell.calls.map((c) => [c.name, ...c.args]), [
    ['dialog.open', { title: 'Fleets & families', filters, multiple: true }],
    ['dialog.save', { defaultPath: '/p/a.nc' }],
  ]);
  assert.equal(options.title, 'Parcs & familles', 'the caller\'s options are not changed');
});

test('confirmDialog passes its texts through the translation', async () => {
  await confirmDialog('Tornivex prêt', 'Parcs & familles');
  assert.deepEqual(shell.calls[0].args, ['Tornivex ready', { okLabel: 'Yes', cancelLabel: 'No', title: 'Fleets & families', kind: 'warning' }]);
});
