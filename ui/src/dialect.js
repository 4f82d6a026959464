// The page-wide dialect and G-code system that every request to the core sends.
import { appState } from './store.js';
import { readSetting } from './storage.js';

let dialect = 'siemens840d';

// "fanuc" or "siemens840d"; "siemens840d" until a program sets it.
export function currentDialect() {
  return dialect;
}

// Makes `value` ("fanuc" or "siemens840d") the current dialect.
export function setCurrentDialect(value) {
  dialect = value;
}

// The active tab's file path, or null (a new program, or the welcome screen).
export function activeFilePath() {
  const tab = appState.tabs.find((t) => t.id === appState.activeTabId);
  return tab?.filePath ?? null;
}

// The Fanuc G-code system "A", "B" or "C"; "A" unless "B" or "C" is stored.
export function currentCodeSystem() {
  const stored = readSetting('tornivex_systeme_g');
  return stored === 'B' || stored === 'C' ? stored : 'A';
}
