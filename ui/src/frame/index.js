// The frame: theme, panels, ribbon, right-panel tabs and the language button.
import { currentLanguage, errorMessage, setLanguage, tr } from '../i18n.js';
import { initTheme, toggleTheme } from './theme.js';
import {
  applyStoredSizes, clickRibbonTab, initResizeHandles, initRibbon, initRightTab, restorePanelStates,
  selectRightTab, togglePanel, toggleRibbon,
} from './frame.js';

// The page reloads in the other language; the open tabs are backed up first so
// the reloaded page finds the work in progress. When they cannot be, it stays.
async function switchLanguage(callService, hasService) {
  try {
    if (hasService('backupSessionNow')) await callService('backupSessionNow');
  } catch (error) {
    callService('log', tr`Changement de langue impossible, le travail en cours n'a pas pu être sauvegardé : ${errorMessage(error)}`, 'error');
    return;
  }
  setLanguage(currentLanguage() === 'fr' ? 'en' : 'fr');
}

export function install({ defineState, registerActions, provide, callService, hasService }) {
  defineState({ rightTab: 'doc' }); // the right panel's tab: "doc", "model" or "manuels"
  initTheme();
  document.getElementById('btn-langue-lbl').textContent = currentLanguage() === 'fr' ? 'English' : 'Français';
  registerActions({
    'panel.toggleLeft': () => togglePanel('panel-left'),
    'panel.toggleRight': () => togglePanel('panel-right'),
    'panel.close': ({ target }) => togglePanel(target.dataset.panel),
    'panel.rightTab': ({ target }) => selectRightTab(target.dataset.doctab),
    'ribbon.toggle': () => toggleRibbon(),
    'ribbon.selectPane': ({ target, event }) => clickRibbonTab(target, event.detail),
    'theme.toggle': () => toggleTheme(),
    'language.toggle': () => switchLanguage(callService, hasService),
  });
  // Other features fold and unfold the areas (the tool path opens its own,
  // the documentation opens the right panel).
  provide({ togglePanel });
  initResizeHandles();
  restorePanelStates();
  initRibbon();
  initRightTab();
  applyStoredSizes();
}
