// Starts the game in the page: reads the save, starts the module, and then every animation
// frame hands the engine the real frame time, plays its sounds and stores its changes; it paints
// only the frames whose picture changed, so a still game rests.
import { AccessibilityMirror } from './a11y.js';
import { ArtBook } from './art.js';
import { BackupsMenu } from './backups_menu.js';
import { CHANGE, loadGame, PLATFORM } from './engine.js';
import { installHook } from './hook.js';
import { attachInput } from './input.js';
import { Menu } from './menu.js';
import { Haptics } from './haptics.js';
import { SkipRoll } from './skip_roll.js';
import { FONT_FAMILY, Painter } from './painter.js';
import { SaveKeeping } from './save_keeping.js';
import { ScreenLayers, screenLayersWork } from './screen_layers.js';
import { SaveStore } from './saves.js';
import { SearchField } from './search_field.js';
import { Sound } from './sound.js';
import { watchForUpdates } from './update.js';

const BUILDS = ['phone', 'desktop', 'streaming'];
// Engines cap a frame's time after the tab slept, so the game does not leap; the game's own
// clock is the engine's.
const MAX_FRAME_SECONDS = 1 / 3;
const TIMES_KEPT = 4000;
// A page whose picture stood still for STILL_FRAMES frames sleeps: no animation frames, only a
// wake every SLEEP_MS that runs the frames slept through and paints if the picture changed.
// Input, a changed picture or a frame someone waits for wakes it at once. A change that comes
// of the game's own time (a payment, a countdown) shows at most SLEEP_MS late; four wakes a
// second cost half of what ten do (0.5 % of a core against 0.9 % in headless Chromium).
const STILL_FRAMES = 2;
const SLEEP_MS = 250;
// The length of one frame slept through is the page's last real frame, within these bounds.
const SHORTEST_STEP = 1 / 240;
const LONGEST_STEP = 1 / 30;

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
// A phone held sideways is too short for the portrait game: it waits under a request to turn
// the phone upright. Tablets and desktops (no touch, or 500 px high and more) keep the column.
const SIDEWAYS = window.matchMedia('(orientation: landscape) and (max-height: 499.98px)');
const COARSE_POINTER = window.matchMedia('(pointer: coarse)');
const TURN_NOTICE = 'Turn your phone upright. The game plays in portrait. It is paused and silent until you turn back.';
const IMPORTED_NOTICE = 'Your save is imported. The game as it was before is kept among the backups.';
// Tests only: ?migration=hold stops the move of an older save half-way (saves.js).
const openOptions = { holdMigration: params.get('migration') === 'hold' };

function platformOf(userAgent, maxTouchPoints) {
  if (/Android/i.test(userAgent)) return PLATFORM.android;
  // iPads ask for desktop pages and say "Macintosh", but they have a touch screen.
  if (/iPhone|iPad|iPod/.test(userAgent) || (/Macintosh/.test(userAgent) && maxTouchPoints > 1)) return PLATFORM.ios;
  return PLATFORM.other;
}

// Only one page of the game may write its save at a time; another one plays without saving and
// waits in line for the lock: `takeOver` resolves once the page that held it has gone.
function holdSaveLock(name) {
  if (!navigator.locks) return Promise.resolve({ owned: true });
  const holdForGood = () => new Promise(() => {});
  return new Promise((resolve) => {
    navigator.locks
      .request(`save:${name}`, { ifAvailable: true }, (lock) => {
        if (lock) {
          resolve({ owned: true });
          return holdForGood();
        }
        const takeOver = new Promise((granted) => {
          navigator.locks
            .request(`save:${name}`, () => {
              granted();
              return holdForGood();
            })
            .catch(() => {});
        });
        resolve({ owned: false, takeOver });
        return undefined;
      })
      .catch(() => resolve({ owned: true }));
  });
}

// A notice that must outlive the reload that follows it (an import, a restore).
const CARRIED_NOTICE = 'casesim-notice';
function carryNotice(text) {
  try {
    sessionStorage.setItem(CARRIED_NOTICE, text);
  } catch {
    // Without session storage the reload only shows no news.
  }
}
function takeCarriedNotice() {
  try {
    const text = sessionStorage.getItem(CARRIED_NOTICE) ?? '';
    sessionStorage.removeItem(CARRIED_NOTICE);
    return text;
  } catch {
    return '';
  }
}

const READ_ONLY_NOTICE =
  'The game is open in another tab or window. Play here is not saved; this tab takes over once the other one closes, from the save the other one made.';
