// Change markers: the editor's margin marks the lines inserted, modified or
// deleted since the program was last saved (or since "Effacer les marques").
// Every write the page makes of the shown tab resets them, and so does
// coming back to a tab.
import { appState, subscribe } from '../store.js';
import { registerActions } from '../actions.js';
import { provide } from '../services.js';
import { extendEditor } from '../editor/index.js';
import './markers.css';

let field = null; // the loaded editor side

function reset() {
  const view = appState.editorView;
  if (!field || !view) return false;
  // A text still the marks' baseline has none: a newly shown program's
  // editor costs no second update.
  if (view.state.field(field.markersField).baseline !== view.state.doc) {
    view.dispatch({ effects: field.resetMarkers.of(null) });
  }
  return true;
}

// Resets the marks when `tabId` is the tab shown (a saved tab's text is its new baseline).
function resetChangeMarkers(tabId) {
  if (tabId === appState.activeTabId) reset();
}

export function install() {
  extendEditor(async () => {
    field = await import('./field.js');
    return field.changeMarkersExtension;
  });
  provide({ resetChangeMarkers });
  registerActions({ 'markers.reset': reset });
  subscribe(['editorView'], () => reset());
}
