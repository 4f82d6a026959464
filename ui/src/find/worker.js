// The find worker: runs the page's requests on a user's pattern (see
// matching.js) and answers { id, result }, { id, timedOut } or { id, error };
// meanwhile it sends { id, alive, long } as soon as it starts, then at least
// every 100 ms while matches come.
import { OutOfTime, answer, beatFor } from './matching.js';

globalThis.onmessage = ({ data }) => {
  const beat = beatFor((news) => globalThis.postMessage({ id: data.id, ...news }));
  try {
    beat();
    const result = answer(data, beat);
    const transfer = result && result.starts ? [result.starts.buffer, result.ends.buffer] : [];
    globalThis.postMessage({ id: data.id, result }, transfer);
  } catch (error) {
    if (error instanceof OutOfTime) globalThis.postMessage({ id: data.id, timedOut: true });
    else globalThis.postMessage({ id: data.id, error: String(error?.message ?? error) });
  }
};
