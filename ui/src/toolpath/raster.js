// Draws tool-path segments into a pixel buffer (a Uint32Array in the byte
// order of ImageData), without the canvas: a 100,000-segment program costs
// one pass over its visible pixels. Lines are clipped to the buffer before
// they are walked, moves shorter than a pixel collapse into one pixel, and
// arcs are cut into chords of under half a pixel of error.
import { SEG } from './compact.js';
import { PLANE_AXES } from './format.js';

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

// The screen mapping of a view ({ viewPlane, invertZ, offsetX, offsetY,
// scale }) as coefficients: screen x = ox + hx x + hy y + hz z, screen y =
// oy + vx x + vy y + vz z (up on the screen is the positive vertical axis).
export function projector(view) {
  const zSign = view.invertZ ? -1 : 1;
  const [h, v] = VIEW_AXES[view.viewPlane];
  const along = (axis, k) => (axis === k ? (k === 2 ? zSign : 1) : 0);
  const s = view.scale;
  return {
    ox: view.offsetX, oy: view.offsetY,
    hx: along(h, 0) * s, hy: along(h, 1) * s, hz: along(h, 2) * s,
    vx: -along(v, 0) * s, vy: -along(v, 1) * s, vz: -along(v, 2) * s,
    scale: s,
  };
}

// The box of the pixels strokes touched, kept until taken: `cover` widens it
// to a stroke's end points, `take` gives it (widened by the pen's width,
// within the buffer) and starts a new one.
class Cover {
  constructor(width, height) {
    this.width = width;
    this.height = height;
    this.thick = 1;
    this.boxLeft = Infinity;
    this.boxTop = Infinity;
    this.boxRight = -Infinity;
    this.boxBottom = -Infinity;
  }

  cover(x0, y0, x1, y1) {
    if (x0 < this.boxLeft) this.boxLeft = x0;
    if (x1 < this.boxLeft) this.boxLeft = x1;
    if (y0 < this.boxTop) this.boxTop = y0;
    if (y1 < this.boxTop) this.boxTop = y1;
    if (x0 > this.boxRight) this.boxRight = x0;
    if (x1 > this.boxRight) this.boxRight = x1;
    if (y0 > this.boxBottom) this.boxBottom = y0;
    if (y1 > this.boxBottom) this.boxBottom = y1;
  }

  // The touched box since the last call, in whole pixels within the buffer, or null.
  take() {
    const t = this.thick;
    const x = Math.max(0, this.boxLeft - t);
    const y = Math.max(0, this.boxTop - t);
    const right = Math.min(this.width, this.boxRight + t + 1);
    const bottom = Math.min(this.height, this.boxBottom + t + 1);
    this.boxLeft = Infinity;
    this.boxTop = Infinity;
    this.boxRight = -Infinity;
    this.boxBottom = -Infinity;
    return right > x && bottom > y ? { x, y, width: right - x, height: bottom - y } : null;
  }
}

// A pen that draws nothing: the box its strokes give holds every pixel the
// same strokes draw with any pen (widths up to 2).
export class CoverPen extends Cover {
  constructor(width, height) {
    super(width, height);
    this.thick = 2;
  }

  style() {}

  stroke(ax, ay, bx, by) {
    if (Number.isFinite(ax) && Number.isFinite(ay) && Number.isFinite(bx) && Number.isFinite(by)) {
      this.cover(Math.round(ax), Math.round(ay), Math.round(bx), Math.round(by));
    }
  }
}

// A pen over one pixel buffer: `stroke` draws straight pieces with the
// current colour, width (1 or more) and dash (0, or the length of the on and
// off runs); `take` gives the box touched since its last call.
export class Pen extends Cover {
  constructor(pixels, width, height) {
    super(width, height);
    this.pixels = pixels;
    this.colour = 0;
    this.dash = 0;
    this.phase = 0;
    this.lastX = -1;
    this.lastY = -1;
  }

  style(colour, thick, dash) {
    this.colour = colour;
    this.thick = thick;
    this.dash = dash;
    this.phase = 0;
    this.lastX = -1;
  }

  // What the next stroke depends on: drawing on after `restore(state())`
  // gives the pixels drawing on without stopping gives.
  state() {
    const { colour, thick, dash, phase, lastX, lastY } = this;
    return { colour, thick, dash, phase, lastX, lastY };
  }

  restore(state) {
    Object.assign(this, state);
  }

