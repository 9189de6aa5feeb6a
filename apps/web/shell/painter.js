// Paints the engine's draw list on a canvas: the reference canvas (1080x1920 for phones,
// 1920x1080 for the desktop and streaming pages) scaled to fit the screen. The draw list holds
// only what is visible, so a list of 100,000 cards costs what its visible rows cost.
import { KIND } from './engine.js';

// The site's own font, the one the engine measures with (see style.css); painted without
// kerning, as the engine adds up advance widths alone.
export const FONT_FAMILY = '"CaseSim Inter", sans-serif';
const LINE_HEIGHT = 1.2;
const TEXT_INSET = 8;
// Alignment rows and columns, in TextAlign order: TopLeft, Top, TopRight, Left, Center, Right, ...
const ALIGN_COLUMN = [0, 1, 2, 0, 1, 2, 0, 1, 2];
const ALIGN_ROW = [0, 0, 0, 1, 1, 1, 2, 2, 2];
// How long the case takes to open on screen; the game's own timing does not depend on it.
const OPENING_SECONDS = 0.9;
const REDUCED_OPENING_SECONDS = 0.3;
// The reveal comes up in the very frame the case starts to open. So that the opening is seen,
// what then covers the screen (the dimmed backdrop and the card on it) is held back while the
// case shakes and fades in after, the card growing to its size. Only the painting waits: the
// reveal is there, and takes taps, from its first frame. Reduced motion: a short fade alone.
const REVEAL_DELAY_SECONDS = 0.3;
const REVEAL_SECONDS = 0.6;
const REVEAL_START_SCALE = 0.9;
// A tier 4 or 5 win: rays and a glow in the tier's colour burst out behind the card, then
// settle to a soft glow that stays. Not painted under reduced motion.
const BURST_SECONDS = 1.6;
const BURST_RAYS = 14;
// A note beside a control shakes as it appears (its "Shake" flag), unless motion is reduced.
const SHAKE_UNITS = 10;
const SHAKE_HZ = 9;
// The largest rounding of a panel's corners.
const PANEL_RADIUS = 26;
// Half the focus ring's outer stroke: how far it reaches out of its rectangle.
const FOCUS_STROKE = 6;

function unpack(packed) {
  return [(packed & 255) / 255, ((packed >>> 8) & 255) / 255, ((packed >>> 16) & 255) / 255, (packed >>> 24) / 255];
}

const cssCache = new Map();
function css(packed) {
  let s = cssCache.get(packed);
  if (s === undefined) {
    const c = unpack(packed);
    s = `rgba(${Math.round(c[0] * 255)},${Math.round(c[1] * 255)},${Math.round(c[2] * 255)},${c[3].toFixed(3)})`;
    cssCache.set(packed, s);
  }
  return s;
}

function easeOut(t) {
  return 1 - (1 - t) * (1 - t) * (1 - t);
}

export class Painter {
  constructor(canvas, art, options = {}) {
    this.canvas = canvas;
    // null: a transparent ground, for a page laid over a stream.
    this.background = options.background === undefined ? '#0d101c' : options.background;
    this.ctx = canvas.getContext('2d', { alpha: this.background === null });
    this.art = art;
    this.reducedMotion = options.reducedMotion ?? (() => false);
    this.width = 1080;
    this.height = 1920;
    this.scale = 1; // CSS pixels per reference unit
    this.dpr = 1;
    this.left = 0;
    this.top = 0;
    this.lines = new Map();
    this.openings = new Map(); // object id -> time its "IsOpened" went true
    this.bursts = new Map(); // object id -> time its "RareBurst" went true
    this.covers = new Map(); // object id of a full-screen picture or panel -> time it came up
    this.seen = new Set();
    this.layerAlpha = 1; // the opacity of everything painted, below each item's own
    this.moving = false; // whether an effect on the painter's own clock was part-way in this paint
    // The layers that scroll steady screens over the canvas (screen_layers.js); without them the
    // canvas paints those screens, every frame they move.
    this.screens = options.screens;
    this.screensOnCanvas = 0; // how many scrolling screens the last paint put on the canvas
  }

