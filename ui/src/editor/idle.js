// WebKitGTK has no requestIdleCallback. Without it the editor's background
// parsing waits 500 ms before colouring a part of the text just scrolled to
// (Ctrl+End) and then works in 100 ms slices that hold typed keys back. This
// gives the page an idle callback that runs just after the next frame is
// drawn, with what is left of that frame as its time, so the parsing works in
// short slices between frames. Set before the editor's modules load.
const FRAME_MS = 16;

if (typeof globalThis.requestIdleCallback === 'undefined' && typeof globalThis.requestAnimationFrame === 'function') {
  let next = 1;
  const pending = new Map();
  globalThis.requestIdleCallback = (callback, options = {}) => {
    const id = next++;
    const started = performance.now();
    pending.set(id, callback);
    requestAnimationFrame((frameStart) => setTimeout(() => {
      if (!pending.delete(id)) return;
      callback({
        didTimeout: options.timeout !== undefined && performance.now() - started >= options.timeout,
        timeRemaining: () => Math.max(0, frameStart + FRAME_MS - performance.now()),
      });
    }, 0));
    return id;
  };
  globalThis.cancelIdleCallback = (id) => pending.delete(id);
}
