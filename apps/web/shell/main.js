// Starts the game in the page: reads the save, starts the module, and then every animation
// frame hands the engine the real frame time, plays its sounds, stores its changes and paints.
import { ArtBook } from './art.js';
import { loadGame, PLATFORM } from './engine.js';
import { installHook } from './hook.js';
import { attachInput } from './input.js';
import { Menu } from './menu.js';
import { FONT_FAMILY, Painter } from './painter.js';
import { SaveStore } from './saves.js';
import { Sound } from './sound.js';

const BUILDS = ['phone', 'desktop', 'streaming'];
// Engines cap a frame's time after the tab slept, so the game does not leap; the game's own
// clock is the engine's.
const MAX_FRAME_SECONDS = 1 / 3;
const TIMES_KEPT = 4000;

const params = new URLSearchParams(location.search);
// desktop.html and streaming.html name their build; the phone page takes ?build= as well.
const pageBuild = document.documentElement.dataset.build ?? params.get('build');
const build = BUILDS.includes(pageBuild) ? pageBuild : 'phone';
// The streaming page as a stream overlay: ?bg=transparent shows what lies behind the page,
// ?bg=chroma a green ground to key out. The scene's own backdrop is left out for both.
const OVERLAY_GROUNDS = { transparent: null, chroma: '#00ff00' };
const overlay = build === 'streaming' && Object.hasOwn(OVERLAY_GROUNDS, params.get('bg')) ? params.get('bg') : undefined;
// Tests only: the same draws on every run.
const seed = params.has('seed') ? Number(params.get('seed')) : undefined;
const saveName = build === 'phone' ? 'casesim' : `casesim-${build}`;
// Where the phone's top bar leaves room for the menu button, on its canvas (kMenuSlotRect in
// src/scenes/phone_kit.h). The landscape pages keep the button in the page's corner.
const MENU_SLOT = build === 'phone' ? {x: 936, y: 28, w: 104, h: 104} : undefined;

function platformOf(userAgent, maxTouchPoints) {
  if (/Android/i.test(userAgent)) return PLATFORM.android;
  // iPads ask for desktop pages and say "Macintosh", but they have a touch screen.
  if (/iPhone|iPad|iPod/.test(userAgent) || (/Macintosh/.test(userAgent) && maxTouchPoints > 1)) return PLATFORM.ios;
  return PLATFORM.other;
}

// Only one page of the game may write its save at a time; another one plays without saving.
function holdSaveLock(name) {
  if (!navigator.locks) return Promise.resolve(true);
  return new Promise((resolve) => {
    navigator.locks
      .request(`save:${name}`, { ifAvailable: true }, (lock) => {
        resolve(lock !== null);
        return lock ? new Promise(() => {}) : undefined;
      })
      .catch(() => resolve(true));
  });
}

function registerServiceWorker() {
  if (!('serviceWorker' in navigator) || params.has('nosw')) return;
  navigator.serviceWorker.register('sw.js').catch(() => {
    // Without it the game still plays; it only will not start offline.
  });
}

