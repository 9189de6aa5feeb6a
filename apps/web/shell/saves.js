// The game's save in the browser, in IndexedDB (an inventory of 100,000 items is 200,001 keys, near
// localStorage's whole quota). The keys live in blocks (apps/web/save_blocks.h): the items in
// blocks of 2,048, every other key in block 0, each block one record of its encoded
// bytes, so a save of 100,000 items is a few dozen records read with one request. Each frame
// that changed something hands over the blocks it changed, whole, and they are written in one
// transaction.
// Saves of older versions kept one record per key, {t: 'i' | 'f', v}, in 'prefs'. Such a save is
// read from there until its blocks are complete: they, the marker that says so and the clearing
// of 'prefs' are one transaction, so a page closed during the move finds the old save whole.
// The last good saves are kept apart from it as backups (backup_shelf.js), each its blocks as a
// frame (0.9 MB for 100,000 items; older ones kept plain records, 2.4 MB). Older versions kept
// them in this database ('backups', 'backupList'); they move to the shelf with the first backup.
//
// Records cross to and from the module encoded (apps/web/record_codec.h): u16 key length, key,
// u8 type (0 int, 1 float), 4 bytes of value. A frame (a frame's changes, or the whole save as
// the page hands it to the module) starts with u8 flags (1: delete everything first) and a u32
// block count, then each block: u32 id, u32 byte length, its bytes. A block is a run of records,
// or, when it starts 0, 0, ITEM_BLOCK.tag, a block of items (apps/web/save_blocks.h): u16 span,
// a state byte per item number (bits 0-1 "item" + n, bits 2-3 its "Value": 0 absent, 1 int,
// 2 float), then the 4-byte values of the keys present. Builds before item blocks take such a block
// for damage and leave the save alone, so the database version stays.

import { discard, keepBackup, openShelf, pinNewest, shelveLegacy, unpin } from './backup_shelf.js';

const OBJECT_STORE = 'prefs'; // key -> {t, v}: the layout of older versions, emptied once moved
const BLOCKS = 'blocks'; // block id -> the records of that block, encoded
const META = 'meta';
const LAYOUT_KEY = 'layout';
const PACKED_LAYOUT = 2; // in META under LAYOUT_KEY once the save lives in BLOCKS whole
const LEGACY_BACKUPS = 'backups'; // id -> the save's records, encoded
const LEGACY_BACKUP_LIST = 'backupList'; // id -> { id, at, reason, count, size, fingerprint, inBlocks }
const DB_VERSION = 3;
// A transaction that has made no progress for this long is taken as stalled: the player hears
// of it rather than waiting for good.
const STALL_MS = 4000;
const RETRY_MS = 1000;
// Failed writes in a row before the player is asked to export (RETRY_MS apart).
const FAILURES_BEFORE_EXPORT = 3;
const INT32_MIN = -2147483648;
const INT32_MAX = 2147483647;
// As apps/web/save_blocks.h sets them (wire.test.mjs holds them to the module's).
export const ITEM_BLOCK = Object.freeze({ tag: 2, itemsPerBlock: 2048 });
const keyCoder = new TextEncoder();
const keyDecoder = new TextDecoder();

