// Test hook: the end-to-end tests reach the editor through
// `window.__TORNIVEX_TEST_EDITOR__`. Nothing of the page uses it.
import { appState, update } from '../store.js';
import { runAction } from '../actions.js';
import { callService, hasService } from '../services.js';

const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));

export function installTestHook({ createEditor }) {
  globalThis.__TORNIVEX_TEST_EDITOR__ = {
    appState,
    runAction,
    // Opens `content` in a new tab (through the tab list when there is one)
    // and resolves once the editor shows it.
    async openTab(content, filePath = null, title = 'essai.mpf') {
      if (hasService('createTab')) {
        const id = callService('createTab', title, content, filePath);
        while (appState.activeTabId !== id || !appState.editorView) await nextFrame();
        return id;
      }
      const tab = {
        id: `tab-${Date.now()}-test`, title, content, modified: false, filePath,
        lastKnownModifiedAt: 0, fileMissing: false, fileChangedOnDisk: false,
      };
      update('test/openTab', { tabs: [...appState.tabs, tab], activeTabId: tab.id });
      await createEditor(tab);
      return tab.id;
    },
    // Shows the tab `id` again (through the tab list when there is one).
    async showTab(id) {
      if (hasService('activateTab')) return callService('activateTab', id);
      update('test/showTab', { activeTabId: id });
      return createEditor(appState.tabs.find((t) => t.id === id));
    },
  };
}
