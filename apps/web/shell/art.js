// Paints the game's layered art with Canvas 2D: each layer is a shape's SVG path in a unit box,
// filled by the nonzero rule with a solid colour, a gradient or a pattern, as the native SVG
// snapshots paint it, so the browser and the snapshots show the same pictures. Finished
// pictures are kept per sprite, pixel size and tint, because a frame paints the same few dozen.

const SQRT3 = Math.sqrt(3);

// The same small generator as the native painter's (src/content/pattern_dice.h), so a skin's camo
// and marble come out alike; a test holds the two to the same numbers.
export class PatternDice {
  constructor(seed) {
    this.state = (Math.imul(seed >>> 0, 2654435761) + 1013904223) >>> 0;
  }
  next() {
    let s = this.state;
    s = (s ^ (s << 13)) >>> 0;
    s = (s ^ (s >>> 17)) >>> 0;
    s = (s ^ (s << 5)) >>> 0;
    this.state = s;
    return (s >>> 8) / (1 << 24);
  }
}

// "#rrggbbaa" as four channels 0..1.
export function parseHex(hex) {
  const n = parseInt(hex.slice(1), 16);
  return [((n >>> 24) & 255) / 255, ((n >>> 16) & 255) / 255, ((n >>> 8) & 255) / 255, (n & 255) / 255];
}

export function cssOf(c) {
  const b = (v) => Math.round(Math.min(1, Math.max(0, v)) * 255);
  return `rgba(${b(c[0])},${b(c[1])},${b(c[2])},${Math.min(1, Math.max(0, c[3]))})`;
}

// The axis a gradient runs along in the unit box: 0 degrees left to right, 90 top to bottom,
// long enough that the box's corners meet its ends.
export function gradientAxis(angleDegrees) {
  const r = (angleDegrees * Math.PI) / 180;
  const dx = Math.cos(r);
  const dy = Math.sin(r);
  const half = (Math.abs(dx) + Math.abs(dy)) / 2;
  return [0.5 - dx * half, 0.5 - dy * half, 0.5 + dx * half, 0.5 + dy * half];
}

function makeCanvas(w, h) {
  if (typeof OffscreenCanvas !== 'undefined') return new OffscreenCanvas(w, h);
  const c = document.createElement('canvas');
  c.width = w;
  c.height = h;
  return c;
}

// One layer's fill in its unit box; `ctx` is already clipped to the layer's shape.
class FillPainter {
  constructor(fill, tint) {
    this.fill = fill;
    this.colors = fill.colors.map((hex) => {
      const c = parseHex(hex);
      return cssOf([c[0] * tint[0], c[1] * tint[1], c[2] * tint[2], c[3] * tint[3]]);
    });
    this.size = fill.scale > 0.001 ? fill.scale : 0.1;
  }

  color(i) {
    return this.colors[Math.min(i, this.colors.length - 1)];
  }
  // The feature colours after the ground; a one-colour palette has its ground as its feature.
  feature(k) {
    const n = this.colors.length;
    return n < 2 ? this.color(0) : this.color(1 + (k % (n - 1)));
  }

  paint(ctx, path) {
    if (this.colors.length === 0) return;
    switch (this.fill.pattern) {
      case 'solid':
        ctx.fillStyle = this.color(0);
        ctx.fill(path, 'nonzero');
        return;
      case 'gradient':
        ctx.fillStyle = this.gradient(ctx);
        ctx.fill(path, 'nonzero');
        return;
      default:
        this.patterned(ctx, path);
    }
  }

  gradient(ctx) {
    const [x1, y1, x2, y2] = gradientAxis(this.fill.angle);
    const g = ctx.createLinearGradient(x1, y1, x2, y2);
    const n = this.colors.length;
    this.colors.forEach((c, i) => g.addColorStop(n > 1 ? i / (n - 1) : 0, c));
    return g;
  }