function request(r) {
  return new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

function openDatabase(name) {
  return new Promise((resolve, reject) => {
    const r = indexedDB.open(name, DB_VERSION);
    let created = false;
    r.onupgradeneeded = (event) => {
      for (const name of [OBJECT_STORE, BLOCKS, META])
        if (!r.result.objectStoreNames.contains(name)) r.result.createObjectStore(name);
      // A new save has nothing to move.
      created = event.oldVersion === 0;
      if (created) r.transaction.objectStore(META).put(PACKED_LAYOUT, LAYOUT_KEY);
    };
    r.onsuccess = () => resolve({ db: r.result, created });
    r.onerror = () => reject(r.error);
    r.onblocked = () => reject(new Error('the save is held open by an older page of the game'));
  });
}

function isRecord(key, value) {
  if (typeof key !== 'string' || key.length === 0 || key.length > 0xffff) return false;
  if (value === null || typeof value !== 'object' || typeof value.v !== 'number') return false;
  if (value.t === 'f') return true;
  return value.t === 'i' && Number.isInteger(value.v) && value.v >= INT32_MIN && value.v <= INT32_MAX;
}

// The UTF-8 bytes of a key beyond ASCII; undefined for ASCII keys, which are written as they are.
function wideKey(key) {
  for (let i = 0; i < key.length; ++i) if (key.charCodeAt(i) >= 0x80) return keyCoder.encode(key);
  return undefined;
}

// Encodes records, keys[i] -> values[i] = {t, v}, as the module reads them. A save holds 200,001
// keys; a TextEncoder call for each one took most of the time, so ASCII keys are copied by hand.
export function encodeRecords(keys, values) {
  const wide = keys.map(wideKey);
  let size = 0;
  for (let i = 0; i < keys.length; ++i) size += 2 + (wide[i] ?? keys[i]).length + 5;
  const bytes = new Uint8Array(size);
  const view = new DataView(bytes.buffer);
  let at = 0;
  for (let i = 0; i < keys.length; ++i) {
    const key = keys[i];
    const utf8 = wide[i];
    const length = (utf8 ?? key).length;
    view.setUint16(at, length, true);
    at += 2;
    if (utf8) bytes.set(utf8, at);
    else for (let c = 0; c < length; ++c) bytes[at + c] = key.charCodeAt(c);
    at += length;
    const value = values[i];
    view.setUint8(at, value.t === 'i' ? 0 : 1);
    if (value.t === 'i') view.setInt32(at + 1, value.v, true);
    else view.setFloat32(at + 1, value.v, true);
    at += 5;
  }
  return bytes;
}

// The game's keys are short ASCII; decoding those by hand is several times faster than a
// TextDecoder call per key, which counts when a save holds 200,001 of them.
function readKey(bytes, at, length) {
  if (length > 64) return keyDecoder.decode(bytes.subarray(at, at + length));
  let key = '';
  for (let i = at; i < at + length; ++i) {
    const c = bytes[i];
    if (c >= 0x80) return keyDecoder.decode(bytes.subarray(at, at + length));
    key += String.fromCharCode(c);
  }
  return key;
}

// Calls visit(key, {t, v}) for the records in `bytes` from `at`, `count` of them (all when
// count is undefined).
export function forEachRecord(bytes, visit, at = 0, count = undefined) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  for (let n = 0; at < bytes.length && (count === undefined || n < count); ++n) {
    const length = view.getUint16(at, true);
    const key = readKey(bytes, at + 2, length);
    at += 2 + length;
    const type = view.getUint8(at);
    const v = type === 0 ? view.getInt32(at + 1, true) : view.getFloat32(at + 1, true);
    visit(key, { t: type === 0 ? 'i' : 'f', v });
    at += 5;
  }
}

const isItemBlock = (bytes) => bytes.length >= 3 && bytes[0] === 0 && bytes[1] === 0 && bytes[2] === ITEM_BLOCK.tag;
const isMarked = (bytes) => bytes.length >= 3 && bytes[0] === 0 && bytes[1] === 0 && bytes[2] > 1;

// Calls visit(n, half, type, at) for each key present in item block `id`: its item number, 0 for
// "item" + n or 1 for its "Value", 0 int or 1 float, and where its value lies. Throws on damage.
function forEachItem(id, bytes, visit) {
  if (id < 1 || bytes.length < 5) throw new Error(`the saved block '${id}' is damaged`);
  const first = (id - 1) * ITEM_BLOCK.itemsPerBlock + 1;
  const span = bytes[3] | (bytes[4] << 8);
  let at = 5 + span;
  if (span > Math.min(ITEM_BLOCK.itemsPerBlock, 2147483647 - first + 1) || at > bytes.length)
    throw new Error(`the saved block '${id}' is damaged`);
  for (let i = 0; i < span; ++i) {
    const state = bytes[5 + i];
    if (state >> 4) throw new Error(`the saved block '${id}' is damaged`);
    for (let half = 0; half < 2; ++half) {
      const type = (state >> (2 * half)) & 3;
      if (type === 0) continue;
      if (type === 3 || at + 4 > bytes.length) throw new Error(`the saved block '${id}' is damaged`);
      visit(first + i, half, type - 1, at);
      at += 4;
    }
  }
  if (at !== bytes.length) throw new Error(`the saved block '${id}' is damaged`);
}

