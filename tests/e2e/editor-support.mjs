// Helpers of the end-to-end tests that work in the program editor.
import assert from 'node:assert/strict';

// Opens `content` in a tab of its own, through the tab list when it is there.
// Resolves to the tab's id.
export async function openTab(app, content, filePath = null, title = 'essai.mpf') {
  const answer = await app.driver.executeAsyncScript(`
    const [content, filePath, title, done] = arguments;
    window.__TORNIVEX_TEST_EDITOR__.openTab(content, filePath, title).then((id) => done({ id }), (e) => done(String(e)));`,
  content, filePath, title);
  assert.ok(answer.id, String(answer));
  return answer.id;
}

// The fleets and families workspace's program editor view, in a page script.
export const WORKSPACE_EDITOR_VIEW = 'document.querySelector("#family-editor-container .cm-content").cmTile.root.view';
