// The tool-path viewer: the drawing of the active program under the editor,
// with its grid, origin, profile, legend, block counter and state line,
// stepping, playback, zoom, pan and picking a segment.
import { appState } from '../store.js';
import { h, replaceChildren } from '../dom.js';
import { errorMessage, tr, translateMessage } from '../i18n.js';
import { libelleOutil } from '../commands.js';
import { fanucModeLabels } from '../editor/dialect.js';
import { SEG, extentsOf, segmentRecord, stateRecord } from './compact.js';
import { formatNumber, shownX, toolColour } from './format.js';
import { PathDrawing, penStyle } from './drawing.js';

export const PALETTE = {
  background: '#0a0d12',
  gridLine: 'rgba(150, 170, 200, 0.07)',
  gridLabel: '#7d8798',
  axisH: '#f26d6d',
  axisV: '#3fcf8e',
  originDot: '#e4e7ec',
  wcsLabel: 'rgba(228, 231, 236, 0.55)',
  miniProfileBg: 'rgba(10, 13, 18, 0.9)',
  miniProfileBorder: 'rgba(150, 170, 200, 0.2)',
  miniProfileLabel: 'rgba(228, 231, 236, 0.5)',
  miniProfileDimLabel: 'rgba(228, 231, 236, 0.35)',
  segmentFuture: 'rgba(150, 170, 200, 0.16)',
  segmentG0: 'rgba(190, 205, 230, 0.5)',
  highlight: '#ffd166',
  markerFill: '#ffd166',
  markerStroke: '#0a0d12',
  miniProfileLine: '#5b8cff',
  miniProfileCurrentVal: '#3fcf8e',
};

const FONT = '"JetBrains Mono", monospace';
const byId = (id) => document.getElementById(id);

// The grid step in millimetres for `scale` pixels per millimetre, or 0 for no grid.
export function gridStep(scale) {
  const ten = 10 * scale;
  let step = 10;
  if (ten < 4) step = 100;
  else if (ten < 20) step = 50;
  else if (ten > 200) step = 1;
  else if (ten > 100) step = 5;
  return step * scale < 8 ? 0 : step;
}

// The first of 1, 2, 5, 10 × 10^k that is at least the length of `pixels` pixels.
export function niceStep(pixels, scale) {
  const t = pixels / scale;
  const power = 10 ** Math.floor(Math.log10(t));
  return [1, 2, 5, 10].map((m) => m * power).find((s) => s >= t) ?? 10 * power;
}

// The plane to draw: ZX or YZ when the moves lie there, else XY.
export function detectBestPlane(tp, from = 0, to = tp.segmentCount) {
  const { min, max } = extentsOf(tp, from, to);
  const [ex, ey, ez] = [0, 1, 2].map((k) => (max[k] >= min[k] ? max[k] - min[k] : 0));
  if (ez > ey && ez > 1 && ex > ey) return 'ZX';
  if (ez > ex && ez > 1 && ey > ex) return 'YZ';
  return 'XY';
}

// Grid lines of width 1 at every multiple of the step.
export function drawGridLines(c, drawing, colour) {
  const { scale, offsetX, offsetY } = drawing.view;
  const step = gridStep(scale);
  if (!step) return step;
  c.strokeStyle = colour;
  c.lineWidth = 1;
  c.beginPath();
  const w = drawing.cssWidth;
  const hgt = drawing.cssHeight;
  for (let k = Math.ceil(-offsetX / scale / step); k * step * scale + offsetX <= w; k += 1) {
    const x = Math.round(offsetX + k * step * scale) + 0.5;
    c.moveTo(x, 0);
    c.lineTo(x, hgt);
  }
  for (let k = Math.ceil((offsetY - hgt) / scale / step); offsetY - k * step * scale >= 0; k += 1) {
    const y = Math.round(offsetY - k * step * scale) + 0.5;
    c.moveTo(0, y);
    c.lineTo(w, y);
  }
  c.stroke();
  return step;
}

// The profile axis of a view: [letter, index of (x, y, z)].
const PROFILE_AXIS = { XY: ['Z', 2], ZX: ['Y', 1], YZ: ['X', 0] };

