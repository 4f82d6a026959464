// Test hook: the end-to-end tests and the page benchmark reach the editor
// through `window.__TORNIVEX_TEST_EDITOR__`. Nothing of the page uses it.
import { appState } from '../store.js';
import { runAction } from '../actions.js';
import { callService } from '../services.js';

const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));

export function installTestHook({ tabOfView }) {
  globalThis.__TORNIVEX_TEST_EDITOR__ = {
    appState,
    runAction,
    // Opens `content` in a new tab and resolves to its id once the editor shows it.
    async openTab(content, filePath = null, title = 'essai.mpf') {
      const id = callService('createTab', title, content, filePath);
      while (appState.activeTabId !== id || tabOfView(appState.editorView) !== id) await nextFrame();
      return id;
    },
    showTab: (id) => callService('activateTab', id),
    // Opens the file `path` as the page does and resolves once the editor shows it.
    async openFile(path) {
      if (!(await callService('openFileFromPath', path))) throw new Error(`not opened: ${path}`);
      while (tabOfView(appState.editorView) !== appState.activeTabId) await nextFrame();
    },
  };
}
