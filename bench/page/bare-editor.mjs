// A bare CodeMirror editor (no extension at all) in the real window, for the
// benchmarks' floor: it holds the program editor's text in the editor's place,
// the program editor hidden meanwhile. Afterwards `window.__bare` is the bare
// editor's view. `showOurEditor` puts the program editor back in its place,
// the bare one hidden (a later `showBareEditor` shows the same bare editor again).

import { createRequire } from 'node:module';
import { join } from 'node:path';
import { root } from '../../tests/e2e/harness.mjs';

const esbuild = createRequire(join(root, 'ui', 'package.json'))('esbuild');

export async function showBareEditor(app) {
  if (await app.script('return !!window.__bare')) {
    await app.script(`
      window.__TORNIVEX_TEST_EDITOR__.appState.editorView.dom.style.display = 'none';
      document.getElementById('bench-bare').style.display = '';`);
    return;
  }
  const bundled = await esbuild.build({
    stdin: {
      contents: "import { EditorView } from '@codemirror/view'; window.__bareEditor = (parent, doc) => new EditorView({ doc, parent });",
      resolveDir: join(root, 'ui'),
    },
    bundle: true, format: 'iife', write: false, logLevel: 'warning',
  });
  await app.script(bundled.outputFiles[0].text);
  await app.script(`
    const ours = window.__TORNIVEX_TEST_EDITOR__.appState.editorView;
    ours.dom.style.display = 'none';
    const box = document.createElement('div');
    box.id = 'bench-bare';
    box.style.height = '100%';
    document.getElementById('editor-container').append(box);
    window.__bare = window.__bareEditor(box, ours.state.doc.toString());
    window.__bare.dom.style.height = '100%';`);
}

export async function showOurEditor(app) {
  await app.script(`
    document.getElementById('bench-bare').style.display = 'none';
    window.__TORNIVEX_TEST_EDITOR__.appState.editorView.dom.style.display = '';`);
}
