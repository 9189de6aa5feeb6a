// The game module seen from the page: starting it, feeding it time and input, and reading what
// it draws and plays. The game itself lives in the module; nothing here decides anything.

// Word positions of one draw-list record, the item kinds and the module's answers about a new
// list, written by the build from the module's own tables (apps/web/draw_encoding.h).
import { DRAW_CHANGES, DRAW_KINDS, DRAW_WORDS as W } from './wire.js';

export const KIND = DRAW_KINDS;
// What readDrawList() found: none, a new picture (changed), or only the scrolled offsets of the
// screens the page scrolls itself strayed from their steady scroll (scrolled).
export const CHANGE = DRAW_CHANGES;
export const PLATFORM = { other: 0, android: 1, ios: 2 };

const utf8 = new TextDecoder();
// The answer of most frames, shared so that a still frame makes no garbage.
const NOTHING = Object.freeze([]);

// One item of the frame's draw list, reused from frame to frame.
class DrawItem {
  constructor() {
    this.kind = 0;
    this.x = this.y = this.w = this.h = 0;
    this.clipX = this.clipY = this.clipW = this.clipH = 0;
    this.color = 0;
    this.fillColor = 0;
    this.sprite = '';
    this.text = '';
    this.fontSize = 0;
    this.align = 4;
    this.bold = false;
    this.sliderMin = 0;
    this.sliderMax = 1;
    this.sliderValue = 0;
    this.offsetX = this.offsetY = 0;
    this.scrollX = this.scrollY = 0;
    this.rotation = 0;
    this.object = 0;
    this.flags = '';
  }
}

export class Game {
  constructor(module) {
    this.m = module;
    const c = (name, ret, args) => module.cwrap(name, ret, args);
    this.fn = {
      start: c('casesim_start', 'number', ['string', 'string', 'number', 'number', 'number', 'number', 'number', 'number']),
      answer: c('casesim_answer', 'string', ['string', 'string', 'string']),
      queue: c('casesim_queue', 'number', ['string', 'string']),
      script: c('casesim_script', 'string', ['string']),
      key: c('casesim_key', null, ['string']),
    };
    this.items = [];
    this.itemCount = 0;
    // Called before any input reaches the module: a sleeping page first runs the frames it slept
    // through, then wakes for the frame that takes the input.
    this.beforeInput = () => {};
    this.canvasWidth = 1080;
    this.canvasHeight = 1920;
  }

  // `saved`: the records read from the browser's storage, encoded (apps/web/record_codec.h):
  // plain records, or with `inBlocks` a frame of blocks (apps/web/save_blocks.h).
  start({ build, language, platform, saved, inBlocks = false, readOnly, seed }) {
    const size = saved ? saved.length : 0;
    const at = size > 0 ? this.m._malloc(size) : 0;
    if (size > 0) this.m.HEAPU8.set(saved, at);
    const failed = this.fn.start(build, language, platform, at, size, inBlocks ? 1 : 0, readOnly ? 1 : 0, seed ?? -1);
    if (at) this.m._free(at);
    const notice = this.m.UTF8ToString(this.m._casesim_notice());
    if (failed) return { ok: false, notice };
    this.canvasWidth = this.m._casesim_canvas_width();
    this.canvasHeight = this.m._casesim_canvas_height();
    return { ok: true, notice, readOnly: this.m._casesim_read_only() !== 0, outdated: this.m._casesim_save_outdated() !== 0 };
  }

  // The canvas for a screen of that height over width; the scene's layout follows it.
  fitCanvas(aspect) {
    this.m._casesim_fit_canvas(aspect);
    this.canvasWidth = this.m._casesim_canvas_width();
    this.canvasHeight = this.m._casesim_canvas_height();
  }

  tick(seconds) {
    this.m._casesim_tick(seconds);
  }
  // The player's choices in the page that the game follows: reduced motion and skipping the roll.
  setPlayerOptions({ reducedMotion, skipRoll }) {
    this.m._casesim_player_options(reducedMotion ? 1 : 0, skipRoll ? 1 : 0);
  }
  // false: the scenes' backdrop is left out of the draw list, for a stream overlay.
  paintBackdrop(painted) {
    this.m._casesim_paint_backdrop(painted ? 1 : 0);
  }
  // true while the page scrolls the steadily scrolling screens itself: their scroll alone is
  // then no new picture (readDrawList).
  scrollScreensInPage(on) {
    this.m._casesim_scroll_screens_in_page(on ? 1 : 0);
  }
  pointer(phase, x, y, button) {
    this.beforeInput();
    this.m._casesim_pointer(phase, x, y, button);
  }
  wheel(x, y, dx, dy) {
    this.beforeInput();
    this.m._casesim_wheel(x, y, dx, dy);
  }
  key(name) {
    this.beforeInput();
    this.fn.key(name);
  }
  // Whether Tab (1) or Shift+Tab (-1) would wrap round the game's buttons.
  focusAtEnd(step) {
    return this.m._casesim_focus_at_end(step) !== 0;
  }
  // The page's own controls take the keyboard from the game.
  releaseFocus() {
    this.m._casesim_focus_release();
  }
  // The open dialog's rectangle on the canvas, or undefined when none shows.
  dialogRect() {
    const at = this.m._casesim_dialog_rect() >>> 2;
    const [x, y, w, h] = this.m.HEAPF32.subarray(at, at + 4);
    return w > 0 ? { x, y, w, h } : undefined;
  }

