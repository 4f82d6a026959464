import { test } from 'node:test';
import assert from 'node:assert/strict';
import { handleShortcut, SHORTCUTS } from '../src/shortcuts.js';

function press(key, modifiers = {}) {
  let prevented = false;
  const event = { key, ctrlKey: false, metaKey: false, shiftKey: false, target: null, ...modifiers,
    preventDefault: () => { prevented = true; } };
  return { event, prevented: () => prevented };
}

// Runs one key through the table with `acting` the actions that act; answers the actions tried.
function tried(key, modifiers, acting) {
  const calls = [];
  const { event, prevented } = press(key, modifiers);
  const handled = handleShortcut(event, SHORTCUTS, (action) => {
    calls.push(action);
    return acting.includes(action) ? undefined : false;
  });
  return { calls, handled, prevented: prevented() };
}

test('keys reach the first row that matches and acts', () => {
  const all = SHORTCUTS.map((row) => row.action);
  // key, modifiers, expected action
  const cases = [
    ['s', { ctrlKey: true }, 'diff.saveEdited'],
    ['S', { ctrlKey: true, shiftKey: true }, 'file.saveAll'],
    ['s', { metaKey: true, shiftKey: true }, 'file.saveAll'],
    ['N', { ctrlKey: true, shiftKey: true }, 'edit.renumber'],
    ['n', { ctrlKey: true }, 'file.new'],
    ['t', { ctrlKey: true }, 'toolpath.toggle'],
    ['T', { ctrlKey: true, shiftKey: true }, 'theme.toggle'],
    ['F1', {}, 'help.toggle'],
    ['F1', { ctrlKey: true }, 'ribbon.toggle'],
    ['F3', {}, 'find.nextFromCursor'],
    ['F3', { shiftKey: true }, 'find.previousFromCursor'],
    ['g', { ctrlKey: true }, 'edit.gotoLine'],
  ];
  for (const [key, modifiers, action] of cases) {
    const { calls, handled, prevented } = tried(key, modifiers, all);
    assert.deepEqual([calls, handled, prevented], [[action], true, true], `${key} ${JSON.stringify(modifiers)}`);
  }
});

test('an action that does not act passes the key on and leaves its default', () => {
  const { calls, handled, prevented } = tried('Escape', {}, []);
  assert.deepEqual([calls, handled, prevented], [['help.close'], false, false]);
  assert.deepEqual(tried('g', { ctrlKey: true, shiftKey: true }, ['edit.gotoLine']).calls, []);
  assert.deepEqual(tried('x', {}, ['file.save']).calls, []);
  // Without a comparison shown, Ctrl+S saves the tab.
  assert.deepEqual(tried('s', { ctrlKey: true }, ['file.save']).calls, ['diff.saveEdited', 'file.save']);
});

test('with the tool-path area open, Home and End move the tool path unless an editor has the focus', () => {
  const saved = { document: globalThis.document, Element: globalThis.Element };
  class FakeElement {
    constructor(inEditor) { this.inEditor = inEditor; }
    closest() { return this.inEditor ? this : null; }
  }
  globalThis.Element = FakeElement;
  globalThis.document = { getElementById: () => ({ classList: { contains: () => false } }) };
  try {
    const all = SHORTCUTS.map((row) => row.action);
    // key, focus in an editor, expected actions
    const cases = [
      ['Home', false, ['toolpath.first']], ['End', false, ['toolpath.last']],
      ['Home', true, []], ['End', true, []],
    ];
    for (const [key, inEditor, actions] of cases) {
      const { calls, prevented } = tried(key, { target: new FakeElement(inEditor) }, all);
      assert.deepEqual([calls, prevented], [actions, actions.length > 0], `${key} in the editor: ${inEditor}`);
    }
  } finally {
    Object.assign(globalThis, saved);
  }
});
