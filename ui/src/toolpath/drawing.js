// A canvas that draws a range of a tool path's segments: each cached in
// pixel layers (the segments underneath, the ones not yet played, the played
// ones), drawn in slices of a few milliseconds so the page keeps its frames,
// and composed with the overlays (grid, marker, labels) on every change.
// A step forward draws one segment into the played layer; a step back
// starts again from the nearest saved copy of that layer.
import { SEG, extentsOf } from './compact.js';
import { afterPaint, yieldToPage } from '../pace.js';
import { CoverPen, Pen, pixelOf, projector, strokeSegment, VIEW_AXES } from './raster.js';

// Drawing time between two frames: short enough that a frame never waits
// long, long enough that the frames do not slow the drawing much.
const SLICE_MS = 10;
// Segments drawn between two looks at the clock: few enough that a slice
// keeps to its time while the drawing code is not yet compiled.
const CLOCK_EVERY = 16;
// Copies of the played layer kept for stepping back: at most this many bytes.
// Each copy is fresh memory written during the drawing, which costs more
// than redrawing the few thousand segments between two copies on a step back.
const SNAPSHOT_BYTES = 16 * 1024 * 1024;


const now = () => performance.now();

// A canvas drawn on the processor, not the graphics card: its pixels come
// from the page's own buffers, and where the card is emulated in software an
// accelerated canvas compiles its shaders on the window's thread at its first
// paint (300 to 400 ms on a 100,000-segment program) and copies every put
// buffer to the card.
const context2d = (canvas) => canvas.getContext('2d', { willReadFrequently: true });

// Pixels drawn by a pen, shown through a canvas of their own. `style` is the
// style the pen last drew with, so drawing goes on exactly where it stopped.
class Layer {
  constructor(width = 1, height = 1) {
    this.canvas = document.createElement('canvas');
    this.canvas.width = Math.max(1, width);
    this.canvas.height = Math.max(1, height);
    this.context = context2d(this.canvas);
    this.image = this.context.createImageData(this.canvas.width, this.canvas.height);
    this.pixels = new Uint32Array(this.image.data.buffer);
    this.pen = new Pen(this.pixels, this.canvas.width, this.canvas.height);
    this.style = null;
  }

  // Sends the pixels to the layer's canvas: all of them, or those of `box`
  // (by default the box the pen touched since it was last sent).
  publish(all, box = this.pen.take()) {
    if (all) {
      this.context.putImageData(this.image, 0, 0);
      return;
    }
    if (!box) return;
    // Only the box crosses: putting a part of the whole image costs the whole image.
    const part = this.context.createImageData(box.width, box.height);
    const rows = new Uint32Array(part.data.buffer);
    const { width } = this.canvas;
    for (let y = 0; y < box.height; y += 1) {
      const from = (box.y + y) * width + box.x;
      rows.set(this.pixels.subarray(from, from + box.width), y * box.width);
    }
    this.context.putImageData(part, box.x, box.y);
  }

  // The pixels and the pen as they stand, to come back to; the pixels are
  // copied into `into` (a buffer of their size no longer used) when given.
  snapshot(into = new Uint32Array(this.pixels.length)) {
    into.set(this.pixels);
    return { pixels: into, pen: this.pen.state(), style: this.style };
  }

  restore(saved) {
    this.pixels.set(saved.pixels);
    this.pen.restore(saved.pen);
    this.style = saved.style;
  }
}

// `style(i, played)` gives [pixel colour, width, dash] of segment i (dash 0
// for solid); `underStyle` the style of the segments underneath (or null);
// `overlays(context, drawing)` draws over the segments in CSS pixels.
export class PathDrawing {
  constructor(canvas, { background, style, underStyle = null, overlays, grid }) {
    this.canvas = canvas;
    this.context = context2d(canvas);
    this.background = background;
    this.style = style;
    this.underStyle = underStyle;
    this.overlays = overlays;
    this.grid = grid;
    this.toolpath = null;
    this.from = 0;
    this.to = 0;
    this.current = 0;
    this.view = { viewPlane: 'XY', invertZ: false, offsetX: 0, offsetY: 0, scale: 1 };
    this.ratio = 1;
    this.cssWidth = 0;
    this.cssHeight = 0;
    this.under = new Layer();
    this.future = new Layer();
    this.played = new Layer();
    this.snapshots = new Map();
    this.spares = [];
    this.playedCount = 0;
    this.futureReady = false;
    this.ready = false;
    this.futureDone = Promise.resolve();
    this.generation = 0;
    this.preview = null;
    this.renderDone = Promise.resolve();
  }