  // Fits the reference canvas into `stage` (a CSS-pixel rectangle that already leaves out the
  // safe areas), letterboxed and centred.
  layout(stage, devicePixelRatio, width, height) {
    this.width = width;
    this.height = height;
    this.scale = Math.min(stage.width / width, stage.height / height);
    this.dpr = Math.min(devicePixelRatio || 1, 2);
    const cssWidth = Math.floor(width * this.scale);
    const cssHeight = Math.floor(height * this.scale);
    this.left = Math.round(stage.left + (stage.width - cssWidth) / 2);
    this.top = Math.round(stage.top + (stage.height - cssHeight) / 2);
    const style = this.canvas.style;
    style.left = `${this.left}px`;
    style.top = `${this.top}px`;
    style.width = `${cssWidth}px`;
    style.height = `${cssHeight}px`;
    this.cssWidth = cssWidth;
    this.screens?.place(this.left, this.top, cssWidth, cssHeight);
    this.canvas.width = Math.max(1, Math.round(cssWidth * this.dpr));
    this.canvas.height = Math.max(1, Math.round(cssHeight * this.dpr));
    this.pixelsPerUnit = this.canvas.width / width;
    this.art.clear();
  }

  // Reference-canvas coordinates of a point in the page (CSS pixels from the viewport's corner).
  toCanvas(clientX, clientY) {
    return [(clientX - this.left) / this.scale, (clientY - this.top) / this.scale];
  }
  toClient(x, y) {
    return [this.left + x * this.scale, this.top + y * this.scale];
  }

  // Paints the list as it stands at time `now` (ms). Returns true while an effect that runs on the
  // painter's own clock (an opening, a reveal fading in) is part-way, so the same list must be
  // painted again next frame; false once the picture holds still.
  paint(items, count, now) {
    const ctx = this.ctx;
    this.moving = false;
    const k = this.pixelsPerUnit;
    // Scenes start with a full-screen background; clearing under it would paint every pixel twice.
    if (count === 0 || !this.coversCanvas(items[0])) {
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      if (this.background === null) {
        ctx.clearRect(0, 0, this.canvas.width, this.canvas.height);
      } else {
        ctx.fillStyle = this.background;
        ctx.fillRect(0, 0, this.canvas.width, this.canvas.height);
      }
    }
    ctx.setTransform(k, 0, 0, k, 0, 0);
    this.seen.clear();
    this.screens?.begin();
    this.screensOnCanvas = 0;
    let clipped = false;
    let clipKey = '';
    let reveal; // how far the reveal being painted has come in, from its backdrop on
    let layer = 'plain';
    for (let i = 0; i < count; ++i) {
      const it = items[i];
      const cover = this.isCover(it);
      if (cover) reveal = this.revealProgress(it, now);
      const wanted = reveal === undefined ? 'plain' : cover ? 'backdrop' : 'card';
      if (wanted !== layer) {
        // A clip keeps the transform it was made under, so it is made again in the new layer.
        if (clipped) ctx.restore();
        clipped = false;
        clipKey = '';
        layer = wanted;
        this.enterLayer(reveal, layer === 'card');
      }
      // Consecutive items of one scroll view share its clip.
      const key = it.clipW > 0 ? `${it.clipX},${it.clipY},${it.clipW},${it.clipH}` : '';
      if (key !== clipKey) {
        if (clipped) ctx.restore();
        clipped = key !== '';
        clipKey = key;
        if (clipped) {
          ctx.save();
          ctx.beginPath();
          ctx.rect(it.clipX, it.clipY, it.clipW, it.clipH);
          ctx.clip();
        }
      }
      if (it.kind === KIND.mesh && (it.scrollX !== 0 || it.scrollY !== 0)) {
        // Under an opaque panel nothing of the screen shows: neither the canvas nor a layer
        // needs its scroll.
        if (this.hiddenLater(it, items, i, count)) continue;
        if (this.handOver(it, items, i, count, layer)) continue;
      }
      this.paintItem(it, now);
    }
    if (clipped) ctx.restore();
    this.screens?.end();
    if (layer !== 'plain') this.enterLayer(undefined, false);
    for (const id of this.openings.keys()) if (!this.seen.has(id)) this.openings.delete(id);
    for (const id of this.covers.keys()) if (!this.seen.has(id)) this.covers.delete(id);
    for (const id of this.bursts.keys()) if (!this.seen.has(id)) this.bursts.delete(id);
    return this.moving;
  }