function downloadText(text, fileName) {
  const url = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
  const a = document.createElement('a');
  a.href = url;
  a.download = fileName;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// Labels are measured to wrap them from the first paint on, so the game's font must be in first.
function loadFonts() {
  if (!document.fonts) return Promise.resolve();
  const faces = ['400', '700'].map((weight) => document.fonts.load(`${weight} 40px ${FONT_FAMILY}`));
  return Promise.all(faces).catch(() => {
    // A font that fails to load leaves the fallback; the game still plays.
  });
}

function stageRect() {
  return document.getElementById('stage').getBoundingClientRect();
}

class App {
  constructor() {
    this.paused = params.has('paused');
    this.frozen = false;
    this.readOnly = false;
    this.frameWaiters = [];
    this.frameTimes = { tick: [], paint: [] };
    this.lastTime = undefined;
    this.sound = new Sound();
    let resolveReady;
    this.ready = new Promise((resolve) => {
      resolveReady = resolve;
    });
    this.resolveReady = resolveReady;
  }

  async start() {
    registerServiceWorker();
    const fontsLoaded = loadFonts();
    // The module downloads and compiles while the save is read: a save of 100,000 items takes
    // a second or more to come out of IndexedDB. The module hands over changes only once started.
    const gameLoaded = loadGame('./casesim_web.js', (bytes) => this.saves.take(bytes));
    const readFrom = performance.now();
    const [ownsSave, opened] = await Promise.all([holdSaveLock(saveName), SaveStore.open(saveName)]);
    performance.measure('casesim-read-save', { start: readFrom });
    this.saves = opened.store;
    this.menu = new Menu({
      sound: this.sound,
      onExport: () => this.exportSave(),
      onImport: (text, fileName) => this.importSave(text, { confirmWith: fileName }),
    });
    this.game = await gameLoaded;

    let notice = '';
    if (opened.error) {
      notice = `Your saved game could not be read (${opened.error.message || opened.error}). It is kept as it was; this session will not be saved.`;
    } else if (!ownsSave) {
      notice = 'The game is open in another tab or window. This one will not save; close the other to play here.';
      this.saves.readOnly = true;
    }
    this.ownsSave = ownsSave;
    this.readOnly = this.saves.readOnly;
    const startFrom = performance.now();
    const started = this.game.start({
      build,
      language: navigator.language || '',
      platform: platformOf(navigator.userAgent, navigator.maxTouchPoints || 0),
      saved: opened.saved,
      readOnly: this.readOnly,
      seed,
    });
    performance.measure('casesim-start', { start: startFrom });
    if (!started.ok) {
      document.getElementById('loading').textContent = started.notice;
      return;
    }
    if (started.readOnly) this.readOnly = true;
    if (started.notice) notice = started.notice;
    if (notice) this.menu.notify(notice, 'warning');
    this.saves.onProblem = (error) =>
      this.menu.notify(`Saving failed (${error?.name || 'unknown error'}); the game keeps trying.`, 'warning');
    this.saves.onRecovered = () => this.menu.hideNotice();
    if (!this.readOnly) navigator.storage?.persist?.().catch(() => {});

    await fontsLoaded;
    const reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)');
    const overlayOptions = overlay ? { background: OVERLAY_GROUNDS[overlay] } : {};
    this.painter = new Painter(document.getElementById('game'), new ArtBook(this.game.artBook()), {
      reducedMotion: () => reducedMotion.matches,
      ...overlayOptions,
    });
    if (overlay) this.game.paintBackdrop(false);
    this.relayout();
    window.addEventListener('resize', () => this.relayout());
    window.visualViewport?.addEventListener('resize', () => this.relayout());
    attachInput({
      canvas: this.painter.canvas,
      painter: this.painter,
      game: this.game,
      onGesture: () => this.sound.unlock(),
      isActive: () => !this.frozen,
    });
    // The last frame's changes are handed to storage before the page goes away.
    document.addEventListener('visibilitychange', () => this.saves.flush());
    window.addEventListener('pagehide', () => this.saves.flush());

    installHook(this);
    document.getElementById('loading').remove();
    requestAnimationFrame((now) => this.frame(now));
  }

  // The phone's canvas takes the height of the screen (less its safe areas), so the game fills
  // it; only a screen wider than 9:16 leaves bands at the sides.
  relayout() {
    const stage = stageRect();
    if (stage.width > 0 && stage.height > 0) this.game.fitCanvas(stage.height / stage.width);
    this.painter.layout(stage, window.devicePixelRatio, this.game.canvasWidth, this.game.canvasHeight);
    this.dockMenuButton();
    this.paintNow();
  }

  // Lays the page's menu button over the slot the top bar keeps for it.
  dockMenuButton() {
    if (!MENU_SLOT) return;
    const button = document.getElementById('menu-button');
    const [left, top] = this.painter.toClient(MENU_SLOT.x, MENU_SLOT.y);
    const side = MENU_SLOT.w * this.painter.scale;
    button.dataset.docked = '';
    Object.assign(button.style, {left: `${left}px`, top: `${top}px`, width: `${side}px`, height: `${side}px`});
    document.documentElement.style.setProperty('--menu-top', `${Math.round(top + side + 8)}px`);
  }

  frame(now) {
    const seconds = this.lastTime === undefined ? 0 : Math.min(MAX_FRAME_SECONDS, (now - this.lastTime) / 1000);
    this.lastTime = now;
    if (!this.paused && !this.frozen) this.step(seconds);
    this.paintNow(now);
    if (!this.firstPainted) {
      this.firstPainted = true;
      performance.mark('casesim-first-frame');
      this.resolveReady();
    }
    requestAnimationFrame((t) => this.frame(t));
  }

  // One engine frame: time, sounds, storage.
  step(seconds) {
    const t0 = performance.now();
    this.game.tick(seconds);
    this.sound.play(this.game.takeSounds());
    this.saves.flush();
    this.record(this.frameTimes.tick, performance.now() - t0);
    for (const resolve of this.frameWaiters.splice(0)) resolve();
  }

  paintNow(now = performance.now()) {
    if (!this.game || !this.painter) return;
    const t0 = performance.now();
    this.game.readDrawList();
    this.painter.paint(this.game.items, this.game.itemCount, now);
    this.record(this.frameTimes.paint, performance.now() - t0);
  }

  record(list, ms) {
    list.push(ms);
    if (list.length > TIMES_KEPT) list.splice(0, list.length - TIMES_KEPT);
  }

  exportSave() {
    const day = new Date().toISOString().slice(0, 10);
    downloadText(this.game.exportSave(), `casesim-save-${day}.json`);
  }

  // Checks the file first; a refused file changes nothing. A good one replaces the save and
  // the page starts again on it.
  async importSave(text, { confirmWith } = {}) {
    const checked = this.game.checkImport(text);
    if (checked.error) {
      this.menu.notify(`That file was not imported: ${checked.error} Your game is unchanged.`, 'warning');
      return { ok: false, error: checked.error };
    }
    if (!this.ownsSave) {
      this.menu.notify('The game is open in another tab or window: close it before importing a save.', 'warning');
      return { ok: false, error: 'another page holds the save' };
    }
    if (confirmWith && !window.confirm(`Replace your game with the save in ${confirmWith}?`)) return { ok: false, error: 'cancelled' };
    this.frozen = true;
    this.menu.notify('Importing the save…');
    try {
      await this.saves.replaceAll(checked.records, saveName);
    } catch (error) {
      this.frozen = false;
      this.menu.notify(`The save could not be imported (${error?.name || error}). Your game is unchanged.`, 'warning');
      return { ok: false, error: String(error) };
    }
    location.reload();
    return { ok: true };
  }
}

if (!CanvasRenderingContext2D.prototype.roundRect) {
  // Older engines: plain corners rather than no panels at all.
  CanvasRenderingContext2D.prototype.roundRect = function roundRect(x, y, w, h) {
    this.rect(x, y, w, h);
  };
}

if (overlay) document.documentElement.dataset.overlay = overlay;
new App().start();