const PLOT_WIDTH = 156;
const PLOT_HEIGHT = 58;

// The profile of a drawing's segments, worked out once per data and view:
// the value range, and for more segments than pixel columns the smallest
// and largest value of each column.
function profileOf(drawing) {
  const { toolpath: tp, from, to } = drawing;
  const [letter, axis] = PROFILE_AXIS[drawing.view.viewPlane];
  const sign = drawing.view.invertZ && drawing.view.viewPlane === 'XY' ? -1 : 1;
  const cached = drawing.profile;
  if (cached && cached.tp === tp && cached.from === from && cached.to === to && cached.axis === axis && cached.sign === sign) {
    return cached;
  }
  const f = tp.segNumbers;
  const n = to - from;
  const columns = n > PLOT_WIDTH ? PLOT_WIDTH : 0;
  const low = new Float64Array(columns).fill(Infinity);
  const high = new Float64Array(columns).fill(-Infinity);
  let lo = Infinity;
  let hi = -Infinity;
  for (let k = 0; k < n; k += 1) {
    const o = (from + k) * SEG.size + axis;
    const col = columns ? Math.floor((k * columns) / n) : 0;
    for (let end = 0; end <= 3; end += 3) {
      const v = f[o + end] * sign;
      if (!Number.isFinite(v)) continue;
      if (v < lo) lo = v;
      if (v > hi) hi = v;
      if (columns) {
        if (v < low[col]) low[col] = v;
        if (v > high[col]) high[col] = v;
      }
    }
  }
  if (lo > hi) {
    lo = 0;
    hi = 0;
  }
  drawing.profile = { tp, from, to, axis, sign, letter, lo, hi, low, high, columns };
  return drawing.profile;
}

// The profile box: 180 × 100 at the top right, the profile axis of every
// segment in turn; more segments than pixel columns are shown as the
// smallest and largest value of each column.
export function drawProfile(c, drawing, colours, highlighted = -1) {
  const tp = drawing.toolpath;
  const n = drawing.count;
  if (!tp || n === 0) return;
  const p = profileOf(drawing);
  const f = tp.segNumbers;
  const value = (i, end) => f[i * SEG.size + (end ? 3 : 0) + p.axis] * p.sign;
  const range = p.hi - p.lo || 1;
  const boxX = drawing.cssWidth - 12 - 180;
  const boxY = 8;
  c.fillStyle = colours.box;
  c.fillRect(boxX, boxY, 180, 100);
  c.strokeStyle = colours.border;
  c.lineWidth = 1;
  c.strokeRect(boxX + 0.5, boxY + 0.5, 180, 100);
  const px = boxX + 14;
  const py = boxY + 16;
  const yOf = (v) => py + PLOT_HEIGHT - ((v - p.lo) / range) * PLOT_HEIGHT;
  c.fillStyle = colours.letter;
  c.font = `bold 10px ${FONT}`;
  c.textAlign = 'left';
  c.fillText(p.letter, boxX + 4, boxY + 12);
  c.fillStyle = colours.dim;
  c.font = `9px ${FONT}`;
  c.textAlign = 'right';
  c.fillText(formatNumber(p.hi, 1), px - 2, py + 6);
  c.fillText(formatNumber(p.lo, 1), px - 2, py + PLOT_HEIGHT);
  c.textAlign = 'left';
  if (p.lo <= 0 && p.hi >= 0) {
    c.save();
    c.strokeStyle = colours.zero;
    c.setLineDash([2, 2]);
    c.beginPath();
    c.moveTo(px, yOf(0));
    c.lineTo(px + PLOT_WIDTH, yOf(0));
    c.stroke();
    c.restore();
  }
  const current = drawing.current;
  const line = (colour, width, x0, y0, x1, y1) => {
    c.strokeStyle = colour;
    c.lineWidth = width;
    c.beginPath();
    c.moveTo(x0, y0);
    c.lineTo(x1, y1);
    c.stroke();
  };
  const slice = PLOT_WIDTH / n;
  if (!p.columns) {
    for (let k = 0; k < n; k += 1) {
      const i = drawing.from + k;
      const a = value(i, false);
      const b = value(i, true);
      if (!Number.isFinite(a) || !Number.isFinite(b)) continue;
      let style = [colours.future, 1];
      if (i === highlighted) style = [colours.highlight, 2];
      else if (k < current) style = [tp.segCodes[i * 2] === 0 ? colours.rapid : colours.line, 1.5];
      line(...style, px + k * slice, yOf(a), px + (k + 1) * slice, yOf(b));
    }
  } else {
    // Played columns first, then the rest, each as one path.
    const playedColumns = Math.ceil((current * p.columns) / n);
    for (const [first, last, colour, width] of [[0, playedColumns, colours.line, 1.5], [playedColumns, p.columns, colours.future, 1]]) {
      c.strokeStyle = colour;
      c.lineWidth = width;
      c.beginPath();
      for (let col = first; col < last; col += 1) {
        if (p.low[col] > p.high[col]) continue;
        c.moveTo(px + col + 0.5, yOf(p.low[col]) + 0.5);
        c.lineTo(px + col + 0.5, yOf(p.high[col]) - 0.5);
      }
      c.stroke();
    }
  }
  if (current >= 1) {
    const i = drawing.from + current - 1;
    const v = value(i, true);
    if (Number.isFinite(v)) {
      c.fillStyle = colours.marker;
      c.beginPath();
      c.arc(px + Math.min(PLOT_WIDTH, current * slice), yOf(v), 3, 0, 2 * Math.PI);
      c.fill();
    }
    c.fillStyle = colours.value;
    c.font = `bold 11px ${FONT}`;
    c.fillText(`${p.letter}: ${formatNumber(f[i * SEG.size + 3 + p.axis])}`, boxX + 4, boxY + 96);
  }
}

