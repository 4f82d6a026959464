// Draws tool-path segments into a pixel buffer (a Uint32Array in the byte
// order of ImageData), without the canvas: a 100,000-segment program costs
// one pass over its visible pixels. Lines are clipped to the buffer before
// they are walked, moves shorter than a pixel collapse into one pixel, and
// arcs are cut into chords of under half a pixel of error.
import { SEG } from './compact.js';
import { arcGeometry } from './format.js';

const little = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;

// "#rrggbb" or "rgba(r, g, b, a)" as one pixel value.
export function pixelOf(colour) {
  let r;
  let g;
  let b;
  let a = 1;
  const hex = /^#([0-9a-f]{6})$/i.exec(colour);
  if (hex) {
    const n = Number.parseInt(hex[1], 16);
    [r, g, b] = [n >> 16, (n >> 8) & 255, n & 255];
  } else {
    [r, g, b, a = 1] = /rgba?\(([^)]*)\)/.exec(colour)[1].split(',').map(Number);
  }
  const alpha = Math.round(a * 255);
  return (little ? ((alpha << 24) | (b << 16) | (g << 8) | r) : ((r << 24) | (g << 16) | (b << 8) | alpha)) >>> 0;
}

// The plane coordinates of a point (x, y, z) in view `plane` ("XY", "ZX",
// "YZ"), Z negated when `invertZ`: [horizontal, vertical].
export const VIEW_AXES = { XY: [0, 1], ZX: [2, 0], YZ: [1, 2] };

// A view: plane, invertZ, offsetX, offsetY, scale (device pixels).
export function project(view, x, y, z, out) {
  const p = [x, y, view.invertZ ? -z : z];
  const [h, v] = VIEW_AXES[view.viewPlane];
  out[0] = view.offsetX + p[h] * view.scale;
  out[1] = view.offsetY - p[v] * view.scale;
  return out;
}

// Clips the segment to [0, w) × [0, h) (Liang–Barsky); answers false when
// nothing is left, else writes the clipped ends into `c`.
function clip(x0, y0, x1, y1, w, h, c) {
  let t0 = 0;
  let t1 = 1;
  const dx = x1 - x0;
  const dy = y1 - y0;
  const edges = [[-dx, x0], [dx, w - 1 - x0], [-dy, y0], [dy, h - 1 - y0]];
  for (const [p, q] of edges) {
    if (p === 0) {
      if (q < 0) return false;
    } else {
      const t = q / p;
      if (p < 0) {
        if (t > t1) return false;
        if (t > t0) t0 = t;
      } else {
        if (t < t0) return false;
        if (t < t1) t1 = t;
      }
    }
  }
  c[0] = x0 + t0 * dx;
  c[1] = y0 + t0 * dy;
  c[2] = x0 + t1 * dx;
  c[3] = y0 + t1 * dy;
  return true;
}

// A pen over one pixel buffer: `stroke` draws straight pieces with the
// current colour, width (1 or more) and dash (0, or the length of the on and
// off runs); `dirty` is the box touched since the last `take`.
export class Pen {
  constructor(pixels, width, height) {
    this.pixels = pixels;
    this.width = width;
    this.height = height;
    this.colour = 0;
    this.thick = 1;
    this.dash = 0;
    this.phase = 0;
    this.lastX = -1;
    this.lastY = -1;
    this.box = null;
    this.clipped = new Float64Array(4);
  }

  style(colour, thick, dash) {
    this.colour = colour;
    this.thick = thick;
    this.dash = dash;
    this.phase = 0;
    this.lastX = -1;
  }

  mark(x0, y0, x1, y1) {
    const b = this.box;
    const t = this.thick;
    if (!b) this.box = [Math.min(x0, x1) - t, Math.min(y0, y1) - t, Math.max(x0, x1) + t, Math.max(y0, y1) + t];
    else {
      b[0] = Math.min(b[0], x0 - t, x1 - t);
      b[1] = Math.min(b[1], y0 - t, y1 - t);
      b[2] = Math.max(b[2], x0 + t, x1 + t);
      b[3] = Math.max(b[3], y0 + t, y1 + t);
    }
  }

  // The touched box since the last call, in whole pixels within the buffer, or null.
  take() {
    const b = this.box;
    this.box = null;
    if (!b) return null;
    const x = Math.max(0, Math.floor(b[0]));
    const y = Math.max(0, Math.floor(b[1]));
    const right = Math.min(this.width, Math.ceil(b[2]) + 1);
    const bottom = Math.min(this.height, Math.ceil(b[3]) + 1);
    return right > x && bottom > y ? { x, y, width: right - x, height: bottom - y } : null;
  }