  // A steadily scrolling screen goes to a layer of its own over the canvas where it can: painted
  // plainly, outside a reveal, and with nothing painted over it later in the list. Otherwise the
  // canvas paints it.
  handOver(it, items, at, count, layer) {
    const screens = this.screens;
    const fits = screens && layer === 'plain' && screens.fits(it) && this.art.has(it.sprite);
    if (!fits || this.coveredLater(it, items, at, count)) {
      this.screensOnCanvas += 1;
      return false;
    }
    const [pw, ph] = this.pixelSize(it);
    const alpha = (this.layerAlpha * (it.color >>> 24)) / 255;
    screens.show(`${it.object}:${it.sprite}`, it, this.cssWidth / this.width, this.picture(it), pw, ph, alpha);
    return true;
  }

  // Whether an opaque plain panel painted after item `at` covers all of it, clear of the
  // panel's rounded corners, with no opening on screen whose reveal could fade that panel in.
  hiddenLater(it, items, at, count) {
    if (this.openings.size > 0) return false;
    for (let j = at + 1; j < count; ++j) {
      const o = items[j];
      const plain = o.kind === KIND.image && o.rotation === 0 && o.flags === '' && o.clipW === 0 && o.color >>> 24 === 255;
      if (!plain || (o.sprite !== '' && !this.art.coversBox(o.sprite))) continue;
      const inset = o.sprite === '' ? PANEL_RADIUS : 0;
      if (o.x + inset <= it.x && o.y + inset <= it.y && it.x + it.w <= o.x + o.w - inset && it.y + it.h <= o.y + o.h - inset) return true;
    }
    return false;
  }

  // Whether anything painted after item `at` may reach over it: by its rectangle, within its
  // clip; a turned item by its whole turn, a focus ring by its stroke, an item with effects (a
  // shake, an opening's burst) by its own size again on every side.
  coveredLater(it, items, at, count) {
    for (let j = at + 1; j < count; ++j) {
      const o = items[j];
      let [x, y, w, h] = [o.x, o.y, o.w, o.h];
      let reach = o.kind === KIND.focus ? FOCUS_STROKE : 0;
      if (o.rotation !== 0) reach = Math.max(reach, Math.hypot(w, h) / 2);
      if (o.flags !== '') reach = Math.max(reach, w, h);
      [x, y, w, h] = [x - reach, y - reach, w + 2 * reach, h + 2 * reach];
      if (o.clipW > 0) {
        const [right, bottom] = [Math.min(x + w, o.clipX + o.clipW), Math.min(y + h, o.clipY + o.clipH)];
        [x, y] = [Math.max(x, o.clipX), Math.max(y, o.clipY)];
        [w, h] = [right - x, bottom - y];
      }
      if (w > 0 && h > 0 && x < it.x + it.w && it.x < x + w && y < it.y + it.h && it.y < y + h) return true;
    }
    return false;
  }

  isCover(it) {
    const whole = it.x <= 0 && it.y <= 0 && it.x + it.w >= this.width && it.y + it.h >= this.height;
    return whole && it.kind === KIND.image && it.rotation === 0 && it.clipW === 0;
  }