// The marker: at the end of the last played segment, else at the start of the first.
export function markerPoint(drawing) {
  const f = drawing.toolpath.segNumbers;
  const o = drawing.current >= 1 ? (drawing.from + drawing.current - 1) * SEG.size + 3 : drawing.from * SEG.size;
  return drawing.toScreen(...drawing.planePoint(f[o], f[o + 1], f[o + 2]));
}

const AXIS_LETTERS = { XY: ['X', 'Y'], ZX: ['Z', 'X'], YZ: ['Y', 'Z'] };

export class ToolpathViewer {
  constructor() {
    this.result = null;
    this.drawing = null;
    this.highlightedSegIndex = -1;
    this.syncingFromToolpath = false;
    this.manualPlaneOverride = false;
    this.vueManuelle = false;
    this.isPanning = false;
    this.lastMouse = [0, 0];
    this.styles = null;
    this.folded = false;
  }

  init(canvas) {
    if (!canvas || this.drawing) return;
    const future = penStyle(PALETTE.segmentFuture, 1);
    const rapid = penStyle(PALETTE.segmentG0, 1, 4);
    const tools = new Map();
    const toolStyle = (tool) => {
      if (!tools.has(tool)) tools.set(tool, penStyle(toolColour(tool), 2));
      return tools.get(tool);
    };
    this.drawing = new PathDrawing(canvas, {
      background: PALETTE.background,
      style: (i, played) => {
        const tp = this.drawing.toolpath;
        if (!played) return future;
        return tp.segCodes[i * 2] === 0 ? rapid : toolStyle(tp.segInts[i * 4 + 2]);
      },
      grid: (c, drawing) => drawGridLines(c, drawing, PALETTE.gridLine),
      overlays: (c) => this.drawOverlays(c),
    });
    this.setupInteraction(canvas);
    const resize = () => this.sizeCanvas();
    new ResizeObserver(resize).observe(canvas.parentElement);
    globalThis.addEventListener('resize', resize);
    this.sizeCanvas();
  }