  // Ground in the first colour, then the pattern's tiles over the whole box, turned by the angle
  // about the box's centre, all inside the shape.
  patterned(ctx, path) {
    ctx.save();
    ctx.clip(path, 'nonzero');
    ctx.fillStyle = this.color(0);
    ctx.fillRect(-0.01, -0.01, 1.02, 1.02);
    if (this.fill.angle) {
      ctx.translate(0.5, 0.5);
      ctx.rotate((this.fill.angle * Math.PI) / 180);
      ctx.translate(-0.5, -0.5);
    }
    const tile = this.tile();
    // The turned box stays within 0.5 * sqrt(2) of the centre.
    const reach = 0.75;
    const x0 = Math.floor((0.5 - reach) / tile.w) * tile.w;
    const y0 = Math.floor((0.5 - reach) / tile.h) * tile.h;
    for (let y = y0; y < 0.5 + reach; y += tile.h) {
      for (let x = x0; x < 0.5 + reach; x += tile.w) {
        ctx.save();
        ctx.translate(x, y);
        tile.draw(ctx);
        ctx.restore();
      }
    }
    ctx.restore();
  }

  tile() {
    switch (this.fill.pattern) {
      case 'stripes': return this.stripes();
      case 'dots': return this.dots();
      case 'hex': return this.hex();
      case 'waves': return this.waves();
      case 'camo': return this.scattered(this.camoBlobs(), 6 * this.size);
      case 'marble': return this.scattered(this.marbleVeins(), 8 * this.size);
      default: return { w: 1, h: 1, draw() {} };
    }
  }

  // Bands of every colour in turn, one `scale` wide.
  stripes() {
    const s = this.size;
    const n = this.colors.length;
    const period = s * n;
    return {
      w: period,
      h: period,
      draw: (ctx) => {
        for (let i = 1; i < n; ++i) {
          ctx.fillStyle = this.color(i);
          ctx.fillRect(s * i, 0, s, period);
        }
      },
    };
  }

  // A dot in the middle of each cell, and with a third colour small dots on the cell corners.
  dots() {
    const s = this.size;
    return {
      w: s,
      h: s,
      draw: (ctx) => {
        ctx.fillStyle = this.feature(0);
        ctx.beginPath();
        ctx.arc(s / 2, s / 2, s * 0.32, 0, 2 * Math.PI);
        ctx.fill();
        if (this.colors.length >= 3) {
          ctx.fillStyle = this.color(2);
          ctx.beginPath();
          for (const [x, y] of [[0, 0], [s, 0], [0, s], [s, s]]) {
            ctx.moveTo(x + s * 0.16, y);
            ctx.arc(x, y, s * 0.16, 0, 2 * Math.PI);
          }
          ctx.fill();
        }
      },
    };
  }

  // A honeycomb of pointy-top cells `scale` wide; a third colour fills every other row.
  hex() {
    const w = this.size;
    const r = w / SQRT3;
    const cell = new Path2D(
      `M${w / 2} 0 L${w} ${r / 2} L${w} ${1.5 * r} L${w / 2} ${2 * r} L0 ${1.5 * r} L0 ${r / 2} Z M${w / 2} ${2 * r} L${w / 2} ${3 * r}`,
    );
    return {
      w,
      h: 3 * r,
      draw: (ctx) => {
        if (this.colors.length >= 3) {
          ctx.fillStyle = this.color(2);
          ctx.fill(cell);
        }
        ctx.strokeStyle = this.feature(0);
        ctx.lineWidth = w * 0.12;
        ctx.stroke(cell);
      },
    };
  }

