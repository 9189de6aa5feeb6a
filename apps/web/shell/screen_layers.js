// The case screens' steady scroll, left to the browser: a screen whose texture scrolls at a
// steady rate shows in an element of its own over the canvas, its texture twice side by side in
// a strip that a compositor animation slides one texture width per period. While only the
// screens move the page paints nothing and the browser needs no frames of the page. The engine
// still steps the offset every frame; the strip is held on the phase the engine's offset has.

// How far, in texture widths, the strip may stray from the engine's offset before it is set
// back on it: about a device pixel of a screen.
const PHASE_SLACK = 1 / 512;

// Whether this browser can run such a strip: an engine without Web Animations paints the
// screens on the canvas, every frame, as before.
export function screenLayersWork() {
  return typeof Element === 'function' && typeof Element.prototype.animate === 'function';
}

// The fraction of x past its whole texture widths, in [0, 1).
function phaseOf(x) {
  return x - Math.floor(x);
}

// How far phase a is ahead of phase b, in (-0.5, 0.5].
function phaseGap(a, b) {
  const gap = phaseOf(a - b);
  return gap > 0.5 ? gap - 1 : gap;
}

export class ScreenLayers {
  constructor(container) {
    this.container = container;
    this.layers = new Map(); // key of a screen -> its element, strip and animation
    this.used = new Set();
    this.clock = 0; // the game's clock, in seconds
    this.listClock = 0; // the game's clock when the draw list being painted was read
    this.frameTime = 0; // the page's time (ms) that the game's clock stands at
    this.running = false; // whether the page's time runs the game on
  }

  // The container lies exactly over the canvas, in CSS pixels.
  place(left, top, width, height) {
    Object.assign(this.container.style, { left: `${left}px`, top: `${top}px`, width: `${width}px`, height: `${height}px` });
  }

  // A new draw list was read: its offsets are the engine's at this clock.
  listRead(clock) {
    this.listClock = clock;
    this.clock = clock;
  }

  // A list read anew at `clock` differs from the one painted only in the scrolling offsets: each
  // layer takes up the offset its item now has, and paints nothing.
  offsetsRead(clock) {
    this.listRead(clock);
    for (const layer of this.layers.values()) {
      layer.offset = layer.item.offsetX;
      layer.offsetClock = clock;
    }
  }

  // The engine's offset of a scrolling item now, from the offset it had when its list was read.
  offsetOf(it) {
    return it.offsetX + it.scrollX * (this.clock - this.listClock);
  }

  // Whether item `it` can scroll in a layer: it scrolls steadily sideways, plainly painted.
  fits(it) {
    return it.scrollX > 0 && it.scrollY === 0 && it.rotation === 0 && it.clipW === 0 && it.flags === '';
  }

  // After the game's frames ran: `clock` is the game's clock and `frameTime` the page time it
  // stands at; `running` whether the page's time drives the game. A strip that strayed from the
  // engine's phase (frames cut short after the tab slept, a paused game) is set back on it.
  follow(clock, frameTime, running) {
    this.clock = clock;
    this.frameTime = frameTime;
    this.running = running;
    for (const layer of this.layers.values()) this.hold(layer);
  }

  begin() {
    this.used.clear();
  }

  // Shows `it` (which fits()) under key `key`: `unit` CSS pixels a canvas unit, `picture` its
  // tinted texture of pw x ph pixels, `alpha` its opacity.
  show(key, it, unit, picture, pw, ph, alpha) {
    let layer = this.layers.get(key);
    if (!layer) {
      layer = this.create();
      this.layers.set(key, layer);
    }
    this.used.add(key);
    const box = `${it.x * unit},${it.y * unit},${it.w * unit},${it.h * unit}`;
    const fy = phaseOf(it.offsetY);
    if (layer.box !== box || layer.picture !== picture || layer.fy !== fy || layer.rate !== it.scrollX) {
      this.lay(layer, it, unit, picture, pw, ph, fy);
      layer.box = box;
    }
    if (layer.alpha !== alpha) {
      layer.element.style.opacity = String(alpha);
      layer.alpha = alpha;
    }
    layer.item = it;
    layer.offset = it.offsetX;
    layer.offsetClock = this.listClock;
    this.hold(layer);
  }

