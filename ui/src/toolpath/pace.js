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

function afterFrame(resolve) {
  let done = false;
  const go = () => {
    if (done) return;
    done = true;
    resolve();
  };
  requestAnimationFrame(() => setTimeout(go, 0));
  setTimeout(go, NO_FRAME_MS);
}

// Resolves once the frame after the next one is due, so that what changed
// before the call is laid out and painted in a frame of its own, and work
// started then lands in the following one (or after a while without frames).
export const afterOwnFrame = () => new Promise((resolve) => {
  let done = false;
  const go = () => {
    if (done) return;
    done = true;
    resolve();
  };
  requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(go, 0)));
  // A long paint of that frame must not be taken for a window without frames.
  setTimeout(go, 5 * NO_FRAME_MS);
});

export const yieldToPage = () => new Promise((resolve) => {
  watchFrames();
  if (performance.now() - lastFrame > FRAME_DUE_MS) afterFrame(resolve);
  else afterMessage(resolve);
});