  stroke(ax, ay, bx, by) {
    if (!(Number.isFinite(ax) && Number.isFinite(ay) && Number.isFinite(bx) && Number.isFinite(by))) return;
    const c = this.clipped;
    if (!clip(ax, ay, bx, by, this.width, this.height, c)) return;
    let x0 = Math.round(c[0]);
    let y0 = Math.round(c[1]);
    const x1 = Math.round(c[2]);
    const y1 = Math.round(c[3]);
    // Under a pixel, and where the last piece ended: nothing new to draw.
    if (x0 === x1 && y0 === y1 && x0 === this.lastX && y0 === this.lastY) return;
    this.lastX = x1;
    this.lastY = y1;
    this.mark(x0, y0, x1, y1);
    const { pixels, width, height, colour, dash } = this;
    const dx = Math.abs(x1 - x0);
    const dy = -Math.abs(y1 - y0);
    const sx = x0 < x1 ? 1 : -1;
    const sy = y0 < y1 ? 1 : -1;
    // Thickness goes across the line: vertical offsets for a flat line, horizontal for a steep one.
    const steep = -dy > dx;
    const extra = this.thick - 1;
    let err = dx + dy;
    let phase = this.phase;
    for (;;) {
      if (dash === 0 || (phase % (2 * dash)) < dash) {
        pixels[y0 * width + x0] = colour;
        for (let k = 1; k <= extra; k += 1) {
          if (steep) {
            if (x0 + k < width) pixels[y0 * width + x0 + k] = colour;
          } else if (y0 + k < height) {
            pixels[(y0 + k) * width + x0] = colour;
          }
        }
      }
      phase += 1;
      if (x0 === x1 && y0 === y1) break;
      const e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += sy;
      }
    }
    this.phase = phase;
  }
}

const ARC_PLANES = ['G17', 'G18', 'G19'];

// Draws segment `i` of tool path `tp` with the pen's style: an arc with a
// centre as chords around it in its own plane (`planeOf(i)`), turning as
// G2 or G3 says, then seen through the view, so a mirrored view mirrors the
// arc instead of drawing its complement; anything else straight.
export function strokeSegment(pen, tp, i, view, scratch) {
  const f = tp.segNumbers;
  const o = i * SEG.size;
  const motion = tp.segCodes[i * 2];
  const a = project(view, f[o], f[o + 1], f[o + 2], scratch.a);
  const b = project(view, f[o + 3], f[o + 4], f[o + 5], scratch.b);
  if (motion >= 2 && tp.segCodes[i * 2 + 1]) {
    const stateIndex = tp.segInts[i * 4];
    const plane = ARC_PLANES[stateIndex < tp.stateCount ? tp.stateCodes[stateIndex * 8 + 3] : 0];
    const start = [f[o], f[o + 1], f[o + 2]];
    const end = [f[o + 3], f[o + 4], f[o + 5]];
    const arc = arcGeometry(start, end, [f[o + 6], f[o + 7], f[o + 8]], motion === 3 ? 'G3' : 'G2', plane);
    if (arc) {
      const pixelsRadius = arc.radius * view.scale;
      const step = pixelsRadius > 0.5 ? 2 * Math.acos(Math.max(-1, 1 - 0.5 / pixelsRadius)) : 2 * Math.PI;
      const pieces = Math.min(1024, Math.max(1, Math.ceil(Math.abs(arc.sweep) / step)));
      const [ka, kb] = arc.axes;
      const other = 3 - ka - kb;
      const point = [0, 0, 0];
      const centreA = f[o + 6 + ka];
      const centreB = f[o + 6 + kb];
      let px = a[0];
      let py = a[1];
      for (let k = 1; k <= pieces; k += 1) {
        const t = k / pieces;
        if (k === pieces) {
          point[0] = end[0];
          point[1] = end[1];
          point[2] = end[2];
        } else {
          const angle = arc.startAngle + arc.sweep * t;
          point[ka] = centreA + arc.radius * Math.cos(angle);
          point[kb] = centreB + arc.radius * Math.sin(angle);
          point[other] = start[other] + (end[other] - start[other]) * t;
        }
        const q = project(view, point[0], point[1], point[2], scratch.c);
        pen.stroke(px, py, q[0], q[1]);
        px = q[0];
        py = q[1];
      }
      return;
    }
  }
  pen.stroke(a[0], a[1], b[0], b[1]);
}

export const newScratch = () => ({ a: [0, 0], b: [0, 0], c: [0, 0] });