// Calls visit(key, {t, v}) for the records of block `id` of a save, whatever its encoding; throws
// when it is damaged.
export function forEachBlockRecord(id, bytes, visit) {
  if (!isMarked(bytes)) {
    try {
      return forEachRecord(bytes, visit);
    } catch (error) {
      if (error instanceof RangeError) throw new Error(`the saved block '${id}' is damaged`);
      throw error;
    }
  }
  if (!isItemBlock(bytes)) throw new Error(`the saved block '${id}' is damaged`);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  forEachItem(id, bytes, (n, half, type, at) => {
    const key = half === 0 ? `item${n}` : `item${n}Value`;
    visit(key, type === 0 ? { t: 'i', v: view.getInt32(at, true) } : { t: 'f', v: view.getFloat32(at, true) });
  });
}

function stalledError(what) {
  const error = new Error(`the browser's storage did not answer ${what} for ${STALL_MS / 1000} seconds`);
  error.name = 'StorageStalled';
  return error;
}

function abortQuietly(tx) {
  try {
    tx?.abort();
  } catch {
    // It has ended already; its own event tells how.
  }
}

// Runs one transaction over `stores`: fill(tx, progress) makes its requests, calling progress()
// as they go. Resolves once it is committed; rejects when it aborts, cannot start, or goes
// STALL_MS without progress (it is then aborted, if it still can be).
function runTransaction(db, stores, fill, what) {
  return new Promise((resolve, reject) => {
    let lastProgress = performance.now();
    let watchdog;
    const finish = (error) => {
      clearInterval(watchdog);
      if (error) reject(error);
      else resolve();
    };
    let tx;
    try {
      tx = db.transaction(stores, 'readwrite');
      fill(tx, () => {
        lastProgress = performance.now();
      });
    } catch (error) {
      abortQuietly(tx);
      finish(error);
      return;
    }
    tx.oncomplete = () => finish();
    tx.onabort = () => finish(tx.error ?? new Error('the write was cancelled'));
    watchdog = setInterval(() => {
      if (performance.now() - lastProgress < STALL_MS) return;
      abortQuietly(tx);
      finish(stalledError(what));
    }, STALL_MS / 8);
  });
}

// A frame's changes from the module (or a whole save in blocks): { clear, blocks: id -> bytes }.
// The blocks are copied: the bytes may view the module's memory.
export function readFrame(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const blocks = new Map();
  const count = view.getUint32(1, true);
  let at = 5;
  for (let n = 0; n < count; ++n) {
    const id = view.getUint32(at, true);
    const length = view.getUint32(at + 4, true);
    if (at + 8 + length > bytes.length) throw new RangeError('the blocks are damaged');
    blocks.set(id, bytes.slice(at + 8, at + 8 + length));
    at += 8 + length;
  }
  if (at !== bytes.length) throw new RangeError('the blocks are damaged');
  return { clear: (view.getUint8(0) & 1) !== 0, blocks };
}

// The blocks read back as one frame that replaces everything, as the module reads a save: each
// block's bytes are copied once, as they are.
export function frameOf(ids, blocks) {
  let size = 5;
  for (let i = 0; i < ids.length; ++i) {
    if (!Number.isInteger(ids[i]) || ids[i] < 0 || ids[i] > 0xffffffff || !(blocks[i] instanceof Uint8Array))
      throw new Error(`the saved block '${String(ids[i])}' is damaged`);
    size += 8 + blocks[i].length;
  }
  const frame = new Uint8Array(size);
  const view = new DataView(frame.buffer);
  view.setUint8(0, 1);
  view.setUint32(1, ids.length, true);
  for (let i = 0, at = 5; i < ids.length; at += 8 + blocks[i].length, ++i) {
    view.setUint32(at, ids[i], true);
    view.setUint32(at + 4, blocks[i].length, true);
    frame.set(blocks[i], at + 8);
  }
  return frame;
}

