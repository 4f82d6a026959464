// The one tool-path result of the page, shared by the modal-state card, the
// viewer and the simulation: computed once per (text, dialect, system), the
// editor's text told by its document, in the compact form, with at most one
// computation in flight. A request made while another runs waits for it, then
// the newest request runs; older waiting requests get that newest result
// (callers check the text they asked for).
/* global TORNIVEX_TOOLPATH_DECODER */
import { computeToolpathCompact, computeToolpathCompactKept } from '../commands.js';
import { sendKept } from '../editor/kept.js';
import { decodeToolpath, emptyToolpath } from './compact.js';
import { afterOwnFrame, yieldToPage } from '../pace.js';
import { isBlank } from '../editor/dialect.js';

// The compact answer is read in a worker, so the window keeps its frames
// while a long program is read. Where no worker runs (tests in Node, a
// worker that failed to start), it is read on the page in slices.
let decoder = null;
let decoderRuns = false; // the worker said it runs
let lastId = 0;
const decoding = new Map(); // id → { buffer (null once handed over), resolve, reject }

function startDecoder() {
  if (typeof Worker !== 'function' || typeof TORNIVEX_TOOLPATH_DECODER === 'undefined') return false;
  const worker = new Worker(TORNIVEX_TOOLPATH_DECODER, { type: 'module' });
  worker.onmessage = ({ data }) => {
    if (data.runs) {
      decoderRuns = true;
      return;
    }
    const job = decoding.get(data.id);
    decoding.delete(data.id);
    if (data.error !== undefined) job.reject(new Error(data.error));
    else job.resolve(data.toolpath);
  };
  worker.onerror = (event) => {
    event.preventDefault?.();
    console.error('tool-path decoder:', event.message ?? event);
    decoder = false;
    worker.terminate();
    for (const job of decoding.values()) {
      if (job.buffer) decodeToolpath(job.buffer, yieldToPage).then(job.resolve, job.reject);
      else job.reject(event.error ?? new Error(event.message));
    }
    decoding.clear();
  };
  return worker;
}

function decode(buffer) {
  decoder ??= startDecoder();
  if (!decoder) return decodeToolpath(buffer, yieldToPage);
  return new Promise((resolve, reject) => {
    const id = ++lastId;
    // Once the worker runs, the answer is handed over (copying megabytes
    // would hold the window); until then a copy goes, and the page keeps the
    // answer to read it itself should the worker fail to start.
    const handOver = decoderRuns;
    decoding.set(id, { buffer: handOver ? null : buffer, resolve, reject });
    decoder.postMessage({ id, buffer }, handOver ? [buffer] : []);
  });
}

let current = null;
let running = null;
let waiting = null;

// Whether two requests or results are of one text: one editor document is
// one text, told without building it; else their texts are compared.
export const sameText = (a, b) => (a.doc && b.doc ? a.doc === b.doc : a.text === b.text);

// Whether two requests or results are of one text read in one dialect and system.
export const sameSource = (a, b) => a.dialect === b.dialect && a.system === b.system && sameText(a, b);

// The last result: { text, doc, dialect, system, chemin, toolpath, error }
// (error the core's text when the computation failed, the tool path then
// empty), or null.
export function lastToolpathResult() {
  return current;
}

async function compute(request) {
  const { doc, dialect, chemin, system } = request;
  const source = { dialect, chemin, system, doc };
  if (doc ? isBlank(doc) : request.text.trim() === '') {
    return { ...source, text: request.text, toolpath: emptyToolpath(), error: null };
  }
  // The editor's own text crosses to the core once; afterwards only its changed lines do.
  const answer = doc
    ? sendKept(doc, ({ texte, base, first, last, source: lines }) =>
      computeToolpathCompactKept(texte, base, first, last, lines, dialect, chemin, system))
    : computeToolpathCompact(request.text, dialect, chemin, system);
  const outcome = answer.then(decode).then(
    (toolpath) => ({ toolpath, error: null }),
    (error) => ({ toolpath: emptyToolpath(), error: String(error?.message ?? error) }));
  // A long text is built while the core computes, in a task of its own once
  // the frames of the request (an area just opened) are drawn, not in the
  // task that sends the request.
  if (doc) await afterOwnFrame();
  return { ...source, text: request.text, ...(await outcome) };
}

function start(request) {
  const promise = compute(request).then((result) => {
    current = result;
    running = null;
    if (waiting) {
      const next = waiting;
      waiting = null;
      start(next.request).promise.then(next.resolve);
    }
    return result;
  });
  running = { request, promise };
  return running;
}

// The result for `request`: { text, dialect ("fanuc" or "siemens840d"),
// system (Fanuc's), chemin (only helps the core decide a dialect), doc (the
// editor's document whose text is `text`, or null) }. With a document, `text`
// is read only once the request is sent (see editorSource).
export function toolpathFor(request) {
  if (current && sameSource(current, request)) return Promise.resolve(current);
  if (running && sameSource(running.request, request)) return running.promise;
  if (!running) return start(request).promise;
  if (waiting && sameSource(waiting.request, request)) return waiting.promise;
  const previous = waiting;
  let resolve;
  const promise = new Promise((r) => { resolve = r; });
  waiting = { request, promise, resolve };
  if (previous) promise.then(previous.resolve);
  return promise;
}