  // Sizes the canvas to the area. A folded area keeps the canvas and its
  // drawing: unfolded at the same size, it shows them again without drawing
  // the whole path anew, unless the view the user moved goes back to the fit.
  sizeCanvas() {
    const d = this.drawing;
    const { width, height } = d.canvas.getBoundingClientRect();
    if (width < 2 || height < 2) {
      this.folded = true;
      return;
    }
    const unfolded = this.folded;
    this.folded = false;
    const wasSmall = d.cssWidth < 2 || d.cssHeight < 2;
    if (!d.resize() && !(unfolded && this.vueManuelle)) return;
    if (d.cssWidth > 1 && d.cssHeight > 1 && (wasSmall || unfolded || !this.vueManuelle)) this.fitView();
    this.redraw();
  }

  get toolpath() {
    return this.result?.toolpath ?? null;
  }

  getSegments() {
    return this.drawing?.count ?? 0;
  }

  getCurrentIndex() {
    return this.drawing?.current ?? 0;
  }

  isAtEnd() {
    return this.getCurrentIndex() >= this.getSegments();
  }

  isAtStart() {
    return this.getCurrentIndex() <= 0;
  }

  getViewPlane() {
    return this.drawing?.view.viewPlane ?? 'XY';
  }

  isZInverted() {
    return this.drawing?.view.invertZ ?? false;
  }

  // Loads a result ({ toolpath, dialect, system, error }); everything is played.
  loadData(result) {
    if (!this.drawing) return Promise.resolve();
    this.result = result;
    const tp = result.toolpath;
    this.highlightedSegIndex = -1;
    this.drawing.resize();
    this.drawing.setData(tp, 0, tp.segmentCount, tp.segmentCount);
    if (!this.manualPlaneOverride && tp.segmentCount > 0) this.drawing.view.viewPlane = detectBestPlane(tp);
    byId('tp-active-plane').textContent = this.drawing.view.viewPlane;
    this.markPlaneButtons();
    this.fitView();
    const done = this.redraw();
    this.updateCounter();
    this.updateState();
    this.updateLegend();
    return done;
  }

  // Takes `result` in place of the one shown, whose segments are the same:
  // the drawing, the view and the step stay; its states, blocks not drawn
  // and error show.
  takeResult(result) {
    this.result = result;
    this.drawing.replaceToolpath(result.toolpath);
    this.updateCounter();
    this.updateState();
    this.updateLegend();
  }

  markPlaneButtons() {
    for (const button of document.querySelectorAll('#tp-plane-group .tp-plane-btn')) {
      button.classList.toggle('active', button.dataset.plane === this.drawing.view.viewPlane);
    }
  }

  fitView() {
    this.vueManuelle = false;
    this.drawing.fit();
  }

  // Draws the layers again; resolves once the drawing is finished.
  redraw() {
    this.drawing.compose();
    const done = this.drawing.render();
    // Counts finished drawings (the page benchmark waits for it).
    done.then((finished) => {
      const canvas = this.drawing.canvas;
      if (finished) canvas.dataset.drawn = String(Number(canvas.dataset.drawn ?? 0) + 1);
    });
    return done;
  }

  resetPlaneOverride() {
    this.manualPlaneOverride = false;
  }

  setViewPlane(plane) {
    this.drawing.view.viewPlane = plane;
    this.manualPlaneOverride = true;
    byId('tp-active-plane').textContent = plane;
    this.markPlaneButtons();
    this.fitView();
    this.redraw();
  }

  toggleInvertZ() {
    this.drawing.view.invertZ = !this.drawing.view.invertZ;
    byId('tp-invert-z').classList.toggle('active', this.drawing.view.invertZ);
    this.fitView();
    this.redraw();
  }

  cadrer() {
    this.fitView();
    this.redraw();
  }

