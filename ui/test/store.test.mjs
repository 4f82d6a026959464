import { test } from 'node:test';
import assert from 'node:assert/strict';
import { appState, defineState, subscribe, update } from '../src/store.js';

test('subscribers hear only updates that change their keys', () => {
  const heard = [];
  const stop = subscribe(['theme', 'tabs'], (_state, changed) => heard.push(changed));
  update('theme', { theme: 'light' });
  update('same theme', { theme: 'light' });
  update('welcome', { showWelcome: false });
  update('two keys', (state) => ({ theme: state.theme === 'light' ? 'dark' : 'light', activeTabId: 'tab-1' }));
  stop();
  update('after stop', { theme: 'light' });
  assert.deepEqual(heard, [['theme'], ['theme', 'activeTabId']]);
  assert.equal(appState.theme, 'light');
});

test('unknown keys and keys defined twice are refused', () => {
  assert.throws(() => update('typo', { themme: 'dark' }), /unknown state key themme/);
  defineState({ exampleFeatureValue: 1 });
  assert.throws(() => defineState({ exampleFeatureValue: 2 }), /defined twice/);
});
