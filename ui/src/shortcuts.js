// The page's keyboard shortcuts: one table, one key-down listener on the
// document. Rows are tried in order; the first whose key matches and whose
// action acts wins, and the key's default action is suppressed.
//
// A row: `key` the character the key produces, compared exactly (a list for
// "H or h"); `ctrl` true for Ctrl or Meta held, false for neither, absent for
// either; `shift` likewise; `where` the place it applies (WHERE below);
// `action` the registered action it runs. An action that answers false did
// not act, and the next rows are tried.
import { runAction } from './actions.js';

export const SHORTCUTS = [
  { key: 'Escape', action: 'help.close' },
  { key: 'F1', ctrl: false, action: 'help.toggle' },
  { key: 'F1', ctrl: true, action: 'ribbon.toggle' },
  { key: 'f', ctrl: true, action: 'find.show' },
  { key: 'h', ctrl: true, action: 'find.toggle' },
  { key: 'F3', ctrl: false, shift: false, action: 'find.nextFromCursor' },
  { key: 'F3', ctrl: false, shift: true, action: 'find.previousFromCursor' },
  { key: 'n', ctrl: true, action: 'file.new' },
  { key: 'o', ctrl: true, action: 'file.open' },
  { key: ['H', 'h'], ctrl: true, shift: true, action: 'versions.open' },
  { key: ['S', 's'], ctrl: true, shift: true, action: 'file.saveAll' },
  // While the comparison is shown, Ctrl+S saves its edited sides.
  { key: 's', ctrl: true, action: 'diff.saveEdited' },
  { key: 's', ctrl: true, action: 'file.save' },
  { key: 'b', ctrl: true, action: 'panel.toggleLeft' },
  { key: 'j', ctrl: true, action: 'panel.toggleRight' },
  { key: ['T', 't'], ctrl: true, shift: true, action: 'theme.toggle' },
  { key: 't', ctrl: true, shift: false, action: 'toolpath.toggle' },
  { key: 'k', ctrl: true, action: 'family.markVariable' },
  { key: ['F', 'f'], ctrl: true, shift: true, action: 'family.open' },
  { key: 'N', ctrl: true, shift: true, action: 'edit.renumber' },
  { key: '/', ctrl: true, action: 'edit.comment' },
  { key: ['U', 'u'], ctrl: true, shift: true, action: 'edit.upperCase' },
  { key: ['L', 'l'], ctrl: true, shift: true, action: 'edit.lowerCase' },
  { key: 'g', ctrl: true, shift: false, action: 'edit.gotoLine' },
  { key: 'd', ctrl: true, shift: false, action: 'edit.duplicate' },
  // Home and End stay the editor's own keys (line start and end) while it has the focus.
  { key: 'Home', where: 'toolpath-outside-editor', action: 'toolpath.first' },
  { key: 'End', where: 'toolpath-outside-editor', action: 'toolpath.last' },
  { key: ' ', where: 'toolpath-outside-editor', action: 'toolpath.playPause' },
  { key: 'ArrowUp', where: 'toolpath-outside-editor', action: 'toolpath.back' },
  { key: 'ArrowDown', where: 'toolpath-outside-editor', action: 'toolpath.forward' },
];

function toolpathOpen() {
  const area = globalThis.document?.getElementById('toolpath-container');
  return Boolean(area) && !area.classList.contains('collapsed');
}

function insideEditor(target) {
  return target instanceof Element && Boolean(target.closest('.cm-editor, input, textarea, select, [contenteditable]'));
}

// Where a row applies, as a test of the key event.
const WHERE = {
  anywhere: () => true,
  'toolpath-outside-editor': (event) => toolpathOpen() && !insideEditor(event.target),
};

// Whether the key event matches the row's key and modifiers.
function matchesKey(row, event) {
  const keys = Array.isArray(row.key) ? row.key : [row.key];
  if (!keys.includes(event.key)) return false;
  const ctrl = event.ctrlKey || event.metaKey;
  if (row.ctrl !== undefined && row.ctrl !== ctrl) return false;
  if (row.shift !== undefined && row.shift !== event.shiftKey) return false;
  return WHERE[row.where ?? 'anywhere'](event);
}

// Runs the first matching row whose action acts; answers whether one did.
export function handleShortcut(event, table = SHORTCUTS, run = runAction) {
  for (const row of table) {
    if (!matchesKey(row, event)) continue;
    const result = run(row.action, { event });
    if (result === false) continue;
    event.preventDefault();
    if (result && typeof result.catch === 'function') {
      result.catch((error) => console.error(`shortcut ${row.action}:`, error));
    }
    return true;
  }
  return false;
}

// Installs the one key-down listener of the page.
export function installShortcuts(root = document) {
  root.addEventListener('keydown', (event) => handleShortcut(event));
}
