// A long list of rows of one height drawn only where it is seen: the rows in
// view (and a margin) exist in the document, the others are space. Programs
// of 100,000 lines then redraw in the time of a few dozen rows.
import { h } from '../dom.js';

const MARGIN = 30;

// Fills `scroller` (a scrolling element) with `count` rows made by
// `row(index)`, each `height` pixels high.
export function rowWindow(scroller, count, height, row) {
  const sizer = h('div', { class: 'rw-sizer', style: `height:${count * height}px` });
  scroller.replaceChildren(sizer);
  let drawn = [-1, -1];
  let queued = false;
  const draw = () => {
    queued = false;
    const top = scroller.scrollTop;
    const first = Math.max(0, Math.floor(top / height) - MARGIN);
    const last = Math.min(count, Math.ceil((top + scroller.clientHeight) / height) + MARGIN);
    if (first === drawn[0] && last === drawn[1]) return;
    drawn = [first, last];
    const rows = [];
    for (let i = first; i < last; i++) {
      const element = row(i);
      element.style.top = `${i * height}px`;
      rows.push(element);
    }
    sizer.replaceChildren(...rows);
  };
  scroller.addEventListener('scroll', () => {
    if (!queued) {
      queued = true;
      requestAnimationFrame(draw);
    }
  });
  draw();
  return {
    // The index of the first row whose top is at or below the top of the view.
    firstVisible: () => Math.min(count - 1, Math.ceil(scroller.scrollTop / height)),
    // Brings row `i` to the top of the view, or to its middle.
    scrollTo(i, middle = false) {
      const offset = middle ? Math.max(0, (scroller.clientHeight - height) / 2) : 0;
      scroller.scrollTop = Math.max(0, i * height - offset);
      draw();
    },
  };
}
