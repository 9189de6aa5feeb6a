// A small rasteriser of the art's paths for the PNG icons that home screens want (iOS takes
// no SVG). It knows what the icon needs: absolute M L Q C Z paths filled by the nonzero rule
// with solid colours or linear gradients, round-joined strokes, and layer opacity; it writes
// straight-alpha RGBA and encodes PNG with Node's zlib.
import { deflateSync } from 'node:zlib';

const SAMPLES = 4; // sub-rows per pixel row, and sub-columns through exact span coverage
const CURVE_STEPS = 16;

// The path's subpaths as closed polygons of points in its own units.
export function flattenPath(d) {
  const tokens = d.match(/[MLQCZ]|-?\d*\.?\d+(?:e-?\d+)?/gi) ?? [];
  const polygons = [];
  let current = null;
  let pen = [0, 0];
  let i = 0;
  const num = () => Number(tokens[i++]);
  while (i < tokens.length) {
    const op = tokens[i++].toUpperCase();
    if (op === 'M') {
      current = [[num(), num()]];
      polygons.push(current);
      pen = current[0];
    } else if (op === 'L') {
      pen = [num(), num()];
      current.push(pen);
    } else if (op === 'Q') {
      const c = [num(), num()];
      const end = [num(), num()];
      for (let s = 1; s <= CURVE_STEPS; ++s) {
        const t = s / CURVE_STEPS;
        const u = 1 - t;
        current.push([u * u * pen[0] + 2 * u * t * c[0] + t * t * end[0], u * u * pen[1] + 2 * u * t * c[1] + t * t * end[1]]);
      }
      pen = end;
    } else if (op === 'C') {
      const c1 = [num(), num()];
      const c2 = [num(), num()];
      const end = [num(), num()];
      for (let s = 1; s <= CURVE_STEPS; ++s) {
        const t = s / CURVE_STEPS;
        const u = 1 - t;
        const a = u * u * u;
        const b = 3 * u * u * t;
        const c = 3 * u * t * t;
        const e = t * t * t;
        current.push([a * pen[0] + b * c1[0] + c * c2[0] + e * end[0], a * pen[1] + b * c1[1] + c * c2[1] + e * end[1]]);
      }
      pen = end;
    } else if (op === 'Z' && current) {
      pen = current[0];
    }
  }
  return polygons.filter((p) => p.length > 1);
}

function signedArea(polygon) {
  let a = 0;
  for (let i = 0; i < polygon.length; ++i) {
    const [x0, y0] = polygon[i];
    const [x1, y1] = polygon[(i + 1) % polygon.length];
    a += x0 * y1 - x1 * y0;
  }
  return a / 2;
}

// A stroke as polygons that all wind one way, so the nonzero rule fills their union: a quad per
// edge and a disc per corner for the round joins.
export function strokePolygons(polygons, width) {
  const half = width / 2;
  const out = [];
  const same = (p) => (signedArea(p) < 0 ? p.reverse() : p);
  for (const polygon of polygons) {
    for (let i = 0; i < polygon.length; ++i) {
      const [x0, y0] = polygon[i];
      const [x1, y1] = polygon[(i + 1) % polygon.length];
      const length = Math.hypot(x1 - x0, y1 - y0);
      if (length > 0) {
        const nx = (-(y1 - y0) / length) * half;
        const ny = ((x1 - x0) / length) * half;
        out.push(same([[x0 + nx, y0 + ny], [x1 + nx, y1 + ny], [x1 - nx, y1 - ny], [x0 - nx, y0 - ny]]));
      }
      const disc = [];
      for (let k = 0; k < 12; ++k) disc.push([x0 + half * Math.cos((k * Math.PI) / 6), y0 + half * Math.sin((k * Math.PI) / 6)]);
      out.push(same(disc));
    }
  }
  return out;
}

// Coverage 0..1 of every pixel of a w x h image by `polygons` (already in pixel units), by the
// nonzero rule.
export function coverage(polygons, w, h) {
  const cover = new Float32Array(w * h);
  const edges = [];
  for (const polygon of polygons) {
    for (let i = 0; i < polygon.length; ++i) {
      const a = polygon[i];
      const b = polygon[(i + 1) % polygon.length];
      if (a[1] !== b[1]) edges.push(a[1] < b[1] ? [a[0], a[1], b[0], b[1], 1] : [b[0], b[1], a[0], a[1], -1]);
    }
  }
  const crossings = [];
  for (let row = 0; row < h * SAMPLES; ++row) {
    const y = (row + 0.5) / SAMPLES;
    crossings.length = 0;
    for (const [x0, y0, x1, y1, dir] of edges) {
      if (y < y0 || y >= y1) continue;
      crossings.push([x0 + ((y - y0) / (y1 - y0)) * (x1 - x0), dir]);
    }
    if (crossings.length === 0) continue;
    crossings.sort((p, q) => p[0] - q[0]);
    const line = Math.floor(row / SAMPLES) * w;
    let winding = 0;
    for (let k = 0; k < crossings.length - 1; ++k) {
      winding += crossings[k][1];
      if (winding === 0) continue;
      const from = Math.max(0, crossings[k][0]);
      const to = Math.min(w, crossings[k + 1][0]);
      for (let px = Math.floor(from); px < to; ++px) {
        const inside = Math.min(to, px + 1) - Math.max(from, px);
        if (inside > 0) cover[line + px] += inside / SAMPLES;
      }
    }
  }
  return cover;
}

// Paints `cover` with `colorAt(x, y)` -> [r, g, b, a] (0..1) at `opacity` over `image`.
export function composite(image, w, h, cover, colorAt, opacity = 1) {
  for (let y = 0; y < h; ++y) {
    for (let x = 0; x < w; ++x) {
      const c = Math.min(1, cover[y * w + x]);
      if (c <= 0) continue;
      const [r, g, b, a] = colorAt(x + 0.5, y + 0.5);
      const alpha = a * c * opacity;
      const at = (y * w + x) * 4;
      const under = image[at + 3] / 255;
      const out = alpha + under * (1 - alpha);
      if (out <= 0) continue;
      for (const [k, v] of [[0, r], [1, g], [2, b]]) {
        image[at + k] = Math.round(((v * 255 * alpha) + image[at + k] * under * (1 - alpha)) / out);
      }
      image[at + 3] = Math.round(out * 255);
    }
  }
}

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'ascii');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

export function encodePng(image, w, h) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(w, 0);
  header.writeUInt32BE(h, 4);
  header[8] = 8; // bits per channel
  header[9] = 6; // RGBA
  const rows = Buffer.alloc((w * 4 + 1) * h);
  for (let y = 0; y < h; ++y) {
    rows[y * (w * 4 + 1)] = 0; // no filter
    Buffer.from(image.buffer, image.byteOffset + y * w * 4, w * 4).copy(rows, y * (w * 4 + 1) + 1);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}