  // Where the inventory's search box is drawn and reachable, on the canvas; undefined when not.
  searchBox() {
    const at = this.m._casesim_search_box() >>> 2;
    const [x, y, w, h] = this.m.HEAPF32.subarray(at, at + 4);
    return w > 0 ? { x, y, w, h } : undefined;
  }

  // The inventory's search, as the script's `search` sets it, in the next frame.
  search(text) {
    return this.queue('search', text);
  }

  // Reads what the current frame's draw list changed. CHANGE.changed when it differs from the
  // one read last, or the frame made a sound: it is read whole into `this.items[0 ..
  // this.itemCount)`, and the page paints it. CHANGE.scrolled when only the offsets of the
  // screens the page scrolls itself differ: only those are read. CHANGE.none when nothing
  // changed: the items stay as they were, and so does the picture.
  readDrawList() {
    const change = this.m._casesim_draw_changed();
    if (change === CHANGE.changed) this.readItems();
    else if (change === CHANGE.scrolled) this.readOffsets();
    return change;
  }

  readItems() {
    const count = this.m._casesim_draw_count();
    const words = this.m._casesim_draw_words() >>> 2;
    const strings = this.m._casesim_draw_strings();
    const u32 = this.m.HEAPU32;
    const f32 = this.m.HEAPF32;
    const bytes = this.m.HEAPU8;
    const text = (at, length) => (length === 0 ? '' : utf8.decode(bytes.subarray(strings + at, strings + at + length)));
    while (this.items.length < count) this.items.push(new DrawItem());
    for (let i = 0; i < count; ++i) {
      const b = words + i * W.count;
      const it = this.items[i];
      it.kind = u32[b + W.kind];
      it.x = f32[b + W.x];
      it.y = f32[b + W.y];
      it.w = f32[b + W.w];
      it.h = f32[b + W.h];
      it.clipX = f32[b + W.clipX];
      it.clipY = f32[b + W.clipY];
      it.clipW = f32[b + W.clipW];
      it.clipH = f32[b + W.clipH];
      it.color = u32[b + W.color];
      it.fillColor = u32[b + W.fillColor];
      it.sprite = text(u32[b + W.spriteAt], u32[b + W.spriteLength]);
      it.text = text(u32[b + W.textAt], u32[b + W.textLength]);
      it.fontSize = f32[b + W.fontSize];
      const style = u32[b + W.style];
      it.align = style & 0xff;
      it.bold = (style & 0x100) !== 0;
      it.sliderMin = f32[b + W.sliderMin];
      it.sliderMax = f32[b + W.sliderMax];
      it.sliderValue = f32[b + W.sliderValue];
      it.offsetX = f32[b + W.offsetX];
      it.offsetY = f32[b + W.offsetY];
      it.scrollX = f32[b + W.scrollX];
      it.scrollY = f32[b + W.scrollY];
      it.rotation = f32[b + W.rotation];
      it.object = u32[b + W.object];
      it.flags = text(u32[b + W.flagsAt], u32[b + W.flagsLength]);
    }
    this.itemCount = count;
  }

  // The offsets of the scrolling items: everything else of the list is as it was read last.
  readOffsets() {
    const words = this.m._casesim_draw_words() >>> 2;
    const f32 = this.m.HEAPF32;
    for (let i = 0; i < this.itemCount; ++i) {
      const it = this.items[i];
      if (it.scrollX === 0 && it.scrollY === 0) continue;
      const b = words + i * W.count;
      it.offsetX = f32[b + W.offsetX];
      it.offsetY = f32[b + W.offsetY];
    }
  }

  // The accessible nodes of the frame last read, a line each, or undefined when they have not
  // changed since the last call (apps/web/web_main.cpp).
  accessibleTree() {
    const at = this.m._casesim_accessible();
    return at === 0 ? undefined : this.m.UTF8ToString(at);
  }
  // A screen reader pressed the mirrored button `id`; the next frame presses it.
  pressAccessible(id) {
    this.beforeInput();
    this.m._casesim_accessible_press(id);
  }
  // What a sighted player would have noticed since the last call, a line each.
  takeAnnouncements() {
    const at = this.m._casesim_announcements();
    if (this.m.HEAPU8[at] === 0) return NOTHING;
    return this.m.UTF8ToString(at).split('\n').filter((l) => l !== '');
  }

