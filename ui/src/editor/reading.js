// A program read from its file for a tab. The core reads the file, keeps its
// text (the tab's check and backup then name it instead of sending it back)
// and answers its UTF-8 bytes; the page decodes them, cuts them into lines
// and builds the editor's document a slice at a time, so a program of tens
// of megabytes never holds a frame back with one parse or one split of it all.
// A program opened again whose text its tab holds already builds nothing.
import { Text } from '@codemirror/state';
import { fileHoldsKept, readFileKept } from '../commands.js';
import { yieldToPage } from '../pace.js';
import { rememberText } from './dialect.js';
import { askAboutKept, keptAs, keptName } from './kept.js';

// Bytes decoded at a time, and work done between two yields to the page.
const SLICE_BYTES = 128 * 1024;
const SLICE_MS = 8;
// Lines gathered before they join the document.
const CHUNK_LINES = 4096;

// The text of the UTF-8 `bytes` (an ArrayBuffer) as TextDecoder reads it, a
// slice after another; `pause()` is awaited whenever a slice of work (the
// caller's included) took its time, so a short text is read at once.
async function* decodedSlices(bytes, pause) {
  const all = new Uint8Array(bytes);
  const decoder = new TextDecoder();
  let since = performance.now();
  for (let from = 0; from < all.length; from += SLICE_BYTES) {
    const to = Math.min(all.length, from + SLICE_BYTES);
    yield decoder.decode(all.subarray(from, to), { stream: to < all.length });
    if (performance.now() - since > SLICE_MS) {
      await pause();
      since = performance.now();
    }
  }
}

// The text of the UTF-8 `bytes` (an ArrayBuffer), lines cut at "\n" only, as
// { text (one string), doc (the editor's Text of it) }, built a slice at a
// time with `pause()` between (decodedSlices).
export async function textFromBytes(bytes, pause) {
  // The text grows piece by piece as a rope, never joined in one copy of it all.
  let text = '';
  let doc = null;
  // The lines not yet in `doc`, after the empty one that puts a line break
  // between them and it.
  let lines = [];
  let rest = '';
  for await (const piece of decodedSlices(bytes, pause)) {
    text += piece;
    const cut = piece.split('\n');
    cut[0] = rest + cut[0];
    rest = cut.pop();
    for (const line of cut) lines.push(line);
    if (lines.length >= CHUNK_LINES) {
      doc = doc ? doc.append(Text.of(lines)) : Text.of(lines);
      lines = [''];
    }
  }
  lines.push(rest);
  doc = doc ? doc.append(Text.of(lines)) : Text.of(lines);
  return { text, doc };
}

// Whether the editor's document `doc` holds the text of the UTF-8 `bytes`
// (an ArrayBuffer), compared a slice at a time as they are decoded, without
// building that text (decodedSlices, `pause()` between).
export async function holdsText(doc, bytes, pause) {
  let at = 0;
  for await (const piece of decodedSlices(bytes, pause)) {
    if (at + piece.length > doc.length || doc.sliceString(at, at + piece.length) !== piece) return false;
    at += piece.length;
  }
  return at === doc.length;
}

// The text of the program at `path` for a tab: { text, doc }, the core
// keeping it by the name the commands on `doc` give. When `current` (the
// editor's document of a tab showing that file) already holds that text,
// `doc` is `current` itself and `text` is null: nothing is built again. The
// core tells so without sending the text when it keeps `current`'s text;
// otherwise the text read is compared with it. Rejects as readFile does.
export async function readProgram(path, current = null) {
  const held = current && (await askAboutKept(current, (name) => fileHoldsKept(path, name)));
  if (held) return { text: null, doc: current };
  const name = keptName();
  const bytes = await readFileKept(path, name);
  if (current && held === null && (await holdsText(current, bytes, yieldToPage))) {
    keptAs(name, current);
    return { text: null, doc: current };
  }
  const { text, doc } = await textFromBytes(bytes, yieldToPage);
  rememberText(doc, text);
  keptAs(name, doc);
  return { text, doc };
}