  get count() {
    return this.to - this.from;
  }

  // Segments between two saved copies of the played layer: as few as the
  // memory allows, so a step back redraws little.
  get snapshotEvery() {
    return Math.max(512, Math.ceil(this.count / this.snapshotCopies));
  }

  get snapshotCopies() {
    return Math.max(1, Math.floor(SNAPSHOT_BYTES / (this.canvas.width * this.canvas.height * 4)));
  }

  // A saved copy of `layer`, in the memory of a copy no longer used when
  // there is one: writing fresh memory costs more than the copying itself.
  keep(layer) {
    const spare = this.spares.pop();
    if (spare && spare.length === layer.pixels.length) return layer.snapshot(spare);
    this.spares = [];
    return layer.snapshot();
  }

  // Replaces the saved copies, keeping the memory of the old ones for the next.
  replaceSnapshots(snapshots) {
    const copies = this.snapshotCopies;
    for (const { pixels } of this.snapshots.values()) {
      if (this.spares.length < copies) this.spares.push(pixels);
    }
    this.snapshots = snapshots;
  }

  // Shows segments [from, to) of `toolpath`, `current` of them played.
  setData(toolpath, from, to, current) {
    this.toolpath = toolpath;
    this.from = from;
    this.to = to;
    this.current = Math.max(0, Math.min(current, to - from));
    // Another program's pixels are never shown: nothing until this one is drawn.
    this.under = new Layer();
    this.future = new Layer();
    this.played = new Layer();
    this.ready = false;
    this.futureReady = false;
    this.preview = null;
  }

  // Takes `toolpath` in place of the one shown, whose segments are the same:
  // the layers drawn stay as they are.
  replaceToolpath(toolpath) {
    this.toolpath = toolpath;
    this.compose();
  }

  // Sizes the canvas to its displayed size; answers whether it changed.
  resize() {
    const ratio = globalThis.devicePixelRatio || 1;
    const rect = this.canvas.getBoundingClientRect();
    const width = Math.round(rect.width);
    const height = Math.round(rect.height);
    if (width === this.cssWidth && height === this.cssHeight && ratio === this.ratio) return false;
    this.cssWidth = width;
    this.cssHeight = height;
    this.ratio = ratio;
    this.canvas.width = Math.max(1, Math.round(width * ratio));
    this.canvas.height = Math.max(1, Math.round(height * ratio));
    return true;
  }

  // The screen mapping in device pixels, for the layers.
  deviceView() {
    const v = this.view;
    const r = this.ratio;
    return projector({ viewPlane: v.viewPlane, invertZ: v.invertZ, offsetX: v.offsetX * r, offsetY: v.offsetY * r, scale: v.scale * r });
  }

  // Plane coordinates [h, v] of a point, Z negated when the view says so.
  planePoint(x, y, z) {
    const p = [x, y, this.view.invertZ ? -z : z];
    const [h, v] = VIEW_AXES[this.view.viewPlane];
    return [p[h], p[v]];
  }

  toScreen(h, v) {
    return [this.view.offsetX + h * this.view.scale, this.view.offsetY - v * this.view.scale];
  }

  // Fits the view to the segments' start and end points with 10 % margins.
  fit() {
    const tp = this.toolpath;
    if (!tp || this.count === 0 || this.cssWidth < 2 || this.cssHeight < 2) return;
    const { min, max } = extentsOf(tp, this.from, this.to);
    const [hAxis, vAxis] = VIEW_AXES[this.view.viewPlane];
    // Z negated swaps its bounds.
    const bounds = (axis) => (this.view.invertZ && axis === 2 ? [-max[2], -min[2]] : [min[axis], max[axis]]);
    const [minH, maxH] = bounds(hAxis);
    const [minV, maxV] = bounds(vAxis);
    if (!(minH <= maxH && minV <= maxV)) return;
    const w = maxH - minH || 1;
    const h = maxV - minV || 1;
    const scale = Math.min(this.cssWidth / (w * 1.2), this.cssHeight / (h * 1.2));
    this.view.scale = scale;
    this.view.offsetX = this.cssWidth / 2 - ((minH + maxH) / 2) * scale;
    this.view.offsetY = this.cssHeight / 2 + ((minV + maxV) / 2) * scale;
  }