const TAKEN_OVER_NOTICE =
  'The other tab of the game has closed, so this tab saves now. It has loaded your latest save; what was played here while the other tab was open was not saved.';
const LOST_SAVE_NOTICE =
  'No saved game was found in this browser, but backups of an earlier one are kept: Backups in the menu puts one back.';
const SAFE_MOMENT_POLL_MS = 250;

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
    this.sideways = false;
    this.readOnly = false;
    this.frameWaiters = [];
    this.frameTimes = { tick: [], paint: [], a11y: [] };
    this.paints = 0;
    // The next frame paints even if the engine's picture did not change: the canvas was laid
    // out anew, or an effect on the painter's own clock is part-way.
    this.repaint = true;
    this.lastTime = undefined;
    this.gameClock = 0; // the game seconds the page has run
    this.onFrame = (now) => this.frame(now);
    this.frameStep = 1 / 60;
    this.stillFrames = 0;
    this.sleepTimer = undefined;
    this.sleeps = 0;
    this.onWake = () => this.wakeUp();
    this.sound = new Sound();
    let resolveReady;
    this.ready = new Promise((resolve) => {
      resolveReady = resolve;
    });
    this.resolveReady = resolveReady;
  }

  async start() {
    const fontsLoaded = loadFonts();
    // The module downloads and compiles while the save is read: a save of 100,000 items takes
    // a second or more to come out of IndexedDB. The module hands over changes only once started.
    const gameLoaded = loadGame('./casesim_web.js', (bytes) => this.saves.take(bytes));
    const readFrom = performance.now();
    const [lock, opened] = await Promise.all([holdSaveLock(saveName), SaveStore.open(saveName, openOptions)]);
    performance.measure('casesim-read-save', { start: readFrom });
    this.menu = new Menu({
      sound: this.sound,
      onExport: () => this.exportSave(),
      onImport: (file) => this.importFile(file),
    });
    this.backupsMenu = new BackupsMenu({
      list: () => this.saves.backups(),
      restore: (backup) => this.restoreBackup(backup, { confirm: true }),
      discard: (backup) => this.saves.discardBackup(backup.id),
    });
    this.game = await gameLoaded;
    this.ownsSave = lock.owned;
    const started = this.startOn(opened);
    if (!started.ok) {
      document.getElementById('loading').textContent = started.notice;
      return;
    }
    this.keeping = new SaveKeeping({
      name: saveName,
      openings: () => this.game.caseOpenings(),
      rolling: () => this.game.opening(),
      remind: (text) => this.warn(text, { label: 'Export save', run: () => this.exportSave() }, 'info'),
    });
    this.keeping.start();
    const notices = [takeCarriedNotice(), started.notice].filter((n) => n);
    if (notices.length > 0) this.menu.notify(notices.join(' '), started.notice ? 'warning' : 'info');
    if (!this.ownsSave) lock.takeOver?.then(() => this.takeOverSaving());

    await fontsLoaded;
    const reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)');
    const overlayOptions = overlay ? { background: OVERLAY_GROUNDS[overlay] } : {};
    // ?screens=canvas paints the scrolling screens on the canvas, as an engine without Web
    // Animations does.
    if (params.get('screens') !== 'canvas' && screenLayersWork()) this.screens = new ScreenLayers(document.getElementById('screens'));
    this.painter = new Painter(document.getElementById('game'), new ArtBook(this.game.artBook()), {
      reducedMotion: () => reducedMotion.matches,
      screens: this.screens,
      ...overlayOptions,
    });
    if (overlay) this.game.paintBackdrop(false);
    this.searchField = new SearchField({ game: this.game, painter: this.painter, onLeave: () => this.relayout() });
    this.startAccessibility(reducedMotion);
    this.relayout();
    window.addEventListener('resize', () => this.relayout());
    window.visualViewport?.addEventListener('resize', () => this.relayout());
    attachInput({
      canvas: this.painter.canvas,
      painter: this.painter,
      game: this.game,
      onGesture: () => this.sound.unlock(),
      isActive: () => this.playing(),
    });
    this.watchSideways();
    if (build === 'phone') window.addEventListener('popstate', () => this.onBack());
    // The last frame's changes are handed to storage before the page goes away.
    document.addEventListener('visibilitychange', () => this.saves.flush());
    window.addEventListener('pagehide', () => this.saves.flush());

    this.game.beforeInput = () => this.wake();
    installHook(this);
    document.getElementById('loading').remove();
    requestAnimationFrame(this.onFrame);
  }

  // The mirror for screen readers and keyboards, and the vibrations. ?noa11y leaves the mirror
  // out, for perf.mjs to hold the frame times without it against those with it.
  startAccessibility(reducedMotion) {
    this.haptics = new Haptics({ reducedMotion: () => reducedMotion.matches });
    this.haptics.addSwitch(document.getElementById('menu'));
    this.skipRoll = new SkipRoll();
    this.skipRoll.addSwitch(document.getElementById('menu'));
    this.reducedMotion = reducedMotion;
    if (params.has('noa11y')) return;
    this.mirror = new AccessibilityMirror({ game: this.game, painter: this.painter });
    this.mirror.attachKeys({
      isActive: () => this.playing(),
      onGesture: () => this.sound.unlock(),
      pageStops: () => [...(this.searchField.shown ? [this.searchField.input] : []), ...this.menu.stops()],
    });
  }

  // Input reaches the game: no import or restore is under way and the phone is upright.
  playing() {
    return !this.frozen && !this.sideways;
  }

  watchSideways() {
    if (build !== 'phone') return;
    const check = () => this.showSideways(SIDEWAYS.matches && (COARSE_POINTER.matches || navigator.maxTouchPoints > 0));
    SIDEWAYS.addEventListener('change', check);
    COARSE_POINTER.addEventListener('change', check);
    check();
  }

  // While the phone is held sideways no time passes for the game, its sounds are silent and only
  // the request to turn it shows, to the eye and to a screen reader.
  showSideways(sideways) {
    if (sideways === this.sideways) return;
    this.sideways = sideways;
    const turn = document.getElementById('turn');
    document.documentElement.toggleAttribute('data-sideways', sideways);
    turn.hidden = !sideways;
    this.sound.hush(sideways);
    for (const id of ['game', 'a11y-tree', 'menu-button', 'search-field']) document.getElementById(id)?.toggleAttribute('inert', sideways);
    if (!sideways) return;
    this.menu.close();
    turn.focus();
    this.announce(TURN_NOTICE);
  }

  updateAccessibility() {
    if (!this.mirror) return;
    const t0 = performance.now();
    this.mirror.update();
    this.record(this.frameTimes.a11y, performance.now() - t0);
  }

  announce(text) {
    this.mirror?.announce(text);
    this.haptics?.onAnnouncement(text);
  }

  // Starts the module's game on the save `opened` (SaveStore.open) and takes it as this page's
  // store. The notice says why the game runs without saving, if it does.
  startOn(opened) {
    this.saves = opened.store;
    let notice = '';
    if (opened.error) {
      notice = `Your saved game could not be read (${opened.error.message || opened.error}). It is kept as it was; this session will not be saved.`;
    } else if (!this.ownsSave) {
      notice = READ_ONLY_NOTICE;
      this.saves.readOnly = true;
    }
    this.readOnly = this.saves.readOnly;
    const startFrom = performance.now();
    const started = this.game.start({
      build,
      language: navigator.language || '',
      platform: platformOf(navigator.userAgent, navigator.maxTouchPoints || 0),
      saved: opened.saved,
      inBlocks: opened.inBlocks,
      readOnly: this.readOnly,
      seed,
    });
    performance.measure('casesim-start', { start: startFrom });
    if (!started.ok) return started;
    if (started.readOnly) this.readOnly = true;
    this.saves.onProblem = (error) => this.warn(`Saving failed (${error?.name || 'unknown error'}); the game keeps trying.`);
    this.saves.onStuck = (error) =>
      this.warn(
        `Saving keeps failing (${error?.name || 'unknown error'}): the device may be out of space. Export your save now to keep what you have played; the game keeps trying, and saves again once there is room.`,
        { label: 'Export save', run: () => this.exportSave() },
      );
    this.saves.onRecovered = () => this.menu.hideNotice();
    this.saves.onLostSave = () => this.saves.take(this.game.packBlocks());
    if (!this.readOnly) {
      this.moveSave(opened, started.outdated, this.keepStartBackup(opened));
    }
    return { ok: true, notice: started.notice || notice };
  }

  // A save kept one record a key, as older versions kept it, or in blocks of an older encoding,
  // moves into blocks as this version writes them with the first write, once `backedUp` settles.
  moveSave(opened, outdated, backedUp) {
    if (!opened.error && (!opened.moved || outdated)) this.saves.move(this.game.packBlocks(), backedUp);
  }

  // A save that opened cleanly is kept among the backups; its cost is measured for perf.mjs. A save
  // the browser lost (its database is new) may still have backups: the player hears of them.
  keepStartBackup(opened) {
    if (opened.error) return Promise.resolve();
    const from = performance.now();
    const kept = this.saves
      .rotateBackups(opened.saved, 'start', { inBlocks: opened.inBlocks })
      .then(() => performance.measure('casesim-backup', { start: from }))
      .catch((error) => this.menu.notify(`The backup of your save could not be kept (${error?.name || error}).`, 'warning'));
    return opened.created ? kept.then(() => this.tellOfBackups()) : kept;
  }

  // The newest is pinned before the player hears of it, so a reload straight after the notice
  // cannot rotate it out.
  async tellOfBackups() {
    const kept = await this.saves.backups().catch(() => []);
    if (kept.length === 0) return;
    await this.saves.pinNewestBackup().catch(() => {});
    this.menu.notify(LOST_SAVE_NOTICE, 'warning');
  }

  warn(text, action = undefined, kind = 'warning') {
    this.menu.notify(text, kind, action);
    this.mirror?.announce(text);
  }

  // The page that held the save has closed and this one holds the lock now. Its own game never
  // was saved and is older than what the other page saved: at the next moment of rest the game
  // starts again on the save as it now is, and says so.
  async takeOverSaving() {
    while (this.busy()) await new Promise((r) => setTimeout(r, SAFE_MOMENT_POLL_MS));
    this.frozen = true;
    const opened = await SaveStore.open(saveName, openOptions);
    const previous = this.saves;
    this.ownsSave = true;
    const started = this.startOn(opened);
    previous.close();
    this.frozen = false;
    if (overlay) this.game.paintBackdrop(false);
    this.relayout();
    this.menu.notify(started.ok ? started.notice || TAKEN_OVER_NOTICE : started.notice, 'warning');
  }

  // While a case opens or an import runs (the page is frozen for it), the page must not reload.
  busy() {
    return this.frozen || (this.game?.opening() ?? false);
  }

  // The phone's canvas takes the height of the screen (less its safe areas), so the game fills
  // it; only a screen wider than 9:16 leaves bands at the sides. A phone's keyboard that opens
  // over the search field makes the page shorter: the game keeps its layout under the keyboard
  // until the field is left, so nothing the player types into moves away.
  relayout() {
    const stage = stageRect();
    const laid = this.laidOut;
    if (this.searchField?.typing && laid && stage.width === laid.width && stage.height < laid.height) return;
    this.laidOut = { width: stage.width, height: stage.height };
    if (stage.width > 0 && stage.height > 0) this.game.fitCanvas(stage.height / stage.width);
    this.painter.layout(stage, window.devicePixelRatio, this.game.canvasWidth, this.game.canvasHeight);
    this.dockMenuButton();
    this.searchField?.follow();
    this.mirror?.relayout();
    this.dimMenuButton();
    this.repaint = true;
    this.paintIfChanged();
    this.wake();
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
    // Only a frame that follows a frame tells how long the screen's frames are.
    if (this.stillFrames > 0 && seconds > 0) this.frameStep = Math.min(LONGEST_STEP, Math.max(SHORTEST_STEP, seconds));
    this.lastTime = now;
    if (!this.paused && this.playing()) this.step(seconds);
    const painted = this.paintIfChanged(now);
    if (!this.firstPainted) {
      this.firstPainted = true;
      performance.mark('casesim-first-frame');
      this.resolveReady();
      // The worker fetches every file of the site again for its cache: on a slow network that
      // must not share the line with the first visit's own downloads.
      if (!params.has('nosw')) watchForUpdates({ isBusy: () => this.busy(), notify: (text) => this.menu?.notify(text) });
    }
    this.stillFrames = painted ? 1 : this.stillFrames + 1;
    if (this.stillFrames > STILL_FRAMES && this.frameWaiters.length === 0) this.sleep();
    else requestAnimationFrame(this.onFrame);
  }

  sleep() {
    this.sleeps += 1;
    this.sleepTimer = setTimeout(this.onWake, SLEEP_MS);
  }

  // The frames slept through until `now`, each one frame step long, as the animation frames
  // would have run them; what is left over goes to the next frame.
  catchUp(now) {
    let seconds = Math.min(MAX_FRAME_SECONDS, (now - this.lastTime) / 1000);
    for (; seconds >= this.frameStep; seconds -= this.frameStep) if (!this.paused && this.playing()) this.step(this.frameStep);
    this.lastTime = now - seconds * 1000;
  }

  // The sleeping page's wake: it runs on, or sleeps again if the picture still stands. A hidden
  // page waits for an animation frame, which comes only once it shows again, as it always did.
  wakeUp() {
    this.sleepTimer = undefined;
    if (document.hidden) {
      this.stillFrames = 0;
      requestAnimationFrame(this.onFrame);
      return;
    }
    const now = performance.now();
    this.catchUp(now);
    if (this.paintIfChanged(now) || this.frameWaiters.length > 0) {
      this.stillFrames = 0;
      requestAnimationFrame(this.onFrame);
    } else {
      this.sleep();
    }
  }

  // Input, a new layout or a frame someone waits for: a sleeping page catches up and runs
  // animation frames again.
  wake() {
    if (this.sleepTimer === undefined) return;
    clearTimeout(this.sleepTimer);
    this.sleepTimer = undefined;
    this.catchUp(performance.now());
    this.stillFrames = 0;
    requestAnimationFrame(this.onFrame);
  }

  // One engine frame: time, sounds, what to tell the player, storage. It runs whether or not
  // the frame is painted. A still frame makes no garbage.
  step(seconds) {
    const t0 = performance.now();
    this.game.setPlayerOptions({ reducedMotion: this.reducedMotion?.matches ?? false, skipRoll: this.skipRoll?.on ?? false });
    this.game.tick(seconds);
    this.gameClock += seconds;
    const sounds = this.game.takeSounds();
    if (sounds.length > 0) {
      this.sound.play(sounds);
      this.haptics?.onSounds(sounds, () => build === 'phone' && this.game.answer('scene') === '0');
    }
    for (const line of this.game.takeAnnouncements()) this.announce(line);
    this.saves.flush();
    if (!this.readOnly) this.keeping.check();
    this.record(this.frameTimes.tick, performance.now() - t0);
    if (this.frameWaiters.length > 0) for (const resolve of this.frameWaiters.splice(0)) resolve();
  }

  // Paints the frame if its picture changed: the engine's draw list differs from the one last
  // painted (or the frame made a sound), an effect on the painter's own clock is part-way, or
  // the canvas was laid out anew. Only then does the accessibility mirror follow the list. The
  // screens that scroll in layers of their own follow the game's clock on every call.
  paintIfChanged(now = performance.now()) {
    if (!this.game || !this.painter) return false;
    const change = this.game.readDrawList();
    if (change === CHANGE.changed) this.screens?.listRead(this.gameClock);
    // The engine's float steps strayed from the steady scroll: the layers take up its offsets.
    else if (change === CHANGE.scrolled) this.screens?.offsetsRead(this.gameClock);
    this.screens?.follow(this.gameClock, this.lastTime ?? now, !this.paused && this.playing());
    const changed = change === CHANGE.changed;
    if (!changed && !this.repaint) return false;
    const t0 = performance.now();
    this.repaint = this.painter.paint(this.game.items, this.game.itemCount, now);
    // While the canvas paints a scrolling screen, each step of its scroll is a new picture.
    if (this.screens) this.game.scrollScreensInPage(this.painter.screensOnCanvas === 0);
    this.paints += 1;
    this.record(this.frameTimes.paint, performance.now() - t0);
    if (changed) {
      this.dimMenuButton();
      this.searchField?.follow();
      this.followDialog();
      this.updateAccessibility();
    }
    return true;
  }

  // The phone's back (the browser's) closes the game's dialog as Escape does: a dialog that opens
  // puts a step in the page's history for back to take. One closed otherwise leaves its step for
  // the next dialog: the page never goes back by itself, since a browser may skip entries made
  // without a gesture and so leave the game.
  followDialog() {
    if (build !== 'phone') return;
    const open = this.game.dialogRect() !== undefined;
    if (open && !this.dialogStep) {
      if (!history.state?.casesimDialog) history.pushState({ casesimDialog: true }, '');
      this.dialogStep = true;
    } else if (!open) {
      this.dialogStep = false;
    }
  }

  onBack() {
    if (!this.dialogStep) return;
    this.dialogStep = false;
    this.game.key('Escape');
  }

  // Under a dialog of the game the menu button dims with the game; where the dialog reaches it,
  // it gives way altogether.
  dimMenuButton() {
    const button = document.getElementById('menu-button');
    const dialog = this.game.dialogRect();
    let state;
    if (dialog) {
      const [left, top] = this.painter.toClient(dialog.x, dialog.y);
      const [right, bottom] = this.painter.toClient(dialog.x + dialog.w, dialog.y + dialog.h);
      const b = button.getBoundingClientRect();
      const meets = b.left < right && left < b.right && b.top < bottom && top < b.bottom;
      state = meets ? 'covered' : 'dim';
    }
    if (button.dataset.underDialog === state) return;
    if (state) button.dataset.underDialog = state;
    else delete button.dataset.underDialog;
  }

  record(list, ms) {
    if (list.length >= TIMES_KEPT) list.shift();
    list.push(ms);
  }

  exportSave() {
    const day = new Date().toISOString().slice(0, 10);
    downloadText(this.game.exportSave(), `casesim-save-${day}.json`);
    this.keeping.exported();
    const notice = this.game.exportNotice();
    if (notice) this.menu.notify(notice, 'info');
  }

  // A file the player chose: one over the size limit is refused before it is read.
  async importFile(file) {
    if (file.size > this.game.maxImportBytes()) return this.refuseImport(this.game.tooLargeNotice());
    return this.importSave(await file.text(), { confirmWith: file.name });
  }

  refuseImport(why) {
    this.menu.notify(`That file was not imported: ${why} Your game is unchanged.`, 'warning');
    return { ok: false, error: why };
  }

  // Checks the file first; a refused file changes nothing. A good one replaces the save (the game
  // as it was goes among the backups) and the page starts again on it.
  async importSave(text, { confirmWith } = {}) {
    const checked = this.game.checkImport(text);
    if (checked.error) return this.refuseImport(checked.error);
    if (confirmWith && !window.confirm(`Replace your game with the save in ${confirmWith}?`)) return { ok: false, error: 'cancelled' };
    const done = [IMPORTED_NOTICE, checked.notice].filter((n) => n).join(' ');
    return this.replaceSave(checked.records, { reason: 'import', doing: 'Importing the save…', done, failed: 'imported' });
  }

  // Puts backup `backup` (from SaveStore.backups) back; the game as it is goes among the
  // backups first, so the restore can itself be undone.
  async restoreBackup(backup, { confirm = false } = {}) {
    const when = new Date(backup.at).toLocaleString();
    if (confirm && !window.confirm(`Replace your game with the backup of ${when}?`)) return { ok: false, error: 'cancelled' };
    let kept;
    try {
      kept = await this.saves.backupRecords(backup.id);
    } catch (error) {
      this.menu.notify(`The backup could not be restored (${error?.message || error}). Your game is unchanged.`, 'warning');
      return { ok: false, error: String(error) };
    }
    return this.replaceSave(kept.records, {
      inBlocks: kept.inBlocks,
      restored: backup.id,
      reason: 'restore',
      doing: 'Restoring the backup…',
      done: `The backup of ${when} is restored. The game as it was before is kept among the backups.`,
      failed: 'restored',
    });
  }

  // Replaces the whole save with `records` (encoded: plain, or with `inBlocks` a frame of blocks)
  // and starts the page again on it, or says why it could not and plays on unchanged.
  async replaceSave(records, { inBlocks = false, restored, reason, doing, done, failed }) {
    if (!this.ownsSave) {
      this.menu.notify('The game is open in another tab or window: close it first, then try again here.', 'warning');
      return { ok: false, error: 'another page holds the save' };
    }
    this.frozen = true;
    this.menu.notify(doing);
    const current = this.readOnly ? undefined : this.game.packBlocks();
    const backup = current ? { records: current, reason, inBlocks: true } : undefined;
    try {
      await this.saves.replaceAll(this.game.blocksOf(records, { inBlocks }), backup, { restored });
    } catch (error) {
      this.frozen = false;
      // A write of the game stuck behind the same trouble is given up now, so this notice stays.
      this.saves.flush();
      const alsoSaving = this.saves.failing ? ' Saving is not getting through either; the game keeps trying.' : '';
      this.menu.notify(
        `The save could not be ${failed} (${error?.message || error?.name || error}). Your game is unchanged.${alsoSaving}`,
        'warning',
      );
      return { ok: false, error: String(error) };
    }
    if (done) carryNotice(done);
    location.reload();
    return { ok: true, notice: done };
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
