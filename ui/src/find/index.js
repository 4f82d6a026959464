// Find and replace: the floating panel (created hidden at start, one per
// page, kept in `searchPanel`), its keys and buttons, the marks of the
// matches in the editor, and the replacement across tabs behind the
// "replace-all-tabs" event.
import { appState, update } from '../store.js';
import { extendEditor } from '../editor/index.js';
import { SearchPanel } from './panel.js';
import { replaceInTabs } from './tabs-replace.js';
import './find.css';

// The view of the active tab, or null on the welcome screen.
const editorAtHand = () => (appState.showWelcome ? null : appState.editorView);

export function install({ defineState, registerActions, provide, subscribe }) {
  defineState({ searchPanel: null });
  const panel = new SearchPanel();
  update('find/create', { searchPanel: panel });
  extendEditor(async () => {
    const side = await import('./editor-side.js');
    side.watchChanges((view) => panel.textChanged(view));
    panel.side = side;
    return side.searchHighlight;
  });
  // ▶ and ◀: the match after or before the current one; F3 and Shift+F3:
  // the first match after the cursor or the last before it, as the editor's
  // own search keys go. A hidden panel (a key) is shown first, as Ctrl+F shows it.
  const step = (forward, fromCursor = false) => () => {
    const view = editorAtHand();
    if (!view) return false;
    if (!panel.isVisible()) panel.show(view);
    return panel.step(forward, { fromCursor });
  };
  // Ctrl+F and the top bar's button need an editor; Ctrl+H and the ribbon's
  // button open or close the panel in any case.
  registerActions({
    'find.show': () => {
      const view = editorAtHand();
      if (!view) return false;
      panel.show(view);
      return true;
    },
    'find.toggle': () => panel.toggle(),
    'find.togglePanel': () => {
      const view = editorAtHand();
      if (!view) return false;
      panel.toggle(view);
      return true;
    },
    'find.hide': () => panel.hide(),
    'find.next': step(true),
    'find.previous': step(false),
    'find.nextFromCursor': step(true, true),
    'find.previousFromCursor': step(false, true),
    'find.replace': () => panel.replaceOne(),
    'find.replaceAll': () => panel.replaceAll(),
    'find.history': () => panel.toggleList('history'),
    'find.patterns': () => panel.toggleList('patterns'),
    'find.pick': ({ target }) => panel.pick(target),
  });
  provide({ replaceInTabs });
  subscribe(['editorView'], () => panel.setEditor(editorAtHand()));
}