  // Zooms by `factor` around the CSS point (px, py); the layers are shown
  // stretched at once and drawn again in the background.
  zoomAt(px, py, factor) {
    const v = this.view;
    v.offsetX = px - (px - v.offsetX) * factor;
    v.offsetY = py - (py - v.offsetY) * factor;
    v.scale *= factor;
    this.stretch(factor, px, py, 0, 0);
  }

  // Moves the drawing by (dx, dy) CSS pixels.
  pan(dx, dy) {
    this.view.offsetX += dx;
    this.view.offsetY += dy;
    this.stretch(1, 0, 0, dx, dy);
  }

  stretch(factor, px, py, dx, dy) {
    const p = this.preview ?? { k: 1, x: 0, y: 0 };
    // Layer point q shows at k q + (x, y); a new zoom about (px, py) and pan (dx, dy) composes.
    this.preview = { k: p.k * factor, x: px - (px - p.x) * factor + dx, y: py - (py - p.y) * factor + dy };
    this.compose();
    this.render();
  }

  // Draws the layers again for the current view and data; resolves once the
  // played ones are shown (true), or when a newer drawing took over or there
  // is nothing to draw (false).
  render() {
    this.renderDone = this.renderLayers(++this.generation);
    return this.renderDone;
  }

  async renderLayers(generation) {
    if (!this.toolpath) return false;
    // The drawing starts in a task of its own, after what the caller did
    // (the composed canvas, a new program's extents and profile).
    await yieldToPage();
    if (generation !== this.generation) return false;
    const view = this.deviceView();
    const snapshots = new Map();
    const clock = { deadline: now() + SLICE_MS };
    const current = this.current;
    const size = [this.canvas.width, this.canvas.height];
    const played = new Layer(...size);
    const under = this.underStyle ? new Layer(...size) : this.under;
    if (!(await this.rasterize(played, this.from, this.from + current, (i) => this.style(i, true), view, generation, clock, snapshots))) return false;
    if (current % this.snapshotEvery === 0) snapshots.set(current, this.keep(played));
    // Underneath, only what lies outside the range: the range covers the rest.
    if (this.underStyle) {
      const styleOf = (i) => this.underStyle(i);
      if (!(await this.rasterize(under, 0, this.from, styleOf, view, generation, clock))) return false;
      if (!(await this.rasterize(under, this.to, this.toolpath.segmentCount, styleOf, view, generation, clock))) return false;
    }
    if (generation !== this.generation) return false;
    played.publish(true);
    if (this.underStyle) under.publish(true);
    this.under = under;
    this.played = played;
    this.futureReady = false;
    this.layerView = view;
    this.replaceSnapshots(snapshots);
    this.playedCount = current;
    this.preview = null;
    this.ready = true;
    if (this.current !== current) this.moveTo(this.current);
    else this.compose();
    // The segments not yet played are drawn afterwards, once the played ones
    // are painted: until the user goes back, nothing is unplayed.
    this.futureDone = this.renderFuture(generation, view);
    return true;
  }

  async renderFuture(generation, view) {
    await afterPaint();
    if (generation !== this.generation) return;
    const future = new Layer(this.canvas.width, this.canvas.height);
    const clock = { deadline: now() + SLICE_MS };
    if (!(await this.rasterize(future, this.from, this.to, (i) => this.style(i, false), view, generation, clock))) return;
    future.publish(true);
    this.future = future;
    this.futureReady = true;
    if (this.current < this.count) this.compose();
  }

  // Draws segments [from, to) into `layer` in slices, saving a copy of the
  // played layer every snapshotEvery segments into `snapshots`; answers
  // false when a newer drawing took over.
  async rasterize(layer, from, to, styleOf, view, generation, clock, snapshots = null) {
    const pen = layer.pen;
    const every = this.snapshotEvery;
    for (let i = from; i < to; i += 1) {
      if (snapshots && (i - this.from) % every === 0) snapshots.set(i - this.from, this.keep(layer));
      const s = styleOf(i);
      if (s !== layer.style) {
        pen.style(s[0], s[1], s[2]);
        layer.style = s;
      }
      strokeSegment(pen, this.toolpath, i, view);
      if (i % CLOCK_EVERY === 0 && now() > clock.deadline) {
        await yieldToPage();
        if (generation !== this.generation) return false;
        clock.deadline = now() + SLICE_MS;
      }
    }
    return generation === this.generation;
  }

