// A program read from its file for a tab. The core reads the file, keeps its
// text (the tab's check and backup then name it instead of sending it back)
// and answers its UTF-8 bytes; the page decodes them, cuts them into lines
// and builds the editor's document a slice at a time, so a program of tens
// of megabytes never holds a frame back with one parse or one split of it all.
import { Text } from '@codemirror/state';
import { readFileKept } from '../commands.js';
import { yieldToPage } from '../pace.js';
import { rememberText } from './dialect.js';
import { keptAs, keptName } from './kept.js';

// Bytes decoded at a time, and work done between two yields to the page.
const SLICE_BYTES = 128 * 1024;
const SLICE_MS = 8;
// Lines gathered before they join the document.
const CHUNK_LINES = 4096;

// The text of the UTF-8 `bytes` (an ArrayBuffer), lines cut at "\n" only, as
// { text (one string), doc (the editor's Text of it) }; `pause()` is awaited
// whenever a slice of work took its time, so a short text is built at once.
export async function textFromBytes(bytes, pause) {
  const all = new Uint8Array(bytes);
  const decoder = new TextDecoder();
  // The text grows piece by piece as a rope, never joined in one copy of it all.
  let text = '';
  let doc = null;
  // The lines not yet in `doc`, after the empty one that puts a line break
  // between them and it.
  let lines = [];
  let rest = '';
  let since = performance.now();
  for (let from = 0; from < all.length; from += SLICE_BYTES) {
    const to = Math.min(all.length, from + SLICE_BYTES);
    const piece = decoder.decode(all.subarray(from, to), { stream: to < all.length });
    text += piece;
    const cut = piece.split('\n');
    cut[0] = rest + cut[0];
    rest = cut.pop();
    for (const line of cut) lines.push(line);
    if (lines.length >= CHUNK_LINES) {
      doc = doc ? doc.append(Text.of(lines)) : Text.of(lines);
      lines = [''];
    }
    if (performance.now() - since > SLICE_MS) {
      await pause();
      since = performance.now();
    }
  }
  lines.push(rest);
  doc = doc ? doc.append(Text.of(lines)) : Text.of(lines);
  return { text, doc };
}

// The text of the program at `path` for a tab: { text, doc }, the core
// keeping it by the name the commands on `doc` give. Rejects as readFile does.
export async function readProgram(path) {
  const name = keptName();
  const { text, doc } = await textFromBytes(await readFileKept(path, name), yieldToPage);
  rememberText(doc, text);
  keptAs(name, doc);
  return { text, doc };
}