  drawOverlays(c) {
    const d = this.drawing;
    const tp = d.toolpath;
    if (this.result?.error) {
      c.fillStyle = PALETTE.axisH;
      c.font = `12px ${FONT}`;
      c.textAlign = 'left';
      c.fillText(tr`Calcul du parcours impossible : ${errorMessage(this.result.error)}`, 12, 24);
    }
    if (!tp || d.count === 0) return;
    const f = tp.segNumbers;
    if (this.highlightedSegIndex >= 0 && this.highlightedSegIndex < tp.segmentCount) {
      const o = this.highlightedSegIndex * SEG.size;
      const [ax, ay] = d.toScreen(...d.planePoint(f[o], f[o + 1], f[o + 2]));
      const [bx, by] = d.toScreen(...d.planePoint(f[o + 3], f[o + 4], f[o + 5]));
      if ([ax, ay, bx, by].every(Number.isFinite)) {
        c.strokeStyle = PALETTE.highlight;
        c.lineWidth = 3;
        c.beginPath();
        c.moveTo(ax, ay);
        c.lineTo(bx, by);
        c.stroke();
      }
    }
    const [mx, my] = markerPoint(d);
    if (Number.isFinite(mx) && Number.isFinite(my)) {
      c.fillStyle = PALETTE.markerFill;
      c.strokeStyle = PALETTE.markerStroke;
      c.lineWidth = 1;
      c.beginPath();
      c.arc(mx, my, 4, 0, 2 * Math.PI);
      c.fill();
      c.stroke();
    }
    this.drawOrigin(c);
    drawProfile(c, d, {
      box: PALETTE.miniProfileBg, border: PALETTE.miniProfileBorder, letter: PALETTE.miniProfileLabel,
      dim: PALETTE.miniProfileDimLabel, zero: PALETTE.gridLine, future: PALETTE.segmentFuture,
      rapid: PALETTE.segmentG0, line: PALETTE.miniProfileLine, highlight: PALETTE.highlight,
      marker: PALETTE.markerFill, value: PALETTE.miniProfileCurrentVal,
    }, this.highlightedSegIndex);
    this.drawGridLabels(c);
  }

  drawOrigin(c) {
    const d = this.drawing;
    const [ox, oy] = d.toScreen(0, 0);
    const [hLetter, vLetter] = AXIS_LETTERS[d.view.viewPlane];
    const arrow = (dx, dy, colour, label) => {
      c.strokeStyle = colour;
      c.fillStyle = colour;
      c.lineWidth = 2;
      c.beginPath();
      c.moveTo(ox, oy);
      c.lineTo(ox + dx * 30, oy + dy * 30);
      c.stroke();
      const tx = ox + dx * 30;
      const ty = oy + dy * 30;
      c.beginPath();
      c.moveTo(tx + dx * 5, ty + dy * 5);
      c.lineTo(tx - dy * 3, ty + dx * 3);
      c.lineTo(tx + dy * 3, ty - dx * 3);
      c.closePath();
      c.fill();
      c.font = `bold 11px ${FONT}`;
      c.fillText(label, tx + dx * 8 + (dy ? 4 : 0), ty + dy * 8 + (dx ? 4 : 0));
    };
    c.textAlign = 'left';
    arrow(1, 0, PALETTE.axisH, `${hLetter}+`);
    arrow(0, -1, PALETTE.axisV, `${vLetter}+`);
    c.fillStyle = PALETTE.originDot;
    c.beginPath();
    c.arc(ox, oy, 3, 0, 2 * Math.PI);
    c.fill();
    c.fillStyle = PALETTE.wcsLabel;
    c.font = `10px ${FONT}`;
    c.fillText('WP', ox - 18, oy + 14);
  }

  drawGridLabels(c) {
    const d = this.drawing;
    const { scale, offsetX, offsetY } = d.view;
    if (!(scale > 0)) return;
    c.font = `11px ${FONT}`;
    c.textAlign = 'center';
    const label = (value, step) => {
      const decimals = step >= 1 ? 0 : Math.min(3, Math.ceil(-Math.log10(step)));
      return formatNumber(value, decimals);
    };
    const box = (text, x, y) => {
      const w = c.measureText(text).width + 4;
      c.fillStyle = PALETTE.background;
      c.fillRect(x - w / 2, y - 10, w, 13);
      c.fillStyle = PALETTE.gridLabel;
      c.fillText(text, x, y);
    };
    const hs = niceStep(64, scale);
    for (let k = Math.ceil(-offsetX / scale / hs); k * hs * scale + offsetX <= d.cssWidth; k += 1) {
      const x = offsetX + k * hs * scale;
      if (x < 50 || Math.abs(k * hs) < hs / 1000) continue;
      box(label(k * hs, hs), x, 12);
    }
    const vs = niceStep(28, scale);
    c.textAlign = 'left';
    for (let k = Math.ceil((offsetY - d.cssHeight) / scale / vs); offsetY - k * vs * scale >= 0; k += 1) {
      if (Math.abs(k * vs) < vs / 1000) continue;
      const text = label(k * vs, vs);
      const y = offsetY - k * vs * scale;
      const w = c.measureText(text).width + 4;
      c.fillStyle = PALETTE.background;
      c.fillRect(2, y - 10, w, 13);
      c.fillStyle = PALETTE.gridLabel;
      c.fillText(text, 4, y);
    }
  }