  // Plays `index` segments of the range, drawing only what changed.
  moveTo(index) {
    this.current = Math.max(0, Math.min(index, this.count));
    if (!this.ready || this.preview) {
      this.compose();
      return;
    }
    const layer = this.played;
    const view = this.layerView;
    if (this.current < this.playedCount) {
      // Back from the nearest saved copy, drawn on as it was drawn: only the
      // pixels of the segments taken back change, and only their box is sent.
      const taken = new CoverPen(layer.canvas.width, layer.canvas.height);
      for (let k = this.current; k < this.playedCount; k += 1) strokeSegment(taken, this.toolpath, this.from + k, view);
      const every = this.snapshotEvery;
      let base = Math.floor(this.current / every) * every;
      // A drawing always saves the copy of its start.
      while (base > 0 && !this.snapshots.has(base)) base -= every;
      layer.restore(this.snapshots.get(base));
      this.playedCount = base;
      this.drawPlayed(this.playedCount, this.current, view);
      layer.pen.take();
      layer.publish(false, taken.take());
    } else if (this.current - this.playedCount > this.snapshotEvery) {
      // A long jump forward is drawn in slices, like a new drawing.
      this.compose();
      this.render();
      return;
    } else if (this.current > this.playedCount) {
      this.drawPlayed(this.playedCount, this.current, view);
      layer.publish(this.current - this.playedCount > 64);
    }
    this.playedCount = this.current;
    this.compose();
  }

  drawPlayed(from, to, view) {
    const layer = this.played;
    const pen = layer.pen;
    for (let k = from; k < to; k += 1) {
      if (k % this.snapshotEvery === 0 && !this.snapshots.has(k)) this.snapshots.set(k, this.keep(layer));
      const i = this.from + k;
      const s = this.style(i, true);
      if (s !== layer.style) {
        pen.style(s[0], s[1], s[2]);
        layer.style = s;
      }
      strokeSegment(pen, this.toolpath, i, view);
    }
  }

  // Paints the canvas: background, grid, layers, overlays.
  compose() {
    const c = this.context;
    c.setTransform(1, 0, 0, 1, 0, 0);
    c.fillStyle = this.background;
    c.fillRect(0, 0, this.canvas.width, this.canvas.height);
    c.setTransform(this.ratio, 0, 0, this.ratio, 0, 0);
    this.grid?.(c, this);
    if (this.toolpath && this.count > 0 && this.ready) {
      const p = this.preview;
      c.save();
      c.setTransform(1, 0, 0, 1, 0, 0);
      if (p) c.setTransform(p.k, 0, 0, p.k, p.x * this.ratio, p.y * this.ratio);
      if (this.underStyle) c.drawImage(this.under.canvas, 0, 0);
      if (this.current < this.count && this.futureReady) c.drawImage(this.future.canvas, 0, 0);
      c.drawImage(this.played.canvas, 0, 0);
      c.restore();
    }
    c.setTransform(this.ratio, 0, 0, this.ratio, 0, 0);
    this.overlays?.(c, this);
  }

  // The index (in the whole tool path) of the segment nearest the CSS point
  // (px, py) within `limit` pixels, first on ties, or -1.
  pick(px, py, limit) {
    const tp = this.toolpath;
    if (!tp) return -1;
    const f = tp.segNumbers;
    let best = -1;
    let bestDistance = limit;
    for (let i = this.from; i < this.to; i += 1) {
      const o = i * SEG.size;
      const [ah, av] = this.planePoint(f[o], f[o + 1], f[o + 2]);
      const [bh, bv] = this.planePoint(f[o + 3], f[o + 4], f[o + 5]);
      const [ax, ay] = this.toScreen(ah, av);
      const [bx, by] = this.toScreen(bh, bv);
      if (![ax, ay, bx, by].every(Number.isFinite)) continue;
      const dx = bx - ax;
      const dy = by - ay;
      const length2 = dx * dx + dy * dy;
      const t = length2 > 0 ? Math.max(0, Math.min(1, ((px - ax) * dx + (py - ay) * dy) / length2)) : 0;
      const d = Math.hypot(px - (ax + t * dx), py - (ay + t * dy));
      if (d <= bestDistance && (best < 0 || d < bestDistance)) {
        best = i;
        bestDistance = d;
      }
    }
    return best;
  }
}

// A style as the pixel layers want it: [pixel colour, width, dash].
export const penStyle = (colour, width, dash = 0) => [pixelOf(colour), width, dash];