  // Takes away the layers of the screens the last paint did not show.
  end() {
    for (const [key, layer] of this.layers) {
      if (this.used.has(key)) continue;
      layer.animation.cancel();
      layer.element.remove();
      this.layers.delete(key);
    }
  }

  create() {
    const element = document.createElement('div');
    element.className = 'screen-layer';
    const strip = document.createElement('canvas');
    element.append(strip);
    this.container.append(element);
    return { element, strip, item: undefined, animation: undefined, box: '', picture: undefined, fy: NaN, rate: 0, alpha: NaN, shownAs: undefined, holds: 0 };
  }

  // Places the layer and draws its strip: the texture twice side by side, wrapped upwards by its
  // vertical offset as the canvas paints it, sliding by one width a period.
  lay(layer, it, unit, picture, pw, ph, fy) {
    const width = it.w * unit;
    const height = it.h * unit;
    Object.assign(layer.element.style, { left: `${it.x * unit}px`, top: `${it.y * unit}px`, width: `${width}px`, height: `${height}px` });
    const strip = layer.strip;
    strip.width = 2 * pw;
    strip.height = ph;
    Object.assign(strip.style, { width: `${2 * width}px`, height: `${height}px` });
    const ctx = strip.getContext('2d');
    ctx.clearRect(0, 0, strip.width, strip.height);
    if (picture) for (const dx of [0, pw]) for (const dy of [0, -ph]) ctx.drawImage(picture, dx, fy * ph + dy, pw, ph);
    layer.animation?.cancel();
    layer.duration = 1000 / it.scrollX;
    layer.animation = strip.animate([{ transform: 'translateX(0px)' }, { transform: `translateX(${-width}px)` }], {
      duration: layer.duration,
      iterations: Infinity,
      easing: 'linear',
    });
    layer.picture = picture;
    layer.fy = fy;
    layer.rate = it.scrollX;
    layer.shownAs = undefined;
  }

  // The engine's phase of the layer's screen at the game's clock.
  phase(layer) {
    return phaseOf(layer.offset + layer.rate * (this.clock - layer.offsetClock));
  }

  // Keeps the strip on the engine's phase. A running strip runs on the page's clock from a start
  // time, so it needs nothing while the game's clock keeps pace with the page's; a paused one is
  // set to the phase itself.
  hold(layer) {
    const phase = this.phase(layer);
    const shown = layer.shownAs;
    if (this.running) {
      const kept =
        shown?.running && Math.abs(phaseGap(shown.phase + (this.frameTime - shown.time) * layer.rate / 1000, phase)) <= PHASE_SLACK;
      if (kept) return;
      if (layer.animation.playState !== 'running') layer.animation.play();
      layer.animation.startTime = this.frameTime - phase * layer.duration;
    } else {
      if (shown && !shown.running && shown.phase === phase) return;
      layer.animation.pause();
      layer.animation.currentTime = phase * layer.duration;
    }
    layer.shownAs = { running: this.running, phase, time: this.frameTime };
    layer.holds += 1;
  }

  // For tests: each layer's place in CSS pixels of the page; the phase its strip has at the page
  // time the game's clock stands at, and the engine's; whether it runs.
  state() {
    return [...this.layers.entries()].map(([key, layer]) => {
      const r = layer.element.getBoundingClientRect();
      const a = layer.animation;
      const time = a.playState === 'running' ? this.frameTime - Number(a.startTime) : Number(a.currentTime);
      return {
        key,
        x: r.left,
        y: r.top,
        w: r.width,
        h: r.height,
        phase: phaseOf(time / layer.duration),
        engine: this.phase(layer),
        offset: layer.offset, // the engine's offset, as last read, that the engine's phase runs from
        running: a.playState === 'running',
        holds: layer.holds, // the times the strip was set on the engine's phase
        opacity: Number(layer.element.style.opacity),
      };
    });
  }
}
