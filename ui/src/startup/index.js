// The page's start: welcome screen and tab bar, the explorer, the session
// restore, then the launch files and the clean-up of old backups; the help
// dialog; the check of the open files when the window comes back; what the
// page settles before the window closes.
import './startup.css';
import { appState } from '../store.js';
import { registerActions, runAction } from '../actions.js';
import { callService, hasService, provide } from '../services.js';
import { listen } from '../shell.js';
import { afterOwnFrame } from '../pace.js';
import { fichiersAuLancement, nettoyerBackups } from '../commands.js';
import { tr } from '../i18n.js';
import { checkAllOpenFiles, renderTabs } from '../tabs/index.js';
import { journalFileOnly } from '../tabs/journal.js';
import { openFileFromPath } from '../files/index.js';
import { startExplorer } from '../explorer/index.js';
import { backupSessionNow, collectSessionSnapshot, restoreSession } from '../session/index.js';
import { installCloseGuard } from '../session/closing.js';
import { showWelcomeScreen } from './welcome.js';

const TOOLPATH_AFTER_START_MS = 1000;

const helpOverlay = () => document.getElementById('modal-info-overlay');

function openHelp() {
  helpOverlay().hidden = false;
}

// Answers false when the help dialog was not open, so Escape goes on to others.
function closeHelp() {
  if (helpOverlay().hidden) return false;
  helpOverlay().hidden = true;
  return true;
}

function toggleHelp() {
  if (!closeHelp()) openHelp();
}

// Files named on the command line, in order, then those of every second launch.
async function openLaunchFiles() {
  try {
    for (const path of await fichiersAuLancement()) await openFileFromPath(path);
    await listen('ouvrir-fichiers', async ({ payload }) => {
      for (const path of payload ?? []) await openFileFromPath(path);
    });
  } catch (error) {
    journalFileOnly('erreur', tr`Ouverture des fichiers du lancement : ${String(error)}`);
  }
}

// Removes the backups of tabs no longer open once they are old enough.
async function cleanBackups() {
  try {
    const removed = await nettoyerBackups(appState.tabs.map((tab) => tab.id));
    if (removed !== 0) journalFileOnly('info', tr`Copies de secours anciennes retirées : ${removed}`);
  } catch {
    // A failed clean-up changes nothing.
  }
}

export function install() {
  registerActions({
    'help.open': openHelp,
    'help.close': closeHelp,
    'help.toggle': toggleHelp,
  });
  provide({ backupSessionNow });
  installCloseGuard();
  helpOverlay()?.addEventListener('click', (event) => {
    if (event.target === event.currentTarget) closeHelp();
  });
  // The cursor position in the status bar leads to "go to line".
  document.getElementById('status-position')?.addEventListener('click', () => runAction('edit.gotoLine'));
}

// The window loads the page again when its process ended on its own (a
// crash, or past its memory bound), naming why in the address: the user is
// told, and the address made plain so that a later reload says nothing.
function tellPageReloaded() {
  const arret = new URLSearchParams(location.search).get('arret');
  if (!arret) return;
  history.replaceState(null, '', location.pathname);
  callService('log', arret === 'memoire'
    ? tr("La page s'était arrêtée, sa mémoire épuisée : elle a été rechargée et la session restaurée.")
    : tr("La page s'était arrêtée de façon inattendue : elle a été rechargée et la session restaurée."), 'error');
}

// Runs once every feature is installed.
export async function start() {
  // Under automation the tests read the page's state.
  if (navigator.webdriver) globalThis.__tornivexPage = { appState, callService, collectSessionSnapshot };
  showWelcomeScreen();
  renderTabs();
  startExplorer().catch((error) => console.error('explorer:', error));
  setTimeout(() => {
    const toolpathOpen = !document.getElementById('toolpath-container')?.classList.contains('collapsed');
    if (toolpathOpen && appState.editorView && !appState.showWelcome && hasService('computeAndShowToolpath')) {
      callService('computeAndShowToolpath');
    }
  }, TOOLPATH_AFTER_START_MS);
  // "Tout" of the find panel across tabs.
  if (hasService('replaceInTabs')) {
    document.addEventListener('replace-all-tabs', (event) => {
      callService('replaceInTabs', event.detail).catch((error) => console.error('replace-all-tabs:', error));
    });
  }
  window.addEventListener('focus', () => checkAllOpenFiles());
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') checkAllOpenFiles();
  });
  await restoreSession();
  tellPageReloaded();
  await Promise.all([openLaunchFiles(), cleanBackups()]);
  // The editor's code, once the window is drawn, before the first program is opened.
  await afterOwnFrame();
  await callService('prepareEditor');
}