  // Wavy bands of every colour in turn.
  waves() {
    const s = this.size;
    const length = 4 * s;
    const swing = 0.7 * s;
    const n = this.colors.length;
    return {
      w: length,
      h: s * n,
      draw: (ctx) => {
        for (let i = -1; i <= n; ++i) {
          const top = s * i;
          const bottom = top + s;
          ctx.fillStyle = this.color(((i % n) + n) % n);
          ctx.beginPath();
          ctx.moveTo(0, top);
          ctx.quadraticCurveTo(length / 4, top - swing, length / 2, top);
          ctx.quadraticCurveTo((3 * length) / 4, top + swing, length, top);
          ctx.lineTo(length, bottom);
          ctx.quadraticCurveTo((3 * length) / 4, bottom + swing, length / 2, bottom);
          ctx.quadraticCurveTo(length / 4, bottom - swing, 0, bottom);
          ctx.closePath();
          ctx.fill();
        }
      },
    };
  }

  // Rounded blobs of the feature colours, the same for the same seed.
  camoBlobs() {
    const dice = new PatternDice(this.fill.seed);
    const s = this.size;
    const span = 6 * s;
    const blobs = [];
    for (let k = 0; k < 10; ++k) {
      const cx = dice.next() * span;
      const cy = dice.next() * span;
      const base = s * (0.6 + dice.next() * 0.8);
      const lobes = 6;
      const points = [];
      for (let j = 0; j < lobes; ++j) {
        const a = (2 * Math.PI * j) / lobes + dice.next() * 0.6;
        const radius = base * (0.7 + dice.next() * 0.6);
        points.push([cx + radius * Math.cos(a), cy + radius * Math.sin(a)]);
      }
      const mid = (a, b) => [(points[a][0] + points[b][0]) / 2, (points[a][1] + points[b][1]) / 2];
      const path = new Path2D();
      const start = mid(lobes - 1, 0);
      path.moveTo(start[0], start[1]);
      for (let j = 0; j < lobes; ++j) {
        const end = mid(j, (j + 1) % lobes);
        path.quadraticCurveTo(points[j][0], points[j][1], end[0], end[1]);
      }
      path.closePath();
      const color = this.feature(k);
      blobs.push((ctx) => {
        ctx.fillStyle = color;
        ctx.fill(path);
      });
    }
    return blobs;
  }

  // Thin curved veins of the feature colours, the same for the same seed.
  marbleVeins() {
    const dice = new PatternDice(this.fill.seed);
    const s = this.size;
    const span = 8 * s;
    const veins = [];
    for (let k = 0; k < 6; ++k) {
      const point = () => [dice.next() * span, dice.next() * span];
      const from = point();
      const c1 = point();
      const c2 = point();
      const to = point();
      const width = s * (0.06 + dice.next() * 0.18);
      const color = this.feature(k);
      veins.push((ctx) => {
        ctx.strokeStyle = color;
        ctx.lineWidth = width;
        ctx.lineCap = 'round';
        ctx.globalAlpha *= 0.85;
        ctx.beginPath();
        ctx.moveTo(from[0], from[1]);
        ctx.bezierCurveTo(c1[0], c1[1], c2[0], c2[1], to[0], to[1]);
        ctx.stroke();
        ctx.globalAlpha /= 0.85;
      });
    }
    return veins;
  }

  // Features scattered over a square tile and drawn again one tile over in every direction, so
  // that those crossing an edge come back on the other side.
  scattered(features, span) {
    return {
      w: span,
      h: span,
      draw: (ctx) => {
        ctx.beginPath();
        ctx.rect(0, 0, span, span);
        ctx.save();
        ctx.clip();
        for (const dx of [-span, 0, span]) {
          for (const dy of [-span, 0, span]) {
            ctx.save();
            ctx.translate(dx, dy);
            for (const f of features) f(ctx);
            ctx.restore();
          }
        }
        ctx.restore();
      },
    };
  }
}

// Which layers of a case picture lift away when it opens.
const LID_SHAPES = /(^|\.)(lid|lock)$/;

export class ArtBook {
  constructor(book) {
    this.book = book;
    this.shapes = new Map();
    for (const [id, d] of Object.entries(book.shapes)) this.shapes.set(id, new Path2D(d));
    this.sprites = new Map(Object.entries(book.sprites));
    this.cache = new Map();
    this.cachedPixels = 0;
    this.maxPixels = 48 * 1024 * 1024;
  }