  // 0..1 while a cover that came up with a case's opening, or after it, fades in; undefined for
  // any other cover, such as the scene's background, and once the fade is done.
  revealProgress(it, now) {
    this.seen.add(it.object);
    if (!this.covers.has(it.object)) this.covers.set(it.object, now);
    const since = this.covers.get(it.object);
    if (this.openings.size === 0 || since < Math.max(...this.openings.values())) return undefined;
    const reduced = this.reducedMotion();
    const seconds = (now - since) / 1000 - (reduced ? 0 : REVEAL_DELAY_SECONDS);
    const t = seconds / (reduced ? REDUCED_OPENING_SECONDS : REVEAL_SECONDS);
    if (t >= 1) return undefined;
    this.moving = true;
    return Math.max(0, t);
  }

  // The transform and opacity of what is painted next: plain, or a reveal `progress` of the way
  // in, its card (`grows`) scaled about the middle of the canvas.
  enterLayer(progress, grows) {
    const k = this.pixelsPerUnit;
    const shown = progress === undefined ? 1 : easeOut(progress);
    const s = grows && !this.reducedMotion() ? REVEAL_START_SCALE + (1 - REVEAL_START_SCALE) * shown : 1;
    const offset = (1 - s) * k;
    this.ctx.setTransform(k * s, 0, 0, k * s, offset * (this.width / 2), offset * (this.height / 2));
    this.layerAlpha = shown;
    this.ctx.globalAlpha = shown;
  }

  coversCanvas(it) {
    const whole = it.x <= 0 && it.y <= 0 && it.x + it.w >= this.width && it.y + it.h >= this.height;
    const plain = it.kind === KIND.image && it.rotation === 0 && it.clipW === 0 && it.color >>> 24 === 255;
    return whole && plain && (it.sprite === '' || this.art.coversBox(it.sprite));
  }

  paintItem(it, now) {
    const ctx = this.ctx;
    const rotated = it.rotation !== 0;
    const shaken = it.flags !== '' && !this.reducedMotion() && it.flags.split(',').includes('Shake');
    if (shaken) {
      // A shake runs on the painter's clock, so the still list is painted again while it lasts.
      this.moving = true;
      ctx.save();
      ctx.translate(SHAKE_UNITS * Math.sin((now / 1000) * SHAKE_HZ * 2 * Math.PI), 0);
    }
    if (rotated) {
      ctx.save();
      ctx.translate(it.x + it.w / 2, it.y + it.h / 2);
      ctx.rotate((it.rotation * Math.PI) / 180);
      ctx.translate(-(it.x + it.w / 2), -(it.y + it.h / 2));
    }
    switch (it.kind) {
      case KIND.image:
        this.paintImage(it, now);
        break;
      case KIND.text:
        this.paintText(it);
        break;
      case KIND.slider:
        this.paintSlider(it);
        break;
      case KIND.mesh:
        this.paintMesh(it, now);
        break;
      case KIND.focus:
        this.paintFocusRing(it);
        break;
      default:
        break;
    }
    if (rotated) ctx.restore();
    if (shaken) ctx.restore();
  }

  // The keyboard's focus: a light ring inside a dark one, seen on any ground.
  paintFocusRing(it) {
    const ctx = this.ctx;
    ctx.beginPath();
    ctx.roundRect(it.x, it.y, it.w, it.h, 16);
    ctx.strokeStyle = css(it.fillColor);
    ctx.lineWidth = 2 * FOCUS_STROKE;
    ctx.stroke();
    ctx.strokeStyle = css(it.color);
    ctx.lineWidth = 6;
    ctx.stroke();
  }

  pixelSize(it) {
    return [Math.max(1, Math.round(it.w * this.pixelsPerUnit)), Math.max(1, Math.round(it.h * this.pixelsPerUnit))];
  }

  // The sprite tinted by the item's colour, its alpha applied when drawn.
  picture(it, part = 'all') {
    const [pw, ph] = this.pixelSize(it);
    const c = unpack(it.color);
    return this.art.picture(it.sprite, pw, ph, [c[0], c[1], c[2], 1], it.color & 0xffffff, part);
  }

