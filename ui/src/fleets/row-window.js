// A long list of rows of one height drawn only where it is seen: the rows in
// view (and a margin) exist in the document, the others are space. Programs
// of 100,000 lines then redraw in the time of a few dozen rows.
import { h } from '../dom.js';

const MARGIN = 30;

// The rows [first, last) of `count` rows of `height` pixels, starting `offset`
// pixels down the content of `scroller`, that are in its view or within
// `margin` rows of it.
function rowsInView(scroller, count, height, margin, offset = 0) {
  const top = scroller.scrollTop - offset;
  return [
    Math.max(0, Math.min(count, Math.floor(top / height) - margin)),
    Math.max(0, Math.min(count, Math.ceil((top + scroller.clientHeight) / height) + margin)),
  ];
}

// Fills `scroller` (a scrolling element) with `count` rows made by
// `row(index)`, each `height` pixels high.
export function rowWindow(scroller, count, height, row) {
  const sizer = h('div', { class: 'rw-sizer', style: `height:${count * height}px` });
  scroller.replaceChildren(sizer);
  let drawn = [-1, -1];
  let queued = false;
  const draw = () => {
    queued = false;
    const [first, last] = rowsInView(scroller, count, height, MARGIN);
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

// The same for the body of a table whose columns keep their widths: `body`
// (its tbody) holds the rows in view, made by `row(index)`, each `height`
// pixels high; the rows above and below stand as the heights of the rows
// `above` (the last of the table's head, `offset` pixels under its top) and
// `below` (its foot). The view starts scrolled to `kept` ({ top, left }, in
// pixels; the top by default). As the view scrolls or changes size, rows are added
// and removed by runs, once fewer than a few rows are left on either side:
// most scrolled frames change nothing in the table. The first rows are added
// one by one, each followed by `step(row)`, which may wait for a frame; the
// promise answers false, the rest left undrawn, if `current()` turns false
// meanwhile (a newer drawing took over).
export async function tableRowWindow(scroller, { body, above, below, offset, kept = { top: 0, left: 0 } }, count, height, row, step, current, margin = 20) {
  let drawn = [0, 0];
  let queued = false;
  let filling = true;
  const make = (from, to) => {
    const rows = [];
    for (let i = from; i < to; i++) rows.push(row(i));
    return rows;
  };
  const space = (spacer, rows) => {
    spacer.hidden = rows === 0;
    spacer.firstChild.style.height = `${rows * height}px`;
  };
  const spaces = () => {
    space(above, drawn[0]);
    space(below, count - drawn[1]);
  };
  const resized = new ResizeObserver(() => queue());
  const draw = () => {
    queued = false;
    if (filling) return;
    if (!scroller.isConnected) {
      resized.disconnect();
      return;
    }
    const [from, to] = drawn;
    const [seenFirst, seenLast] = rowsInView(scroller, count, height, margin / 4, offset);
    if (from <= seenFirst && to >= seenLast) return;
    const [first, last] = rowsInView(scroller, count, height, margin, offset);
    if (first >= to || last <= from) body.replaceChildren(...make(first, last));
    else {
      for (let i = from; i < first; i++) body.firstChild.remove();
      for (let i = last; i < to; i++) body.lastChild.remove();
      if (first < from) body.prepend(...make(first, from));
      if (last > to) body.append(...make(to, last));
    }
    drawn = [first, last];
    spaces();
  };
  const queue = () => {
    if (!queued) {
      queued = true;
      requestAnimationFrame(draw);
    }
  };
  scroller.addEventListener('scroll', queue);
  resized.observe(scroller);
  if (kept.top > 0 || kept.left > 0) {
    // The table at its whole height first, so the view can go back where it was.
    spaces();
    scroller.scrollTop = kept.top;
    scroller.scrollLeft = kept.left;
  }
  const [first, last] = rowsInView(scroller, count, height, margin, offset);
  drawn = [first, first];
  spaces();
  for (let i = first; i < last; i++) {
    body.append(row(i));
    drawn[1] = i + 1;
    spaces();
    await step(body.lastChild);
    if (!current()) {
      resized.disconnect();
      return false;
    }
  }
  filling = false;
  // A scroll or a change of size during the filling is caught up at the next
  // frame, with its layout, not by a layout forced here.
  queue();
  return true;
}