  setupInteraction(canvas) {
    canvas.addEventListener('wheel', (event) => {
      event.preventDefault();
      if (!this.drawing.count) return;
      const rect = canvas.getBoundingClientRect();
      this.vueManuelle = true;
      this.drawing.zoomAt(event.clientX - rect.left, event.clientY - rect.top, event.deltaY < 0 ? 1.1 : 0.9);
    }, { passive: false });
    canvas.addEventListener('mousedown', (event) => {
      if (event.button === 1 || (event.button === 0 && event.shiftKey)) {
        event.preventDefault();
        this.isPanning = true;
        this.lastMouse = [event.clientX, event.clientY];
      }
    });
    globalThis.addEventListener('mousemove', (event) => {
      if (!this.isPanning) return;
      const dx = event.clientX - this.lastMouse[0];
      const dy = event.clientY - this.lastMouse[1];
      this.lastMouse = [event.clientX, event.clientY];
      this.vueManuelle = true;
      this.drawing.pan(dx, dy);
    });
    globalThis.addEventListener('mouseup', () => {
      this.isPanning = false;
    });
    canvas.addEventListener('click', (event) => {
      if (event.shiftKey || !this.drawing.count) return;
      const rect = canvas.getBoundingClientRect();
      const index = this.drawing.pick(event.clientX - rect.left, event.clientY - rect.top, 20);
      if (index < 0) return;
      this.highlightSegment(index);
      const line = this.toolpath.segInts[index * 4 + 1];
      if (line > 0) this.moveEditorTo(line);
    });
  }

  // Puts the editor's cursor at the start of `line` (capped to the last line).
  moveEditorTo(line, focus = false) {
    const view = appState.editorView;
    if (!view || appState.showWelcome) return false;
    const doc = view.state.doc;
    const target = doc.line(Math.max(1, Math.min(line, doc.lines)));
    this.syncingFromToolpath = true;
    view.dispatch({ selection: { anchor: target.from }, scrollIntoView: true });
    if (focus) view.focus();
    return true;
  }

  highlightSegment(index) {
    this.highlightedSegIndex = index ?? -1;
    this.drawing.compose();
  }

  navigateQuiet(index) {
    this.drawing.moveTo(index);
    this.updateCounter();
    this.updateState();
  }

  navigateTo(index) {
    this.navigateQuiet(index);
    const n = this.drawing.count;
    if (!n) return;
    const e = Math.max(0, Math.min(this.drawing.current - 1, n - 1));
    const line = this.toolpath.segInts[e * 4 + 1];
    const view = appState.editorView;
    if (view && !appState.showWelcome && line >= 1 && line <= view.state.doc.lines) {
      this.moveEditorTo(line);
      this.highlightSegment(e);
      setTimeout(() => this.resetSyncFlag(), 50);
    }
  }

  stepForward(n = 1) {
    this.navigateTo(this.drawing.current + n);
  }

  stepBack(n = 1) {
    this.navigateTo(this.drawing.current - n);
  }

  goStart() {
    this.navigateTo(0);
  }

  goEnd() {
    this.navigateTo(this.drawing.count);
  }

  isSyncingFromToolpath() {
    return this.syncingFromToolpath;
  }

  resetSyncFlag() {
    this.syncingFromToolpath = false;
  }

