// Entries of the activity log and of the journal file.
import { callService } from '../services.js';
import { journalEcrire } from '../commands.js';

// An entry of the activity log at `level` ("info", "success", "error"); errors also show a notice.
export function journal(message, level = 'info') {
  return callService('log', message, level);
}

// An entry written to the journal file only; a failed write is not reported.
export function journalFileOnly(level, message) {
  return journalEcrire(level, message).catch(() => {});
}
