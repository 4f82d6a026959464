// "Tout" across tabs: every match replaced in the texts of the tabs the scope
// names, in memory (saving stays with the user). A tab is changed only when
// its pattern ran to the end and its text did not change meanwhile; the
// active tab's editor takes its new text as one undoable change.
import { appState } from '../store.js';
import { callService } from '../services.js';
import { tr } from '../i18n.js';
import { dialog } from '../shell.js';
import { tabsInScope } from './pattern.js';
import { notice, outcomeOf, replaceLane } from './lane.js';
import { replacementSummary } from './texts.js';

// The editor's view when it shows `tab` with the text `text`.
function editorShowing(tab, text) {
  const view = appState.editorView;
  if (!view || appState.showWelcome || tab.id !== appState.activeTabId) return null;
  return view.state.doc.length === text.length && view.state.doc.toString() === text ? view : null;
}

// Handles "replace-all-tabs" with its detail { search, replace,
// caseSensitive, regexp, wholeWord, scope }.
export async function replaceInTabs(detail) {
  const params = {
    search: detail.search, caseSensitive: detail.caseSensitive, regexp: detail.regexp, wholeWord: detail.wholeWord,
  };
  callService('saveCurrentTabContent');
  const concerned = tabsInScope(appState.tabs, callService('activeTab'), detail.scope);
  const found = [];
  for (const tab of concerned) {
    const text = tab.content ?? '';
    const answer = await replaceLane.run({ op: 'replace', text, params, replacement: detail.replace });
    const change = outcomeOf(answer);
    if (!change) {
      if (answer.timedOut) notice(tr`${tab.title} : laissé tel quel`, 'warning');
      continue;
    }
    if (change.count > 0) found.push({ tab, text, change });
  }
  const side = appState.editorView ? await import('./editor-side.js') : null;
  callService('saveCurrentTabContent');
  let total = 0;
  for (const { tab, text, change } of found) {
    if (tab.content !== text || !appState.tabs.includes(tab)) continue;
    const view = editorShowing(tab, text);
    tab.content = text.slice(0, change.from) + change.insert + text.slice(change.to);
    tab.modified = true;
    tab.savedContent = undefined;
    total += change.count;
    if (view && side) side.applyReplacement(view, change, 'input.replace.all');
  }
  callService('renderTabs');
  await dialog.message(replacementSummary(total, concerned.length), { kind: 'info' }).catch(() => {});
}