  updateCounter() {
    byId('tp-info').textContent = tr`Bloc ${this.drawing.current}/${this.drawing.count}`;
  }

  // The state line: the state after the current block.
  updateState() {
    const tp = this.toolpath;
    const coords = byId('tp-coords');
    if (!tp || tp.stateCount === 0) {
      coords.textContent = 'X: 0.000  Y: 0.000  Z: 0.000';
      byId('tp-tool').textContent = 'T0 D0';
      byId('tp-feed').textContent = 'F0';
      byId('tp-mode').textContent = 'G0 G90 G94';
      return;
    }
    const current = this.drawing.current;
    let b = 0;
    if (current >= 1) b = tp.segInts[(current - 1) * 4];
    else if (tp.segmentCount > 0) b = tp.segInts[0] - 1;
    b = Math.max(0, Math.min(b, tp.stateCount - 1));
    const s = stateRecord(tp, b);
    const d = s.diameter_mode;
    coords.textContent = `${d ? 'ØX' : 'X'}: ${formatNumber(shownX(s.x, d))}  Y: ${formatNumber(s.y)}  Z: ${formatNumber(s.z)}`;
    byId('tp-tool').textContent = `${libelleOutil(s.tool, s.tool_name)} D${s.d_offset}`;
    byId('tp-feed').textContent = `F${s.feed ?? '—'}`;
    const labels = fanucModeLabels(s.coord_mode, s.feed_mode, this.result.dialect, this.result.system);
    byId('tp-mode').textContent = `${s.motion_mode} ${labels.coord} ${labels.avance}`;
  }

  // The legend: rapid moves, each tool drawn, then the count of blocks not drawn.
  updateLegend() {
    const legend = byId('tp-legend');
    const tp = this.toolpath;
    if (!tp || (tp.segmentCount === 0 && !this.result.error)) {
      replaceChildren(legend);
      return;
    }
    if (this.result.error) {
      replaceChildren(legend, h('span', { class: 'tp-error', 'data-i18n-non': true },
        tr`Calcul du parcours impossible : ${translateMessage(this.result.error)}`));
      return;
    }
    const names = new Map();
    for (let i = 0; i < tp.segmentCount; i += 1) {
      if (tp.segCodes[i * 2] === 0) continue;
      const tool = tp.segInts[i * 4 + 2];
      if (!names.has(tool)) names.set(tool, segmentRecord(tp, i).tool_name);
    }
    const items = [h('span', { class: 'tp-legend-item' }, h('i', { class: 'tp-sample tp-sample-rapid' }), tr('G0 rapide'))];
    for (const tool of [...names.keys()].sort((a, b) => a - b)) {
      items.push(h('span', { class: 'tp-legend-item', 'data-i18n-non': true },
        h('i', { class: 'tp-sample', style: { background: toolColour(tool) } }), libelleOutil(tool, names.get(tool))));
    }
    items.push(this.badge());
    replaceChildren(legend, ...items);
  }

  badge() {
    const nonTraces = this.toolpath.nonTraces;
    if (nonTraces.length === 0) {
      return h('span', { class: 'tp-honnete tp-honnete-ok', title: tr('Chaque bloc du programme est dessiné') },
        tr('✓ tout est tracé'));
    }
    const lines = new Set(nonTraces.map((n) => n.line_number));
    const rows = nonTraces.slice(0, 15).map((n) => tr`Ligne ${n.line_number} : ${translateMessage(n.raison)}`);
    if (nonTraces.length > 15) rows.push(tr`… et ${nonTraces.length - 15} autres`);
    const count = lines.size;
    return h('span', {
      class: 'tp-honnete',
      'data-i18n-non': true,
      dataset: { line: String(nonTraces[0].line_number), action: 'toolpath.badge' },
      title: tr`${rows.join('\n')}\n\nClic : aller à la première ligne`,
    }, count === 1 ? tr`⚠ ${count} bloc non tracé` : tr`⚠ ${count} blocs non tracés`);
  }
}

export const toolpathViewer = new ToolpathViewer();