// Calls visit(key, {t, v}) for every record of every block of `frame`; throws when it is damaged.
export function forEachFrameRecord(frame, visit) {
  for (const [id, block] of readFrame(frame).blocks) forEachBlockRecord(id, block, visit);
}

// The save as stored, read in one transaction: its blocks, as a frame (`inBlocks`), once the
// marker says they are complete, else the records of the older layout, to be moved (`moved` false).
async function readSave(db) {
  const tx = db.transaction([META, BLOCKS, OBJECT_STORE], 'readonly');
  const blocks = tx.objectStore(BLOCKS);
  const old = tx.objectStore(OBJECT_STORE);
  const [layout, ids, bytes, keys, values] = await Promise.all([
    request(tx.objectStore(META).get(LAYOUT_KEY)),
    request(blocks.getAllKeys()),
    request(blocks.getAll()),
    request(old.getAllKeys()),
    request(old.getAll()),
  ]);
  if (layout === PACKED_LAYOUT) return { saved: frameOf(ids, bytes), inBlocks: true, moved: true };
  for (let i = 0; i < keys.length; ++i) {
    if (!isRecord(keys[i], values[i])) throw new Error(`the saved entry '${String(keys[i])}' is damaged`);
  }
  return { saved: encodeRecords(keys, values), inBlocks: false, moved: false };
}

// Within `tx`: writes `batch` ({clear, blocks}); a batch that clears replaces the whole save, the
// older layout's records included, and marks the blocks complete.
function writeBatch(tx, batch, progress) {
  const blocks = tx.objectStore(BLOCKS);
  if (batch.clear) {
    blocks.clear();
    tx.objectStore(OBJECT_STORE).clear();
    tx.objectStore(META).put(PACKED_LAYOUT, LAYOUT_KEY);
  }
  for (const [id, bytes] of batch.blocks) blocks.put(bytes, id).onsuccess = progress;
}

// Tests only (?migration=hold): the move of an older save writes half its blocks, then holds its
// transaction open for good, so that a test can close the page in the middle of it.
function writeHalfAndHold(tx, batch, progress) {
  const blocks = tx.objectStore(BLOCKS);
  blocks.clear();
  for (const [id, bytes] of [...batch.blocks].slice(0, Math.ceil(batch.blocks.size / 2))) blocks.put(bytes, id);
  const hold = () => {
    progress();
    blocks.count().onsuccess = hold;
  };
  const written = blocks.count();
  written.onsuccess = () => {
    performance.mark('casesim-migration-held', { detail: { written: written.result, of: batch.blocks.size } });
    hold();
  };
}

// FNV-1a over the bytes: tells an unchanged save from a new one without reading old backups.
export function fingerprint(bytes) {
  let h = 0x811c9dc5;
  for (let i = 0; i < bytes.length; ++i) h = Math.imul(h ^ bytes[i], 0x01000193);
  return `${bytes.length}:${(h >>> 0).toString(16)}`;
}

// How many records the encoded `bytes` hold, read off their lengths alone.
export function countRecords(bytes) {
  let n = 0;
  for (let at = 0; at + 2 <= bytes.length; ++n) at += 2 + (bytes[at] | (bytes[at + 1] << 8)) + 5;
  return n;
}

// The same for a frame of blocks, off the item blocks' states.
function countFrameRecords(frame) {
  let n = 0;
  for (const [id, block] of readFrame(frame).blocks) {
    if (isItemBlock(block)) forEachItem(id, block, () => ++n);
    else n += countRecords(block);
  }
  return n;
}

// How many records a save holds: plain records, or with `inBlocks` a frame of blocks.
const recordsIn = (bytes, inBlocks) => (inBlocks ? countFrameRecords(bytes) : countRecords(bytes));

