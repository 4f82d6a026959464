// A stand-in for the shell module: records calls and answers what a test sets.
export const calls = [];
let answer = async () => null;

// Sets the function that answers every invoke (name, args) → value or throw.
export function answerWith(fn) {
  answer = fn;
}

export function reset() {
  calls.length = 0;
  answer = async () => null;
}

export async function invoke(name, args) {
  calls.push({ name, args });
  return answer(name, args);
}

export async function listen(event, handler) {
  calls.push({ name: `listen:${event}`, handler });
  return () => {};
}

const dialogCall = (kind) => async (...args) => {
  calls.push({ name: `dialog.${kind}`, args });
  return answer(`dialog.${kind}`, args);
};
export const dialog = {
  ask: dialogCall('ask'), message: dialogCall('message'), open: dialogCall('open'),
  save: dialogCall('save'), confirm: dialogCall('confirm'),
};

export async function openUrl(url) {
  calls.push({ name: 'openUrl', args: [url] });
  return answer('openUrl', [url]);
}

export async function getVersion() {
  return answer('getVersion', []);
}

export async function onDragDrop(handler) {
  calls.push({ name: 'onDragDrop', handler });
  return () => {};
}
