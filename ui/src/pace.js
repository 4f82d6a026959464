// Long work on the page goes in slices. Between two, the page handles its
// events; once a frame is due, the next slice waits until it is drawn (a
// run of slices passed as messages alone would keep the page from painting).
// Without frames (a hidden window) a slice waits a short while at most.
const FRAME_DUE_MS = 30;
const NO_FRAME_MS = 50;

let lastFrame = -Infinity;
let watching = false;

function watchFrames() {
  if (watching) return;
  watching = true;
  requestAnimationFrame(() => {
    lastFrame = performance.now();
    watching = false;
  });
}

function afterMessage(resolve) {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => resolve();
  channel.port2.postMessage(null);
}

// Calls `resolve` once `frames` frames are due and a task has run after the
// last (so its paint is done), or after `patience` ms without them.
function afterFrames(resolve, frames, patience) {
  let done = false;
  const go = () => {
    if (done) return;
    done = true;
    resolve();
  };
  const wait = (left) => requestAnimationFrame(() => (left > 1 ? wait(left - 1) : setTimeout(go, 0)));
  wait(frames);
  setTimeout(go, patience);
}

const afterFrame = (resolve) => afterFrames(resolve, 1, NO_FRAME_MS);

// Resolves once the frame after the next one is due, so that what changed
// before the call is laid out and painted in a frame of its own, and work
// started then lands in the following one (or after a while without frames:
// a long paint of that frame must not be taken for a window without them).
export const afterOwnFrame = () => new Promise((resolve) => afterFrames(resolve, 2, 5 * NO_FRAME_MS));

// Resolves once the next frame is painted (or after a while without frames).
export const afterPaint = () => new Promise(afterFrame);

export const yieldToPage = () => new Promise((resolve) => {
  watchFrames();
  if (performance.now() - lastFrame > FRAME_DUE_MS) afterFrame(resolve);
  else afterMessage(resolve);
});

const LINE_SLICE_MS = 8;
const LINES_BETWEEN_CLOCKS = 1024;

// Calls `visit(text)` on each line of `doc` (an editor document) in order, a
// slice of lines at a time between frames, so a program of millions of lines
// never holds a frame back. Between two slices, stops once `keepGoing()`
// answers false. Answers whether every line was visited.
export async function eachLineInSlices(doc, visit, keepGoing) {
  let since = performance.now();
  let count = 0;
  for (const lines = doc.iterLines(); !lines.next().done;) {
    visit(lines.value);
    if (++count % LINES_BETWEEN_CLOCKS === 0 && performance.now() - since > LINE_SLICE_MS) {
      await yieldToPage();
      if (!keepGoing()) return false;
      since = performance.now();
    }
  }
  return true;
}