// The backups older versions kept in the save's database: [{ header, bytes }].
async function readLegacyBackups(db) {
  if (!db.objectStoreNames.contains(LEGACY_BACKUP_LIST)) return [];
  const tx = db.transaction([LEGACY_BACKUPS, LEGACY_BACKUP_LIST], 'readonly');
  const kept = tx.objectStore(LEGACY_BACKUPS);
  const [headers, keys, all] = await Promise.all([request(tx.objectStore(LEGACY_BACKUP_LIST).getAll()), request(kept.getAllKeys()), request(kept.getAll())]);
  const bytesOf = new Map(keys.map((k, i) => [k, all[i]]));
  return headers.filter((h) => bytesOf.get(h.id) instanceof Uint8Array).map((header) => ({ header, bytes: bytesOf.get(header.id) }));
}

function clearLegacyBackups(db) {
  return runTransaction(
    db,
    [LEGACY_BACKUPS, LEGACY_BACKUP_LIST],
    (tx) => {
      tx.objectStore(LEGACY_BACKUPS).clear();
      tx.objectStore(LEGACY_BACKUP_LIST).clear();
    },
    'the move of the backups',
  );
}

export class SaveStore {
  // Opens the save named `name` and reads it whole. A save that cannot be read (no IndexedDB,
  // an error, a damaged record) is never written to: the store comes back read-only with the
  // reason, and the game runs without saving. `saved`: the save as a frame of blocks when
  // `inBlocks`, else plain records. `moved` false: the save is in the older layout, and moves into
  // blocks with the first write (move()). `holdMigration`: see writeHalfAndHold.
  // `created`: the database was not there and is new (a first visit, or a save the browser lost).
  static async open(name, { holdMigration = false } = {}) {
    let db;
    try {
      if (typeof indexedDB === 'undefined') throw new Error('this browser keeps no saves for pages');
      const opened = await openDatabase(name);
      db = opened.db;
      const { saved, inBlocks, moved } = await readSave(db);
      const store = new SaveStore(name, db, false, moved);
      store.holdMigration = holdMigration;
      return { store, saved, inBlocks, moved, created: opened.created };
    } catch (error) {
      if (db) db.close();
      return { store: new SaveStore(name, null, true, true), saved: new Uint8Array(0), inBlocks: false, moved: true, created: false, error };
    }
  }

  constructor(name, db, readOnly, moved) {
    this.name = name;
    this.db = null;
    this.reopening = false;
    this.attach(db);
    this.shelf = null; // the backups, opened with their first use
    this.readOnly = readOnly;
    this.moved = moved; // false while the save is in the older layout
    this.holdMigration = false;
    this.moving = false; // while the whole save is written anew in blocks
    this.pending = new Map();
    this.pendingClear = false;
    this.writing = null; // the batch of the transaction in flight
    this.retryAt = 0;
    this.idleWaiters = [];
    this.onProblem = () => {};
    this.onRecovered = () => {};
    this.onStuck = () => {}; // writes keep failing
    this.onLostSave = () => {}; // the database came back empty: the whole save is to be written again
    this.failing = false;
    this.failures = 0; // in a row
    this.writingSince = 0;
    this.writingTx = null;
    this.suspended = false; // while the whole save is replaced, and for good once it has been
    this.held = false; // while the backup the move waits for is kept
  }

  close() {
    this.readOnly = true;
    this.db?.close();
    this.db = null;
  }

  // After a write error (a full disk) the browser may close the connection; writes then go to a
  // new one, opened when the next retry is due.
  attach(db) {
    this.db = db;
    if (db) db.onclose = () => this.dropConnection(db);
  }

  dropConnection(db) {
    if (this.db !== db) return;
    this.db = null;
    try {
      db.close();
    } catch {
      // Closed already.
    }
  }

  reopen() {
    if (this.reopening || this.readOnly) return;
    this.reopening = true;
    openDatabase(this.name).then(
      ({ db, created }) => {
        this.reopening = false;
        if (this.readOnly) return db.close();
        this.attach(db);
        // The browser threw the damaged database away: only the whole save may be written to it.
        if (created) this.onLostSave();
        this.flush();
      },
      (error) => {
        this.reopening = false;
        this.failed({ clear: false, blocks: new Map() }, error, performance.now());
      },
    );
  }

