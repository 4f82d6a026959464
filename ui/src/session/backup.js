// The session backup: every 10 s the open tabs and their texts go to the
// backups folder when anything changed, so a crash or a forced end loses
// nothing. No DOM here: the writer, the snapshot and the clock are handed in.

export const BACKUP_PERIOD_MS = 10000;
export const SESSION_FILE = 'session.json';

// Code units hashed between two yields to the window, so a long text never
// holds the page for more than a few milliseconds at a time.
const HASH_SLICE = 1 << 18;

const FNV_OFFSET = 2166136261;
const FNV_PRIME = 16777619;

function fnvStep(hash, text, from, to) {
  let h = hash;
  for (let i = from; i < to; i += 1) h = Math.imul(h ^ text.charCodeAt(i), FNV_PRIME) >>> 0;
  return h;
}

// The 32-bit FNV-1a hash of `text` over its UTF-16 code units, in lower-case hexadecimal.
export function fnv1aHex(text) {
  return fnvStep(FNV_OFFSET, text, 0, text.length).toString(16);
}

// The same hash, computed in slices with `pause()` awaited between them.
// `text` is a string, or pieces of text in order (the editor's document gives
// its lines and line breaks): the pieces are hashed as they are, never joined.
// A long string the page built piece by piece is not flat yet, and its first
// character read copies it whole in one go (90 ms for a 40 MB program).
export async function fnv1aHexSliced(text, pause) {
  let hash = FNV_OFFSET;
  let inSlice = 0;
  for (const piece of typeof text === 'string' ? [text] : text) {
    for (let from = 0; from < piece.length;) {
      if (inSlice === HASH_SLICE) {
        await pause();
        inSlice = 0;
      }
      const to = Math.min(piece.length, from + HASH_SLICE - inSlice);
      hash = fnvStep(hash, piece, from, to);
      inSlice += to - from;
      from = to;
    }
  }
  return hash.toString(16);
}

// The change key of a snapshot, from each tab's text hash.
export function changeKey(tabs, hashes) {
  const texts = tabs.map((tab) => `${tab.id}:${hashes.get(tab.id).length}:${hashes.get(tab.id).hash}|`).join('');
  const parts = tabs.map((tab) => `${tab.title}${tab.modified}${tab.filePath ?? null}`).join(',');
  return texts + parts;
}

// The text of "session.json" for `tabs` written at `date`.
export function sessionJson(tabs, date) {
  return JSON.stringify({
    version: 1,
    timestamp: date.toISOString(),
    tabs: tabs.map(({ id, title, filePath, modified }) => ({ id, title, filePath: filePath ?? null, modified })),
  });
}

// The backup manager. `write(name, text, doc)` and `read(name)` reach the
// backups folder (`doc`, when the snapshot gives one, is the editor's document
// whose text is `text`); `pause()` yields to the window between slices of work;
// `quiet()` resolves once the texts are left alone for a moment, which the
// periodic saves wait for: a snapshot copies whole texts, which would hold
// the keys typed meanwhile.
export class SessionBackup {
  constructor({ write, read, pause = () => new Promise((r) => setTimeout(r, 0)), quiet = async () => {},
    now = () => new Date(), warn = (...a) => console.warn(...a) }) {
    Object.assign(this, { write, read, pause, quiet, now, warn });
    this.lastKey = null;
    this.timer = null;
    this.running = null;
    // The error of the last save that could not write, null once one wrote.
    this.failure = null;
    // Per tab id: the text last hashed and its hash; the text last written.
    this.hashed = new Map();
    this.written = new Map();
  }

  // Saves once at once, then every period once the texts are quiet; a tick
  // that finds a save running leaves it alone and the next tick tries again.
  start(snapshot, period = BACKUP_PERIOD_MS) {
    this.stop();
    this.tick(snapshot);
    this.timer = setInterval(() => this.tick(snapshot, true), period);
  }

  stop() {
    if (this.timer !== null) clearInterval(this.timer);
    this.timer = null;
  }

  // Starts a save unless one is running, after `quiet()` when `whenQuiet`;
  // answers the running save.
  tick(snapshot, whenQuiet = false) {
    if (!this.running) {
      const ready = whenQuiet ? this.quiet() : Promise.resolve();
      this.running = ready.then(() => this.save(snapshot)).finally(() => { this.running = null; });
    }
    return this.running;
  }

  // The hash of tab `id`'s `text`, read from `doc` when the snapshot gives
  // the editor's document of that text.
  async hashOf(id, text, doc) {
    const known = this.hashed.get(id);
    if (known && known.text === text) return known;
    const entry = { text, length: text.length, hash: await fnv1aHexSliced(doc ?? text, this.pause) };
    this.hashed.set(id, entry);
    return entry;
  }

  // Writes the session when its change key differs from the last one written
  // in full. Tab texts go first, then "session.json", so the list never names
  // a text that is not on disk; a tab's text already written unchanged is not
  // sent again. The key is kept only once every file was written, so a failed
  // save is tried again at the next tick. Answers whether it wrote.
  async save(snapshot) {
    const { tabs, contents, docs } = snapshot();
    if (tabs.length === 0) return false;
    const hashes = new Map();
    for (const tab of tabs) hashes.set(tab.id, await this.hashOf(tab.id, contents.get(tab.id) ?? '', docs?.get(tab.id)));
    for (const id of this.hashed.keys()) if (!hashes.has(id)) this.hashed.delete(id);
    const key = changeKey(tabs, hashes);
    if (key === this.lastKey) return false;
    try {
      for (const tab of tabs) {
        const text = contents.get(tab.id) ?? '';
        if (this.written.get(tab.id) === text) continue;
        await this.write(`${tab.id}.txt`, text, docs?.get(tab.id) ?? null);
        this.written.set(tab.id, text);
      }
      await this.write(SESSION_FILE, sessionJson(tabs, this.now()));
    } catch (error) {
      this.warn('Backup failed:', error);
      this.failure = error;
      return false;
    }
    for (const id of this.written.keys()) if (!hashes.has(id)) this.written.delete(id);
    this.lastKey = key;
    this.failure = null;
    return true;
  }

  // Saves the snapshot now, after the save already running (it may hold an
  // older text); rejects with the error when the session could not be written.
  async flush(snapshot) {
    await this.running;
    await this.tick(snapshot);
    if (this.failure) throw this.failure;
  }

  // The last session: { tabs, contents, timestamp }, or null when "session.json"
  // cannot be read or parsed. A tab whose text cannot be read has none.
  async restore() {
    let session;
    try {
      session = JSON.parse(await this.read(SESSION_FILE));
    } catch {
      return null;
    }
    if (!session || !Array.isArray(session.tabs)) return null;
    const contents = new Map();
    for (const tab of session.tabs) {
      try {
        contents.set(tab.id, await this.read(`${tab.id}.txt`));
      } catch {
        // no text for that tab
      }
    }
    return { tabs: session.tabs, contents, timestamp: session.timestamp };
  }
}
