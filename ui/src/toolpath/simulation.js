// The simulation window: the moves of the selected lines played back in a
// floating window beside those lines' text, over the whole program drawn
// thin underneath.
import { h, fileText, replaceChildren } from '../dom.js';
import { tr } from '../i18n.js';
import { libelleOutil } from '../commands.js';
import { firstSegmentOfLine, segmentRecord } from './compact.js';
import { formatNumber, labelStride, shownX } from './format.js';
import { PathDrawing, penStyle } from './drawing.js';
import { detectBestPlane, drawProfile, gridStep, markerPoint } from './viewer.js';

const COLOURS = {
  background: '#1A1A2E',
  grid: 'rgba(255, 255, 255, 0.04)',
  gridValue: 'rgba(255, 255, 255, 0.15)',
  axisName: 'rgba(255, 255, 255, 0.3)',
  cross: 'rgba(255, 255, 255, 0.2)',
};
const FONT = '"JetBrains Mono", monospace';
const ROW_HEIGHT = 18;
const AXIS_NAMES = { XY: ['X →', 'Y ↑'], ZX: ['Z →', 'X ↑'], YZ: ['Y →', 'Z ↑'] };

// The first segment at or after line `line`, in a tool path whose segments are in line order.
function segmentAtOrAfter(tp, line) {
  let lo = 0;
  let hi = tp.segmentCount;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (tp.segInts[mid * 4 + 1] < line) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// Whether a key event comes from a place where the user types.
export function typingTarget(target) {
  return target instanceof Element && Boolean(target.closest('input, textarea, select, [contenteditable], .cm-editor'));
}

// The top-left corner that keeps a `width` × `height` window inside the page.
export function clampPosition(left, top, width, height, pageWidth, pageHeight) {
  return [
    Math.max(0, Math.min(left, pageWidth - width)),
    Math.max(0, Math.min(top, pageHeight - height)),
  ];
}

export class SimulationWindow {
  constructor() {
    this.visible = false;
    this.result = null;
    this.startLine = 0;
    this.lastLine = 0;
    this.lineText = () => '';
    this.playing = false;
    this.looping = false;
    this.playTimer = null;
    this.speed = 500;
    this.isDragging = false;
    this.dragOffset = [0, 0];
    this.resizeObserver = null;
    this.build();
  }

  build() {
    const button = (id, text, title, extra = {}) => h('button', { type: 'button', id, title, ...extra }, text);
    this.codeList = h('div', { id: 'sim-code-lines', class: 'sim-code-lines' });
    this.codeSpacer = h('div', { class: 'sim-code-spacer' });
    this.codeList.append(this.codeSpacer);
    this.canvas = h('canvas', { id: 'sim-canvas' });
    this.codePanel = h('div', { class: 'sim-code-panel', style: { width: '240px' } },
      h('div', { class: 'sim-code-title' }, tr('Code source')), this.codeList);
    this.handle = h('div', { class: 'sim-resize-handle' });
    this.header = h('div', { class: 'sim-header' },
      h('span', { class: 'sim-title' }, tr('Simulation parcours')),
      h('span', { id: 'sim-range-info', 'data-i18n-non': true }),
      button('sim-close', '✕', tr('Fermer (Escape)'), { class: 'sim-close' }));
    this.element = h('div', { id: 'sim-window', class: 'sim-window hidden' },
      this.header,
      h('div', { class: 'sim-main' }, this.codePanel, this.handle, h('div', { class: 'sim-canvas-panel' }, this.canvas)),
      h('div', { class: 'sim-toolbar' },
        button('sim-start', '⏮', tr('Debut (Home)')),
        button('sim-back', '◀', tr('Bloc précédent (Haut)')),
        button('sim-forward', '▶', tr('Bloc suivant (Bas)')),
        button('sim-end', '⏭', tr('Fin (End)')),
        h('span', { class: 'tp-separator' }),
        button('sim-auto', '⏯', tr('Lecture automatique'), { class: 'tp-toggle' }),
        button('sim-loop', '🔁', tr('Boucle'), { class: 'tp-toggle' }),
        h('span', { class: 'tp-separator' }),
        h('input', { type: 'range', id: 'sim-speed', min: '50', max: '2000', step: '50', value: '500', title: tr('Vitesse') }),
        h('span', { id: 'sim-speed-label' }, '500ms'),
        h('span', { class: 'tp-separator' }),
        ...['XY', 'ZX', 'YZ'].map((plane) => h('button', {
          type: 'button', class: ['sim-plane-btn', plane === 'XY' && 'active'], dataset: { plane },
        }, plane))),
      h('div', { class: 'sim-status mono' },
        h('span', { id: 'sim-block-info' }, tr`Bloc ${0}/${0}`),
        h('span', { id: 'sim-tool-info' }),
        h('span', { id: 'sim-coords' }),
        h('span', { id: 'sim-feed' }),
        h('span', { id: 'sim-mode' })));
    document.body.append(this.element);
    const thin = penStyle('rgba(60, 60, 60, 0.15)', 1);
    const future = penStyle('rgba(100, 100, 100, 0.3)', 1);
    const rapid = penStyle('#FF4444', 1, 4);
    const line = penStyle('#4488FF', 2);
    const arc = penStyle('#44CC88', 2);
    this.drawing = new PathDrawing(this.canvas, {
      background: COLOURS.background,
      underStyle: () => thin,
      style: (i, played) => {
        if (!played) return future;
        const motion = this.drawing.toolpath.segCodes[i * 2];
        return motion === 0 ? rapid : motion === 1 ? line : arc;
      },
      grid: (c, d) => this.drawGrid(c, d),
      overlays: (c, d) => this.drawOverlays(c, d),
    });
    this.wire();
  }

  wire() {
    const on = (id, fn) => this.element.querySelector(`#${id}`).addEventListener('click', fn);
    on('sim-close', () => this.hide());
    on('sim-start', () => { this.pause(); this.navigateTo(0); });
    on('sim-back', () => { this.pause(); this.navigateTo(this.drawing.current - 1); });
    on('sim-forward', () => { this.pause(); this.navigateTo(this.drawing.current + 1); });
    on('sim-end', () => { this.pause(); this.navigateTo(this.drawing.count); });
    on('sim-auto', () => this.togglePlay());
    on('sim-loop', (event) => {
      this.looping = !this.looping;
      event.currentTarget.classList.toggle('active', this.looping);
    });
    const speed = this.element.querySelector('#sim-speed');
    speed.addEventListener('input', () => {
      this.speed = Number(speed.value);
      this.element.querySelector('#sim-speed-label').textContent = `${this.speed}ms`;
      if (this.playing) this.startTimer();
    });
    for (const button of this.element.querySelectorAll('.sim-plane-btn')) {
      button.addEventListener('click', () => this.setPlane(button.dataset.plane));
    }
    this.codeList.addEventListener('scroll', () => this.renderRows());
    this.codeList.addEventListener('click', (event) => {
      const rowElement = event.target.closest('.sim-code-line');
      if (!rowElement) return;
      const index = firstSegmentOfLine(this.result.toolpath, Number(rowElement.dataset.line));
      if (index < 0) return;
      this.pause();
      this.navigateTo(index - this.drawing.from + 1);
    });
    this.header.addEventListener('mousedown', (event) => {
      if (event.button !== 0 || event.target.closest('.sim-close')) return;
      const rect = this.element.getBoundingClientRect();
      this.isDragging = true;
      this.dragOffset = [event.clientX - rect.left, event.clientY - rect.top];
      event.preventDefault();
    });
    this.handle.addEventListener('mousedown', (event) => {
      event.preventDefault();
      const startX = event.clientX;
      const startWidth = this.codePanel.getBoundingClientRect().width;
      const move = (e) => {
        this.codePanel.style.width = `${Math.max(120, Math.min(400, startWidth + e.clientX - startX))}px`;
      };
      const up = () => {
        globalThis.removeEventListener('mousemove', move);
        globalThis.removeEventListener('mouseup', up);
        this.sizeCanvas();
      };
      globalThis.addEventListener('mousemove', move);
      globalThis.addEventListener('mouseup', up);
    });
    globalThis.addEventListener('mousemove', (event) => {
      if (!this.isDragging) return;
      const rect = this.element.getBoundingClientRect();
      this.place(event.clientX - this.dragOffset[0], event.clientY - this.dragOffset[1], rect.width, rect.height);
    });
    globalThis.addEventListener('mouseup', () => { this.isDragging = false; });
    // Added once; typing places are left alone, so the editor keeps its keys.
    document.addEventListener('keydown', (event) => this.onKey(event));
  }

  place(left, top, width, height) {
    const [x, y] = clampPosition(left, top, width, height, globalThis.innerWidth, globalThis.innerHeight);
    this.element.style.left = `${x}px`;
    this.element.style.top = `${y}px`;
  }

  onKey(event) {
    if (!this.visible || typingTarget(event.target)) return;
    const actions = {
      Escape: () => this.hide(),
      Home: () => { this.pause(); this.navigateTo(0); },
      End: () => { this.pause(); this.navigateTo(this.drawing.count); },
      ArrowUp: () => { this.pause(); this.navigateTo(this.drawing.current - 1); },
      ArrowDown: () => { this.pause(); this.navigateTo(this.drawing.current + 1); },
      ' ': () => this.togglePlay(),
    };
    const action = actions[event.key];
    if (!action) return;
    if (event.key !== 'Escape') event.preventDefault();
    event.stopPropagation();
    action();
  }

  isVisible() {
    return this.visible;
  }

  // Opens the window on the moves of lines first … last of `result`;
  // `lineText(n)` gives the text of line n. Answers false (after the alert)
  // when those lines hold no move.
  show(result, first, last, lineText) {
    const tp = result.toolpath;
    const from = segmentAtOrAfter(tp, first);
    const to = segmentAtOrAfter(tp, last + 1);
    if (to <= from) {
      globalThis.alert(tr('Aucun mouvement détecté dans la sélection.'));
      return false;
    }
    this.pause();
    this.result = result;
    this.startLine = first;
    this.lastLine = last;
    this.lineText = lineText;
    this.drawing.setData(tp, from, to, 0);
    this.element.classList.remove('hidden');
    this.visible = true;
    const rect = this.element.getBoundingClientRect();
    this.place((globalThis.innerWidth - rect.width) / 2, (globalThis.innerHeight - rect.height) / 2, rect.width, rect.height);
    const tools = [];
    for (let i = from; i < to; i += 1) {
      const tool = tp.segInts[i * 4 + 2];
      if (tool > 0 && !tools.some((t) => t.tool === tool)) tools.push({ tool, name: segmentRecord(tp, i).tool_name });
    }
    const toolText = tools.length ? ` | ${tools.map((t) => libelleOutil(t.tool, t.name)).join(', ')}` : '';
    this.element.querySelector('#sim-range-info').textContent = tr`L${first}-${last} | ${to - from} blocs${toolText}`;
    this.setPlane(detectBestPlane(tp, from, to), false);
    this.codeSpacer.style.height = `${(last - first + 1) * ROW_HEIGHT}px`;
    this.codeList.scrollTop = 0;
    this.renderRows();
    this.drawing.resize();
    this.drawing.fit();
    const done = this.drawing.render();
    this.updateStatus();
    if (!this.resizeObserver) {
      this.resizeObserver = new ResizeObserver(() => this.sizeCanvas());
    }
    this.resizeObserver.observe(this.canvas.parentElement);
    return done.then(() => true);
  }

  sizeCanvas() {
    if (!this.visible || !this.drawing.resize()) return;
    this.drawing.fit();
    this.drawing.compose();
    this.drawing.render();
  }

  hide() {
    this.pause();
    this.resizeObserver?.disconnect();
    this.element.classList.add('hidden');
    this.visible = false;
  }

  setPlane(plane, draw = true) {
    this.drawing.view.viewPlane = plane;
    for (const button of this.element.querySelectorAll('.sim-plane-btn')) {
      button.classList.toggle('active', button.dataset.plane === plane);
    }
    if (!draw) return;
    this.drawing.fit();
    this.drawing.compose();
    this.drawing.render();
  }

  // Only the rows in sight exist: a 100,000-line selection costs a screenful.
  renderRows() {
    if (!this.visible && !this.result) return;
    const count = this.lastLine - this.startLine + 1;
    const top = this.codeList.scrollTop;
    const first = Math.max(0, Math.floor(top / ROW_HEIGHT) - 10);
    const last = Math.min(count, Math.ceil((top + this.codeList.clientHeight) / ROW_HEIGHT) + 10);
    const active = this.activeLine();
    const rows = [];
    for (let k = first; k < last; k += 1) {
      const line = this.startLine + k;
      rows.push(h('div', {
        class: ['sim-code-line', line === active && 'active'],
        dataset: { line: String(line) },
        style: { top: `${k * ROW_HEIGHT}px` },
      }, h('span', { class: 'sim-line-num' }, String(line)), fileText('span', { class: 'sim-line-text' }, this.lineText(line))));
    }
    replaceChildren(this.codeSpacer, ...rows);
  }

  activeLine() {
    const d = this.drawing;
    return d.current >= 1 ? d.toolpath.segInts[(d.from + d.current - 1) * 4 + 1] : -1;
  }

  navigateTo(index) {
    this.drawing.moveTo(index);
    this.updateStatus();
    const line = this.activeLine();
    if (line >= 0) {
      const y = (line - this.startLine) * ROW_HEIGHT;
      const list = this.codeList;
      if (y < list.scrollTop || y + ROW_HEIGHT > list.scrollTop + list.clientHeight) {
        list.scrollTop = Math.max(0, y - list.clientHeight / 2);
      }
    }
    this.renderRows();
  }

  updateStatus() {
    const d = this.drawing;
    const q = (id) => this.element.querySelector(`#${id}`);
    q('sim-block-info').textContent = tr`Bloc ${d.current}/${d.count}`;
    if (d.current < 1) return;
    const tp = d.toolpath;
    const i = d.from + d.current - 1;
    const seg = segmentRecord(tp, i);
    const stateIndex = Math.min(seg.block_index, tp.stateCount - 1);
    const diameter = stateIndex >= 0 && tp.stateCodes[stateIndex * 8 + 7] === 1;
    q('sim-tool-info').textContent = libelleOutil(seg.tool, seg.tool_name);
    q('sim-coords').textContent = `${diameter ? 'ØX' : 'X'}: ${formatNumber(shownX(seg.end[0], diameter))} `
      + `Y: ${formatNumber(seg.end[1])} Z: ${formatNumber(seg.end[2])}`;
    q('sim-feed').textContent = `F${seg.feed ?? '—'}`;
    q('sim-mode').textContent = seg.motion;
  }

  togglePlay() {
    if (this.playing) {
      this.pause();
      return;
    }
    this.playing = true;
    this.element.querySelector('#sim-auto').classList.add('active');
    if (this.drawing.current >= this.drawing.count) this.navigateTo(0);
    this.startTimer();
  }

  startTimer() {
    clearInterval(this.playTimer);
    this.playTimer = setInterval(() => {
      if (this.drawing.current >= this.drawing.count) {
        if (this.looping) this.navigateTo(1);
        else this.pause();
      } else {
        this.navigateTo(this.drawing.current + 1);
      }
    }, this.speed);
  }

  pause() {
    this.playing = false;
    clearInterval(this.playTimer);
    this.playTimer = null;
    this.element.querySelector('#sim-auto').classList.remove('active');
  }

  drawGrid(c, d) {
    const { scale, offsetX, offsetY } = d.view;
    const step = gridStep(scale);
    if (step) {
      c.strokeStyle = COLOURS.grid;
      c.lineWidth = 1;
      c.fillStyle = COLOURS.gridValue;
      c.font = `10px ${FONT}`;
      c.textAlign = 'left';
      c.beginPath();
      const xFirst = Math.ceil(-offsetX / scale / step);
      const xLast = Math.floor((d.cssWidth - offsetX) / scale / step);
      // Labels along X take the room of the widest one; along Y, a line of text.
      const widest = Math.max(...[xFirst, xLast].map((k) => c.measureText(formatNumber(k * step, 1)).width));
      const xStride = labelStride(step * scale, widest + 8);
      const yStride = labelStride(step * scale, 14);
      for (let k = xFirst; k <= xLast; k += 1) {
        const x = Math.round(offsetX + k * step * scale) + 0.5;
        c.moveTo(x, 0);
        c.lineTo(x, d.cssHeight);
        if (k % xStride === 0 && Math.abs(k * step) >= 0.01) c.fillText(formatNumber(k * step, 1), x + 2, d.cssHeight - 28);
      }
      for (let k = Math.ceil((offsetY - d.cssHeight) / scale / step); offsetY - k * step * scale >= 0; k += 1) {
        const y = Math.round(offsetY - k * step * scale) + 0.5;
        c.moveTo(0, y);
        c.lineTo(d.cssWidth, y);
        if (k % yStride === 0 && Math.abs(k * step) >= 0.01) c.fillText(formatNumber(k * step, 1), 4, y - 4);
      }
      c.stroke();
    }
    const [ox, oy] = d.toScreen(0, 0);
    const [hName, vName] = AXIS_NAMES[d.view.viewPlane];
    c.fillStyle = COLOURS.axisName;
    c.font = `bold 11px ${FONT}`;
    c.fillText(hName, Math.max(20, Math.min(ox + 14, d.cssWidth - 30)), Math.min(oy + 4, d.cssHeight - 28));
    c.fillText(vName, Math.max(4, Math.min(ox - 4, d.cssWidth - 24)), Math.max(14, oy - 14));
  }

  drawOverlays(c, d) {
    if (!d.toolpath || d.count === 0) return;
    const [mx, my] = markerPoint(d);
    if (Number.isFinite(mx) && Number.isFinite(my)) {
      c.fillStyle = '#FF4444';
      c.strokeStyle = '#FFFFFF';
      c.lineWidth = 1;
      c.beginPath();
      c.arc(mx, my, 4, 0, 2 * Math.PI);
      c.fill();
      c.stroke();
    }
    const [ox, oy] = d.toScreen(0, 0);
    c.strokeStyle = COLOURS.cross;
    c.lineWidth = 1;
    c.beginPath();
    c.moveTo(ox - 10, oy);
    c.lineTo(ox + 10, oy);
    c.moveTo(ox, oy - 10);
    c.lineTo(ox, oy + 10);
    c.stroke();
    drawProfile(c, d, {
      box: 'rgba(26, 26, 46, 0.85)', border: 'rgba(255, 255, 255, 0.2)', letter: 'rgba(255, 255, 255, 0.5)',
      dim: 'rgba(255, 255, 255, 0.35)', zero: 'rgba(255, 255, 255, 0.1)', future: 'rgba(100, 100, 100, 0.3)',
      rapid: 'rgba(255, 68, 68, 0.7)', line: 'rgba(78, 201, 176, 0.8)', highlight: '#FF4444',
      marker: '#FF4444', value: '#4EC9B0',
    });
  }
}