  stroke(ax, ay, bx, by) {
    const maxX = this.width - 1;
    const maxY = this.height - 1;
    if (!(ax >= 0 && ax <= maxX && ay >= 0 && ay <= maxY && bx >= 0 && bx <= maxX && by >= 0 && by <= maxY)) {
      // Liang–Barsky clipping to the buffer; nothing left, or a value missing: nothing drawn.
      if (!(Number.isFinite(ax) && Number.isFinite(ay) && Number.isFinite(bx) && Number.isFinite(by))) return;
      const dx = bx - ax;
      const dy = by - ay;
      let t0 = 0;
      let t1 = 1;
      const edge = (p, q) => {
        if (p === 0) return q >= 0;
        const t = q / p;
        if (p < 0) {
          if (t > t1) return false;
          if (t > t0) t0 = t;
        } else {
          if (t < t0) return false;
          if (t < t1) t1 = t;
        }
        return true;
      };
      if (!(edge(-dx, ax) && edge(dx, maxX - ax) && edge(-dy, ay) && edge(dy, maxY - ay))) return;
      const nx = ax + t0 * dx;
      const ny = ay + t0 * dy;
      bx = ax + t1 * dx;
      by = ay + t1 * dy;
      ax = nx;
      ay = ny;
    }
    let x0 = Math.round(ax);
    let y0 = Math.round(ay);
    const x1 = Math.round(bx);
    const y1 = Math.round(by);
    // Under a pixel, and where the last piece ended: nothing new to draw.
    if (x0 === x1 && y0 === y1 && x0 === this.lastX && y0 === this.lastY) return;
    this.lastX = x1;
    this.lastY = y1;
    this.cover(x0, y0, x1, y1);
    const { pixels, width, colour, dash } = this;
    const dx = Math.abs(x1 - x0);
    const dy = -Math.abs(y1 - y0);
    const sx = x0 < x1 ? 1 : -1;
    const sy = y0 < y1 ? 1 : -1;
    // Thickness goes across the line: to the right of a steep line, below a flat one.
    const across = -dy > dx ? (x0 < maxX && x1 < maxX ? 1 : 0) : (y0 < maxY && y1 < maxY ? width : 0);
    const thick = this.thick > 1 && across !== 0;
    let err = dx + dy;
    let at = y0 * width + x0;
    const step = sy * width;
    if (dash === 0) {
      for (;;) {
        pixels[at] = colour;
        if (thick) pixels[at + across] = colour;
        if (x0 === x1 && y0 === y1) break;
        const e2 = 2 * err;
        if (e2 >= dy) {
          err += dy;
          x0 += sx;
          at += sx;
        }
        if (e2 <= dx) {
          err += dx;
          y0 += sy;
          at += step;
        }
      }
      return;
    }
    let phase = this.phase;
    const period = 2 * dash;
    for (;;) {
      if (phase < dash) {
        pixels[at] = colour;
        if (thick) pixels[at + across] = colour;
      }
      phase = phase + 1 === period ? 0 : phase + 1;
      if (x0 === x1 && y0 === y1) break;
      const e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += sx;
        at += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += sy;
        at += step;
      }
    }
    this.phase = phase;
  }
}

// Arc planes by state code: the indices of (x, y, z) it turns in (see PLANE_AXES).
const ARC_AXES = [PLANE_AXES.G17, PLANE_AXES.G18, PLANE_AXES.G19];

// Draws segment `i` of tool path `tp` with the pen's style through
// projector `p`: an arc with a centre as chords of under half a pixel of
// error, turning as G2 or G3 says in its own plane (the state's), so a
// mirrored view mirrors the arc instead of drawing its complement; anything
// else straight.
export function strokeSegment(pen, tp, i, p) {
  const f = tp.segNumbers;
  const o = i * SEG.size;
  const x0 = f[o];
  const y0 = f[o + 1];
  const z0 = f[o + 2];
  const x1 = f[o + 3];
  const y1 = f[o + 4];
  const z1 = f[o + 5];
  const ax = p.ox + p.hx * x0 + p.hy * y0 + p.hz * z0;
  const ay = p.oy + p.vx * x0 + p.vy * y0 + p.vz * z0;
  const bx = p.ox + p.hx * x1 + p.hy * y1 + p.hz * z1;
  const by = p.oy + p.vx * x1 + p.vy * y1 + p.vz * z1;
  const motion = tp.segCodes[i * 2];
  if (motion < 2 || tp.segCodes[i * 2 + 1] === 0) {
    pen.stroke(ax, ay, bx, by);
    return;
  }
  const stateIndex = tp.segInts[i * 4];
  const [ka, kb] = ARC_AXES[stateIndex < tp.stateCount ? tp.stateCodes[stateIndex * 8 + 3] : 0];
  const ca = f[o + 6 + ka];
  const cb = f[o + 6 + kb];
  const sa = f[o + ka] - ca;
  const sb = f[o + kb] - cb;
  const radius = Math.hypot(sa, sb);
  if (!(radius >= 1e-9)) {
    pen.stroke(ax, ay, bx, by);
    return;
  }
  const startAngle = Math.atan2(sb, sa);
  let sweep = Math.atan2(f[o + 3 + kb] - cb, f[o + 3 + ka] - ca) - startAngle;
  if (motion === 3) {
    while (sweep <= 1e-12) sweep += 2 * Math.PI;
  } else {
    while (sweep >= -1e-12) sweep -= 2 * Math.PI;
  }
  const pixelsRadius = radius * p.scale;
  const step = pixelsRadius > 0.5 ? 2 * Math.acos(1 - 0.5 / pixelsRadius) : 2 * Math.PI;
  const pieces = Math.min(1024, Math.ceil(Math.abs(sweep) / step));
  if (pieces <= 1) {
    pen.stroke(ax, ay, bx, by);
    return;
  }
  // Screen steps of one unit along the plane's two axes and the third.
  const other = 3 - ka - kb;
  const coefH = [p.hx, p.hy, p.hz];
  const coefV = [p.vx, p.vy, p.vz];
  const cx = p.ox + coefH[ka] * ca + coefH[kb] * cb;
  const cy = p.oy + coefV[ka] * ca + coefV[kb] * cb;
  const start = f[o + other];
  const rise = f[o + 3 + other] - start;
  let px = ax;
  let py = ay;
  for (let k = 1; k < pieces; k += 1) {
    const t = k / pieces;
    const angle = startAngle + sweep * t;
    const da = radius * Math.cos(angle);
    const db = radius * Math.sin(angle);
    const dz = start + rise * t;
    const qx = cx + coefH[ka] * da + coefH[kb] * db + coefH[other] * dz;
    const qy = cy + coefV[ka] * da + coefV[kb] * db + coefV[other] * dz;
    pen.stroke(px, py, qx, qy);
    px = qx;
    py = qy;
  }
  pen.stroke(px, py, bx, by);
}
