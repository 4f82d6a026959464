// The find worker: runs the page's requests on a user's pattern (see
// matching.js) and answers { id, result } or { id, error }.
import { answer } from './matching.js';

globalThis.onmessage = ({ data }) => {
  try {
    const result = answer(data);
    const transfer = result && result.starts ? [result.starts.buffer, result.ends.buffer] : [];
    globalThis.postMessage({ id: data.id, result }, transfer);
  } catch (error) {
    globalThis.postMessage({ id: data.id, error: String(error?.message ?? error) });
  }
};