  // One frame's changed blocks from the module. They are copied at once: the bytes view the
  // module's memory. A later copy of a block replaces an earlier one still pending, since each is
  // whole. False leaves them with the module.
  take(bytes) {
    if (this.readOnly) return false;
    const frame = readFrame(bytes);
    if (frame.clear) {
      this.pending.clear();
      this.pendingClear = true;
    }
    for (const [id, block] of frame.blocks) this.pending.set(id, block);
    return true;
  }

  // A save in the older layout, or in blocks of an older encoding, moves into `blocks` (the whole
  // save in blocks, a frame that clears: casesim_pack_blocks) with the next write, in one
  // transaction; until then no other write of an older layout starts, as blocks without their
  // marker would never be read.
  // The move starts once `backedUp` settles: should the browser lose the database during the move,
  // the backup still holds the save.
  move(blocks, backedUp) {
    if (blocks.length === 0 || !this.take(blocks)) return;
    this.moving = true;
    this.held = true;
    // A backup that never ends must not keep the game from saving.
    const stalled = new Promise((resolve) => setTimeout(resolve, STALL_MS));
    Promise.race([backedUp, stalled]).finally(() => {
      this.held = false;
      this.flush();
    });
  }

  hasWork() {
    return this.pendingClear || this.pending.size > 0 || this.writing !== null;
  }

  // Starts writing what is pending unless a write is still under way; called every frame.
  flush(now = performance.now()) {
    if (this.readOnly || this.suspended || this.held) return;
    if (this.writing) {
      this.reportStall(now);
      return;
    }
    if (!this.pendingClear && this.pending.size === 0) {
      this.settle();
      return;
    }
    if (now < this.retryAt || (!this.moved && !this.pendingClear)) return;
    if (!this.db) {
      this.reopen();
      return;
    }
    const batch = { clear: this.pendingClear, blocks: this.pending };
    this.pending = new Map();
    this.pendingClear = false;
    this.writing = batch;
    this.writingSince = now;
    let tx;
    // A transaction given up as stalled may still end later; it then speaks for nothing.
    const current = () => this.writingTx === tx;
    const progress = () => {
      if (current()) this.writingSince = performance.now();
    };
    try {
      tx = this.db.transaction(batch.clear ? [BLOCKS, META, OBJECT_STORE] : BLOCKS, 'readwrite');
      if (this.holdMigration && this.moving && batch.clear) writeHalfAndHold(tx, batch, progress);
      else writeBatch(tx, batch, progress);
    } catch (error) {
      // Half a batch must not commit on its own (a clear without the puts after it).
      abortQuietly(tx);
      // "The database connection is closing": the browser gave it up.
      if (error?.name === 'InvalidStateError') this.dropConnection(this.db);
      this.failed(batch, error, now);
      return;
    }
    this.writingTx = tx;
    tx.oncomplete = () => {
      if (!current()) return;
      this.writing = this.writingTx = null;
      if (batch.clear) this.moved = true;
      if (batch.clear) this.moving = false;
      this.failures = 0;
      if (this.failing) {
        this.failing = false;
        this.onRecovered();
      }
      this.flush();
    };
    tx.onabort = () => {
      if (current()) this.failed(batch, tx.error, performance.now());
    };
  }

  // A write that goes STALL_MS without progress would keep everything after it waiting: it is given up
  // (aborted, if it still can be) and its batch is tried again.
  reportStall(now) {
    if (now - this.writingSince < STALL_MS) return;
    const tx = this.writingTx;
    this.writingTx = null;
    abortQuietly(tx);
    this.failed(this.writing, stalledError('a save'), now);
  }

  // A write that did not happen goes back under whatever came after it and is tried again.
  failed(batch, error, now) {
    this.writing = null;
    for (const [id, block] of batch.blocks) if (!this.pending.has(id)) this.pending.set(id, block);
    if (batch.clear) this.pendingClear = true;
    this.retryAt = now + RETRY_MS;
    if (++this.failures === FAILURES_BEFORE_EXPORT) this.onStuck(error);
    if (this.failing) return;
    this.failing = true;
    this.onProblem(error);
  }