  has(id) {
    return this.sprites.has(id);
  }

  // True when the sprite's first layer fills its whole box with opaque colours, so nothing
  // under it shows.
  coversBox(id) {
    const first = this.sprites.get(id)?.[0];
    if (!first || first.opacity < 1 || first.x !== 0 || first.y !== 0 || first.scale !== 1) return false;
    if (this.boxShapes === undefined) {
      this.boxShapes = new Set();
      for (const [shape, d] of Object.entries(this.book.shapes)) if (d.trim().replace(/\s+/g, ' ') === 'M0 0 L1 0 L1 1 L0 1 Z') this.boxShapes.add(shape);
    }
    return this.boxShapes.has(first.shape) && first.fill.colors.every((c) => parseHex(c)[3] === 1);
  }

  // True when the sprite has a part that opens (a case's lid).
  opens(id) {
    const layers = this.sprites.get(id);
    return !!layers && layers.some((l) => LID_SHAPES.test(l.shape));
  }

  // The sprite painted at `w` x `h` device pixels, every colour multiplied by `tint`;
  // `part` 'all', 'body' (without the lid) or 'lid'. Null for a sprite the art lacks.
  picture(id, w, h, tint, tintKey, part = 'all') {
    const layers = this.sprites.get(id);
    if (!layers || w < 1 || h < 1) return null;
    const key = `${id}|${w}|${h}|${tintKey}|${part}`;
    const hit = this.cache.get(key);
    if (hit) {
      // Most recently used last, so the oldest go first when the cache is full.
      this.cache.delete(key);
      this.cache.set(key, hit);
      return hit;
    }
    const canvas = makeCanvas(w, h);
    const ctx = canvas.getContext('2d');
    for (const layer of layers) {
      const isLid = LID_SHAPES.test(layer.shape);
      if ((part === 'body' && isLid) || (part === 'lid' && !isLid)) continue;
      this.paintLayer(ctx, layer, w, h, tint);
    }
    this.remember(key, canvas, w * h);
    return canvas;
  }

  remember(key, canvas, pixels) {
    this.cache.set(key, canvas);
    this.cachedPixels += pixels;
    for (const [oldKey, old] of this.cache) {
      if (this.cachedPixels <= this.maxPixels) break;
      this.cache.delete(oldKey);
      this.cachedPixels -= old.width * old.height;
    }
  }

  clear() {
    this.cache.clear();
    this.cachedPixels = 0;
  }

  paintLayer(ctx, layer, w, h, tint) {
    const path = this.shapes.get(layer.shape);
    if (!path) return;
    const opacity = Math.max(0, layer.opacity);
    if (opacity <= 0) return;
    const hasStroke = layer.strokeWidth > 0 && parseHex(layer.stroke)[3] > 0;
    // A layer is see-through as a whole: its ground, pattern and stroke go to a scratch canvas
    // first where they would otherwise show through each other.
    const alone = opacity >= 1 || (layer.fill.pattern === 'solid' && !hasStroke);
    const target = alone ? ctx : makeCanvas(w, h).getContext('2d');
    target.save();
    if (alone) target.globalAlpha = opacity;
    target.scale(w, h);
    target.translate(layer.x, layer.y);
    target.scale(layer.scale, layer.scale);
    new FillPainter(layer.fill, tint).paint(target, path);
    if (hasStroke) {
      const s = parseHex(layer.stroke);
      target.strokeStyle = cssOf([s[0] * tint[0], s[1] * tint[1], s[2] * tint[2], s[3] * tint[3]]);
      target.lineWidth = layer.strokeWidth;
      target.lineJoin = 'round';
      target.stroke(path);
    }
    target.restore();
    if (!alone) {
      ctx.save();
      ctx.globalAlpha = opacity;
      ctx.drawImage(target.canvas, 0, 0);
      ctx.restore();
    }
  }
}
