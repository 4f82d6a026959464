// Rebuilding the tabs of the last session at start. The tab and file services
// are handed in, so the decisions can be tested without the window.
import { toLineFeeds } from '../tabs/paths.js';

// The restored text of one saved tab and what goes with it:
// { text, fileTime, savedContent (or undefined), conflict }.
// `check(path)` and `read(path)` are `check_file` and `read_file`.
export async function restoredTab(saved, backedUp, backupSeconds, { check, read }) {
  const result = { text: backedUp ?? '', fileTime: 0, savedContent: undefined, conflict: false };
  if (!saved.filePath) return result;
  try {
    const found = await check(saved.filePath);
    if (!found.exists) return result;
    const fileText = toLineFeeds(await read(saved.filePath));
    result.fileTime = found.modified_at;
    if (saved.modified && backedUp !== undefined && toLineFeeds(backedUp) !== fileText) {
      result.conflict = true;
      result.savedContent = fileText;
      if (backupSeconds > 0 && result.fileTime > backupSeconds) result.fileTime = backupSeconds;
    } else {
      result.text = fileText;
      result.savedContent = fileText;
    }
  } catch {
    // The backed-up text stays.
    result.fileTime = 0;
    result.savedContent = undefined;
  }
  return result;
}

// Whether a restored tab is marked modified: a conflict; a tab without file
// saved as modified; a tab whose file could not be read back and that was
// saved as modified (its text exists only in the backup).
export function restoredModified(saved, restored) {
  if (restored.conflict) return true;
  return Boolean(saved.modified) && restored.savedContent === undefined;
}

// The timestamp of a backup in whole Unix seconds, 0 when it cannot be read.
export function backupSeconds(timestamp) {
  const ms = Date.parse(timestamp);
  return Number.isFinite(ms) ? Math.floor(ms / 1000) : 0;
}

// The tab to activate after a restore: the first whose file path equals the
// remembered one, else the first with the remembered title, else none.
export function tabToActivate(tabs, rememberedPath, rememberedTitle) {
  if (rememberedPath) return tabs.find((tab) => tab.filePath === rememberedPath) ?? null;
  if (rememberedTitle) return tabs.find((tab) => tab.title === rememberedTitle) ?? null;
  return null;
}