  // The sounds since the last call: [{clip, pitch, delay}].
  takeSounds() {
    const at = this.m._casesim_audio();
    return this.m.HEAPU8[at] === 0 ? NOTHING : JSON.parse(this.m.UTF8ToString(at));
  }

  artBook() {
    return JSON.parse(this.m.UTF8ToString(this.m._casesim_art()));
  }

  // A question of the test hook; throws with the protocol's message when a name does not fit.
  answer(verb, argument = '', value = '') {
    const reply = this.fn.answer(verb, String(argument), String(value));
    if (reply.startsWith('!')) throw new Error(reply.slice(1));
    return reply;
  }

  // A whole script of `casesim script`, its frames run at once: { output, error: null | { line, message } }.
  runScript(text) {
    return JSON.parse(this.fn.script(String(text)));
  }

  // `tap` or `call`, taken by the next frame; returns a ticket for result().
  queue(verb, argument) {
    this.beforeInput();
    const ticket = this.fn.queue(verb, String(argument));
    if (ticket === 0) throw new Error(this.m.UTF8ToString(this.m._casesim_notice()).slice(1));
    return ticket;
  }
  // Undefined while the frame that takes it has not run; '' when done; 'ignored (...)'.
  result(ticket) {
    const at = this.m._casesim_result(ticket);
    if (at === 0) return undefined;
    const reply = this.m.UTF8ToString(at);
    if (reply.startsWith('!')) throw new Error(reply.slice(1));
    return reply;
  }

  // True while a case opens in any build, from the tap that opens it until the next opening can
  // start; nothing a player won may be lost by leaving the page then.
  opening() {
    return this.m._casesim_opening() !== 0;
  }

  // The save's openings so far (totalCaseOpened), cheap enough for every frame.
  caseOpenings() {
    return this.m._casesim_case_openings();
  }

  exportSave() {
    return this.m.UTF8ToString(this.m._casesim_export());
  }

  // What the last exportSave() left out (keys this game does not know), for the player; '' when none.
  exportNotice() {
    return this.m.UTF8ToString(this.m._casesim_export_notice());
  }

  // The largest save file the module takes, in bytes.
  maxImportBytes() {
    return this.m._casesim_max_import_bytes();
  }

  // Why a file over maxImportBytes() is refused unread.
  tooLargeNotice() {
    return this.m.UTF8ToString(this.m._casesim_too_large_notice());
  }

  // The records of a save file, encoded for the browser's storage, with a notice of any values
  // repaired; or the reason it is refused. The text goes through the module's heap: a large save
  // is many times the size of its stack.
  checkImport(text) {
    const size = this.m.lengthBytesUTF8(text);
    if (size > this.maxImportBytes()) return { error: this.tooLargeNotice() };
    const at = this.m._malloc(size + 1);
    if (at === 0) return { error: 'The file is too large for this device.' };
    let refused;
    try {
      this.m.stringToUTF8(text, at, size + 1);
      refused = this.m._casesim_check_import(at, size) !== 0;
    } finally {
      this.m._free(at);
    }
    const notice = this.m.UTF8ToString(this.m._casesim_notice());
    if (refused) return { error: notice };
    const records = this.m._casesim_import_records();
    return { records: this.m.HEAPU8.slice(records, records + this.m._casesim_packed_size()), notice };
  }

  // The whole store in blocks, as the browser's storage holds a save (apps/web/save_blocks.h).
  packBlocks() {
    const at = this.m._casesim_pack_blocks();
    return this.m.HEAPU8.slice(at, at + this.m._casesim_blocks_size());
  }

  // Plain records (an import's, an older backup's), or with `inBlocks` a frame of blocks in any
  // encoding, in blocks as a frame that replaces the save; throws when they are damaged.
  blocksOf(records, { inBlocks = false } = {}) {
    const from = this.m._malloc(Math.max(1, records.length));
    try {
      this.m.HEAPU8.set(records, from);
      const at = this.m._casesim_blocks_of(from, records.length, inBlocks ? 1 : 0);
      if (at === 0) throw new Error('the records are damaged');
      return this.m.HEAPU8.slice(at, at + this.m._casesim_blocks_size());
    } finally {
      this.m._free(from);
    }
  }
}

// Loads the module from `url` (beside the page) and wraps it. `onPersist(bytes)` receives each
// frame's changes to the store and returns true once it holds them.
export async function loadGame(url, onPersist) {
  const { default: createCasesim } = await import(url);
  const module = await createCasesim({ onPersist });
  return new Game(module);
}
