// "Tout" across tabs: every match replaced in the texts of the tabs the scope
// names, in memory (saving stays with the user). A tab is changed only when
// its pattern ran to the end and its text did not change meanwhile; each
// tab's editor state takes its new text as one undoable change, keeping the
// tab's earlier history.
import { appState } from '../store.js';
import { callService, hasService } from '../services.js';
import { tr } from '../i18n.js';
import { dialog } from '../shell.js';
import { tabsInScope } from './pattern.js';
import { notice, outcomeOf, replaceLane } from './lane.js';
import { replacementSummary } from './texts.js';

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
  callService('saveCurrentTabContent');
  let total = 0;
  for (const { tab, text, change } of found) {
    if (tab.content !== text || !appState.tabs.includes(tab)) continue;
    const { from, to, insert } = change;
    tab.modified = true;
    tab.savedContent = undefined;
    const edited = hasService('editTabText') ? callService('editTabText', tab, () => ({ from, to, insert }), 'input.replace.all') : null;
    tab.content = edited ?? text.slice(0, from) + insert + text.slice(to);
    total += change.count;
  }
  callService('renderTabs');
  await dialog.message(replacementSummary(total, concerned.length), { kind: 'info' }).catch(() => {});
}
