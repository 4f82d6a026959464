// The find worker: runs the page's requests on a user's pattern (see
// matching.js) and answers { id, result } or { id, error }; meanwhile it
// sends { id, alive, long } at least every BEAT_MS while matches come.
import { answer } from './matching.js';

const BEAT_MS = 100;

globalThis.onmessage = ({ data }) => {
  let last = 0;
  const beat = (long = false) => {
    const now = performance.now();
    if (!long && now - last < BEAT_MS) return;
    last = now;
    globalThis.postMessage({ id: data.id, alive: true, long });
  };
  beat();
  try {
    const result = answer(data, beat);
    const transfer = result && result.starts ? [result.starts.buffer, result.ends.buffer] : [];
    globalThis.postMessage({ id: data.id, result }, transfer);
  } catch (error) {
    globalThis.postMessage({ id: data.id, error: String(error?.message ?? error) });
  }
};
