// Reads the compact tool-path answers off the window's thread: the page
// posts { id, buffer } and gets back { id, toolpath } (its typed arrays
// handed over, not copied) or { id, error }. Once started, the worker says
// { runs: true }, so the page may hand its answers over too.
import { decodeToolpath } from './compact.js';

const ARRAYS = ['segNumbers', 'stateNumbers', 'segInts', 'stateInts', 'segCodes', 'stateCodes'];

globalThis.onmessage = async ({ data: { id, buffer } }) => {
  try {
    const toolpath = await decodeToolpath(buffer);
    globalThis.postMessage({ id, toolpath }, ARRAYS.map((name) => toolpath[name].buffer));
  } catch (error) {
    globalThis.postMessage({ id, error: String(error?.message ?? error) });
  }
};

globalThis.postMessage({ runs: true });
