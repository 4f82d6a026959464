// The page's working state, one object shared by every page module.
export const appState = {
  theme: 'dark',        // "dark" or "light"
  tabs: [],             // the open tabs, in tab-bar order
  activeTabId: 'welcome',
  showWelcome: true,    // the welcome screen fills the editor area
  editorView: null,     // the editor of the active tab, null on the welcome screen
};
