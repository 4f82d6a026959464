// The activity log, loaded on first use.

// An entry of the activity log at `level` ("info", "success", "error"); errors also show a notice.
export async function journal(message, level = 'info') {
  (await import('../log/log.js')).log(message, level);
}

// An entry written to the journal file only.
export async function journalFileOnly(level, message) {
  (await import('../log/log.js')).ecrireSurDisque(level, message);
}