  paintImage(it, now) {
    const ctx = this.ctx;
    if (it.flags !== '' && it.flags.split(',').includes('RareBurst')) {
      this.paintRareBurst(it, now);
      return;
    }
    if (it.sprite === '') {
      this.paintPanel(it);
      return;
    }
    if (!this.art.has(it.sprite)) {
      this.paintMissing(it);
      return;
    }
    ctx.globalAlpha = (this.layerAlpha * (it.color >>> 24)) / 255;
    if (it.flags !== '' && this.isOpened(it, now)) this.paintOpening(it, now);
    else {
      const picture = this.picture(it);
      if (picture) ctx.drawImage(picture, it.x, it.y, it.w, it.h);
    }
    ctx.globalAlpha = this.layerAlpha;
  }

  // A plain tinted rectangle: cards and buttons get soft corners, full-width bars and thin
  // rules stay square.
  paintPanel(it) {
    const ctx = this.ctx;
    ctx.fillStyle = css(it.color);
    const radius = it.w >= this.width - 1 || it.h <= 8 || it.w <= 8 ? 0 : Math.min(PANEL_RADIUS, it.w / 4, it.h / 4);
    if (radius === 0) {
      ctx.fillRect(it.x, it.y, it.w, it.h);
      return;
    }
    ctx.beginPath();
    ctx.roundRect(it.x, it.y, it.w, it.h, radius);
    ctx.fill();
  }

  // A picture the art does not have yet: a quiet frame, so the scene stays readable.
  paintMissing(it) {
    const ctx = this.ctx;
    const c = unpack(it.color);
    ctx.fillStyle = `rgba(${Math.round(c[0] * 255)},${Math.round(c[1] * 255)},${Math.round(c[2] * 255)},${0.1 * c[3]})`;
    ctx.strokeStyle = `rgba(255,255,255,${0.2 * c[3]})`;
    ctx.lineWidth = 3;
    ctx.beginPath();
    ctx.roundRect(it.x, it.y, it.w, it.h, Math.min(20, it.w / 6, it.h / 6));
    ctx.fill();
    ctx.stroke();
  }

  // A textured surface whose texture wraps and scrolls by the material's offset.
  paintMesh(it, now) {
    const ctx = this.ctx;
    if (!this.art.has(it.sprite)) {
      this.paintMissing(it);
      return;
    }
    ctx.globalAlpha = (this.layerAlpha * (it.color >>> 24)) / 255;
    if (it.flags !== '' && this.isOpened(it, now)) {
      this.paintOpening(it, now);
      ctx.globalAlpha = this.layerAlpha;
      return;
    }
    const picture = this.picture(it);
    // A steady scroll's list may be older than the frame: its offset has moved on since.
    const offsetX = it.scrollX !== 0 && this.screens ? this.screens.offsetOf(it) : it.offsetX;
    const fx = offsetX - Math.floor(offsetX);
    const fy = it.offsetY - Math.floor(it.offsetY);
    if (fx === 0 && fy === 0) {
      ctx.drawImage(picture, it.x, it.y, it.w, it.h);
    } else {
      ctx.save();
      ctx.beginPath();
      ctx.rect(it.x, it.y, it.w, it.h);
      ctx.clip();
      // A positive offset moves the texture left and, with v growing upwards, down.
      const x0 = it.x - fx * it.w;
      const y0 = it.y + fy * it.h;
      for (const dx of [0, it.w]) for (const dy of [0, -it.h]) ctx.drawImage(picture, x0 + dx, y0 + dy, it.w, it.h);
      ctx.restore();
    }
    ctx.globalAlpha = this.layerAlpha;
  }

  isOpened(it, now) {
    if (!it.flags.split(',').includes('IsOpened')) return false;
    this.seen.add(it.object);
    if (!this.openings.has(it.object)) this.openings.set(it.object, now);
    return true;
  }