  settle() {
    if (this.hasWork()) return;
    for (const resolve of this.idleWaiters.splice(0)) resolve();
  }

  // Resolves once everything taken so far is in IndexedDB.
  idle() {
    if (!this.hasWork()) return Promise.resolve();
    return new Promise((resolve) => {
      this.idleWaiters.push(resolve);
      this.flush();
    });
  }

  // Replaces the whole save with `blocks` (a frame that clears: casesim_blocks_of) in one
  // transaction, once `backup` ({records, reason}, the game as it was) is kept among the backups:
  // a failure leaves the old save as it was. It never waits on a write of the game that is
  // stuck: one that does not end holds this transaction up, which then fails as stalled. A
  // connection the browser has given up is opened anew. The caller stops the game first; what it
  // had not saved yet stays pending should this fail.
  // `restored`: the id of the backup put back, which rotates as any other from now on.
  async replaceAll(blocks, backup, { restored } = {}) {
    this.suspended = true;
    try {
      if (backup) await this.keep(backup);
      const batch = { clear: true, blocks: readFrame(blocks).blocks };
      const write = async () => {
        if (!this.db) this.attach((await openDatabase(this.name)).db);
        await runTransaction(this.db, [BLOCKS, META, OBJECT_STORE], (tx, progress) => writeBatch(tx, batch, progress), 'the import');
      };
      try {
        await write();
      } catch (error) {
        if (error?.name !== 'InvalidStateError') throw error;
        this.dropConnection(this.db);
        await write();
      }
    } catch (error) {
      this.suspended = false;
      throw error;
    }
    // The save is the new one now: nothing of the old game may land on it.
    this.pending.clear();
    this.pendingClear = false;
    if (restored !== undefined) await unpin(await this.openShelf(), restored).catch(() => {});
  }

  // The browser lost the save: its newest backup stays until the player restores it or lets it go.
  async pinNewestBackup() {
    await pinNewest(await this.openShelf());
  }

  async discardBackup(id) {
    await discard(await this.openShelf(), id);
  }

  async openShelf() {
    this.shelf ??= await openShelf(this.name);
    return this.shelf;
  }

  // Keeps `backup` ({records, reason, inBlocks}: plain records, or with inBlocks a frame of
  // blocks) on the shelf, after the backups older versions kept in the save's database, which
  // leave it only once they are on the shelf.
  async keep({ records, reason, inBlocks = false }) {
    if (records.length === 0) return;
    const shelf = await this.openShelf();
    if (this.db) {
      const legacy = await readLegacyBackups(this.db);
      if (legacy.length > 0) {
        await shelveLegacy(shelf, legacy);
        await clearLegacyBackups(this.db);
      }
    }
    const count = recordsIn(records, inBlocks);
    if (count > 0) await keepBackup(shelf, { bytes: records, reason, inBlocks, count, fingerprint: fingerprint(records) });
  }

  // Keeps the save as it was read at the start (`records`, plain or with `inBlocks` a frame of
  // blocks) as the newest backup; an empty save is none.
  async rotateBackups(records, reason, { inBlocks = false } = {}) {
    if (!this.db || this.readOnly) return;
    await this.keep({ records, reason, inBlocks });
  }

  // The backups, newest first: [{ id, at, reason, count, size, pinned }].
  async backups() {
    return (await this.openShelf()).list();
  }

  // Backup `id` as { records, inBlocks } (plain records, or a frame of blocks), checked as a save
  // read at the start is.
  async backupRecords(id) {
    const kept = await (await this.openShelf()).read(id);
    if (!kept) throw new Error('that backup is no longer there');
    const inBlocks = kept.header.inBlocks === true;
    const check = (key, value) => {
      if (!isRecord(key, value)) throw new Error('that backup is damaged');
    };
    try {
      if (inBlocks) forEachFrameRecord(kept.bytes, check);
      else forEachRecord(kept.bytes, check);
    } catch {
      throw new Error('that backup is damaged');
    }
    return { records: kept.bytes, inBlocks };
  }
}
