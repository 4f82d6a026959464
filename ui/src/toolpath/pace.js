// Long work on the page goes in slices: between two, the page handles its
// events and paints a frame. A slice resumes just after the next frame is
// drawn (a message between tasks is not enough: the page may run the next
// slice before it paints); without frames (a hidden window) it resumes
// after a short wait.
const NO_FRAME_MS = 50;

export const yieldToPage = () => new Promise((resolve) => {
  let done = false;
  const go = () => {
    if (done) return;
    done = true;
    resolve();
  };
  requestAnimationFrame(() => setTimeout(go, 0));
  setTimeout(go, NO_FRAME_MS);
});