  // The case opening: it shakes, its lid lifts away and a burst of light follows; with reduced
  // motion the lid only fades. Once done the case stays open.
  paintOpening(it, now) {
    const ctx = this.ctx;
    const reduced = this.reducedMotion();
    // Frame times and the clock can disagree by a little; an opening never runs backwards.
    const seconds = Math.max(0, (now - this.openings.get(it.object)) / 1000);
    const t = Math.min(1, seconds / (reduced ? REDUCED_OPENING_SECONDS : OPENING_SECONDS));
    if (t < 1) this.moving = true;
    const opens = this.art.opens(it.sprite);
    const body = this.picture(it, opens ? 'body' : 'all');
    const alpha = ctx.globalAlpha;
    if (!reduced && t < 1) this.paintBurst(it, t, alpha);
    ctx.save();
    if (!reduced && t < 0.3) {
      const shake = Math.sin(seconds * 70) * (1 - t / 0.3) * 3;
      ctx.translate(it.x + it.w / 2, it.y + it.h);
      ctx.rotate((shake * Math.PI) / 180);
      ctx.translate(-(it.x + it.w / 2), -(it.y + it.h));
    }
    if (body) ctx.drawImage(body, it.x, it.y, it.w, it.h);
    if (opens && t < 1) {
      const lid = this.picture(it, 'lid');
      const lift = reduced ? 0 : easeOut(t);
      ctx.globalAlpha = alpha * (1 - t);
      ctx.translate(it.x + it.w * 0.9, it.y + it.h * 0.25 - lift * it.h * 0.45);
      ctx.rotate((-lift * 28 * Math.PI) / 180);
      ctx.translate(-(it.x + it.w * 0.9), -(it.y + it.h * 0.25));
      if (lid) ctx.drawImage(lid, it.x, it.y, it.w, it.h);
    }
    ctx.restore();
    ctx.globalAlpha = alpha;
  }

  paintBurst(it, t, alpha) {
    const ctx = this.ctx;
    const cx = it.x + it.w / 2;
    const cy = it.y + it.h * 0.35;
    const radius = Math.max(it.w, it.h) * (0.3 + 0.9 * easeOut(t));
    const g = ctx.createRadialGradient(cx, cy, 0, cx, cy, radius);
    g.addColorStop(0, `rgba(255,236,170,${0.85 * (1 - t)})`);
    g.addColorStop(1, 'rgba(255,200,80,0)');
    ctx.globalAlpha = alpha;
    ctx.fillStyle = g;
    ctx.fillRect(cx - radius, cy - radius, radius * 2, radius * 2);
  }

  paintRareBurst(it, now) {
    this.seen.add(it.object);
    if (!this.bursts.has(it.object)) this.bursts.set(it.object, now);
    if (this.reducedMotion()) return;
    const ctx = this.ctx;
    const t = Math.min(1, Math.max(0, (now - this.bursts.get(it.object)) / 1000 / BURST_SECONDS));
    if (t < 1) this.moving = true;
    const [r, g, b] = unpack(it.color).map((c) => Math.round(c * 255));
    const cx = it.x + it.w / 2;
    const cy = it.y + it.h / 2;
    const reach = Math.max(it.w, it.h) * (0.35 + 0.4 * easeOut(t));
    const alpha = this.layerAlpha;
    const glow = ctx.createRadialGradient(cx, cy, 0, cx, cy, reach);
    glow.addColorStop(0, `rgba(${r},${g},${b},${0.35 + 0.5 * (1 - t)})`);
    glow.addColorStop(1, `rgba(${r},${g},${b},0)`);
    ctx.globalAlpha = alpha;
    ctx.fillStyle = glow;
    ctx.fillRect(cx - reach, cy - reach, 2 * reach, 2 * reach);
    // Rays turning slowly, bright at first and faint once settled, fading out towards their ends.
    const rays = ctx.createRadialGradient(cx, cy, 0, cx, cy, reach * 1.2);
    rays.addColorStop(0, `rgba(${r},${g},${b},${0.15 + 0.45 * (1 - t)})`);
    rays.addColorStop(1, `rgba(${r},${g},${b},0)`);
    ctx.save();
    ctx.translate(cx, cy);
    ctx.rotate(t * 0.6);
    ctx.translate(-cx, -cy);
    ctx.fillStyle = rays;
    for (let i = 0; i < BURST_RAYS; ++i) {
      const a = (i / BURST_RAYS) * Math.PI * 2;
      ctx.beginPath();
      ctx.moveTo(cx, cy);
      ctx.arc(cx, cy, reach * 1.2, a, a + Math.PI / BURST_RAYS / 1.5);
      ctx.closePath();
      ctx.fill();
    }
    ctx.restore();
    ctx.globalAlpha = alpha;
  }

