// The dark and light themes and the remembered choice.
import { appState, update } from '../store.js';
import { readSetting, writeSetting } from '../storage.js';
import { tr } from '../i18n.js';

// Applies a theme: state, setting, body class and the theme button's tooltip.
export function applyTheme(theme) {
  update('theme', { theme });
  writeSetting('tornivex_theme', theme);
  const body = document.body;
  body.classList.forEach((name) => { if (name.startsWith('theme-')) body.classList.remove(name); });
  body.classList.add(`theme-${theme}`);
  document.getElementById('btn-theme')?.setAttribute('title', theme === 'dark'
    ? tr('Passer au thème clair (Ctrl+Maj+T)')
    : tr('Passer au thème sombre (Ctrl+Maj+T)'));
}

// Switches to the other theme.
export function toggleTheme() {
  applyTheme(appState.theme === 'dark' ? 'light' : 'dark');
}

// Applies the stored theme, dark when none is stored.
export function initTheme() {
  applyTheme(readSetting('tornivex_theme') ?? 'dark');
}
