// The frame: theme, panels, ribbon, right-panel tabs and the language button.
import { currentLanguage, setLanguage } from '../i18n.js';
import { initTheme, toggleTheme } from './theme.js';
import {
  applyStoredSizes, clickRibbonTab, initResizeHandles, initRibbon, initRightTab, restorePanelStates,
  selectRightTab, togglePanel, toggleRibbon,
} from './frame.js';

export function install({ defineState, registerActions, provide }) {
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
    'language.toggle': () => setLanguage(currentLanguage() === 'fr' ? 'en' : 'fr'),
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