  paintSlider(it) {
    const ctx = this.ctx;
    const radius = it.h / 2;
    ctx.fillStyle = css(it.color);
    ctx.beginPath();
    ctx.roundRect(it.x, it.y, it.w, it.h, radius);
    ctx.fill();
    const span = it.sliderMax - it.sliderMin;
    const t = span > 0 ? Math.min(1, Math.max(0, (it.sliderValue - it.sliderMin) / span)) : 0;
    if (t <= 0) return;
    ctx.fillStyle = css(it.fillColor);
    ctx.beginPath();
    ctx.roundRect(it.x, it.y, Math.max(it.w * t, Math.min(it.h, it.w)), it.h, radius);
    ctx.fill();
  }

  font(it) {
    return `${it.bold ? '700' : '400'} ${it.fontSize}px ${FONT_FAMILY}`;
  }

  // The label's lines: its own line breaks, then wrapped at spaces to the rectangle's width.
  wrap(text, font, width) {
    const key = `${font}|${width}|${text}`;
    let lines = this.lines.get(key);
    if (lines) return lines;
    const ctx = this.ctx;
    ctx.font = font;
    ctx.fontKerning = 'none';
    lines = [];
    const paragraphs = text.split('\n');
    while (paragraphs.length > 1 && paragraphs[paragraphs.length - 1] === '') paragraphs.pop();
    for (const paragraph of paragraphs) {
      const words = paragraph.split(' ');
      let line = '';
      for (const word of words) {
        const candidate = line === '' ? word : `${line} ${word}`;
        if (line !== '' && ctx.measureText(candidate).width > width) {
          lines.push(line);
          line = word;
        } else {
          line = candidate;
        }
      }
      lines.push(line);
    }
    if (this.lines.size > 4000) this.lines.clear();
    this.lines.set(key, lines);
    return lines;
  }

  // The lines a label is painted in.
  linesOf(it) {
    return this.wrap(it.text, this.font(it), Math.max(1, it.w - 2 * TEXT_INSET));
  }

  paintText(it) {
    const ctx = this.ctx;
    const font = this.font(it);
    const lines = this.linesOf(it);
    const lineHeight = it.fontSize * LINE_HEIGHT;
    const block = lineHeight * lines.length;
    const row = ALIGN_ROW[it.align] ?? 1;
    const column = ALIGN_COLUMN[it.align] ?? 1;
    let top = it.y;
    if (row === 1) top += (it.h - block) / 2;
    if (row === 2) top += it.h - block;
    ctx.font = font;
    ctx.fontKerning = 'none';
    ctx.fillStyle = css(it.color);
    ctx.textAlign = column === 0 ? 'left' : column === 2 ? 'right' : 'center';
    ctx.textBaseline = 'alphabetic';
    const x = column === 0 ? it.x + TEXT_INSET : column === 2 ? it.x + it.w - TEXT_INSET : it.x + it.w / 2;
    for (let i = 0; i < lines.length; ++i) ctx.fillText(lines[i], x, top + lineHeight * i + it.fontSize * 0.95);
  }
}
