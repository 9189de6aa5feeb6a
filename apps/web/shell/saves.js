// The game's save in the browser: one IndexedDB object store of key -> {t: 'i' | 'f', v}, written
// once per frame that changed something, in one transaction. IndexedDB, not localStorage: an
// inventory of 100,000 items is 200,001 keys, near localStorage's whole quota.
//
// Records cross to and from the module encoded (apps/web/record_codec.h): u16 key length, key,
// u8 type (0 int, 1 float), 4 bytes of value; a frame's changes start with u8 flags (1: delete
// everything first) and a u32 count.

const OBJECT_STORE = 'prefs';
const DB_VERSION = 1;
const INT32_MIN = -2147483648;
const INT32_MAX = 2147483647;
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
    r.onupgradeneeded = () => {
      if (!r.result.objectStoreNames.contains(OBJECT_STORE)) r.result.createObjectStore(OBJECT_STORE);
    };
    r.onsuccess = () => resolve(r.result);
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

export class SaveStore {
  // Opens the save named `name` and reads it whole. A save that cannot be read (no IndexedDB,
  // an error, a damaged record) is never written to: the store comes back read-only with the
  // reason, and the game runs without saving.
  static async open(name) {
    let db;
    try {
      if (typeof indexedDB === 'undefined') throw new Error('this browser keeps no saves for pages');
      db = await openDatabase(name);
      const tx = db.transaction(OBJECT_STORE, 'readonly');
      const store = tx.objectStore(OBJECT_STORE);
      const [keys, values] = await Promise.all([request(store.getAllKeys()), request(store.getAll())]);
      for (let i = 0; i < keys.length; ++i) {
        if (!isRecord(keys[i], values[i])) throw new Error(`the saved entry '${String(keys[i])}' is damaged`);
      }
      return { store: new SaveStore(db, false), saved: encodeRecords(keys, values), count: keys.length };
    } catch (error) {
      if (db) db.close();
      return { store: new SaveStore(null, true), saved: new Uint8Array(0), count: 0, error };
    }
  }

  constructor(db, readOnly) {
    this.db = db;
    this.readOnly = readOnly;
    this.pending = new Map();
    this.pendingClear = false;
    this.writing = null; // the batch of the transaction in flight
    this.retryAt = 0;
    this.idleWaiters = [];
    this.onProblem = () => {};
    this.onRecovered = () => {};
    this.failing = false;
  }

  // One frame's changes from the module. They are copied at once: the bytes view the module's
  // memory. False leaves them with the module.
  take(bytes) {
    if (this.readOnly || !this.db) return false;
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    if (view.getUint8(0) & 1) {
      this.pending.clear();
      this.pendingClear = true;
    }
    forEachRecord(bytes, (key, value) => this.pending.set(key, value), 5, view.getUint32(1, true));
    return true;
  }

  hasWork() {
    return this.pendingClear || this.pending.size > 0 || this.writing !== null;
  }

  // Starts writing what is pending unless a write is still under way; called every frame.
  flush(now = performance.now()) {
    if (this.writing || this.readOnly || !this.db) return;
    if (!this.pendingClear && this.pending.size === 0) {
      this.settle();
      return;
    }
    if (now < this.retryAt) return;
    const batch = { clear: this.pendingClear, entries: this.pending };
    this.pending = new Map();
    this.pendingClear = false;
    this.writing = batch;
    let tx;
    try {
      tx = this.db.transaction(OBJECT_STORE, 'readwrite');
      const store = tx.objectStore(OBJECT_STORE);
      if (batch.clear) store.clear();
      for (const [key, value] of batch.entries) store.put(value, key);
    } catch (error) {
      this.failed(batch, error, now);
      return;
    }
    tx.oncomplete = () => {
      this.writing = null;
      if (this.failing) {
        this.failing = false;
        this.onRecovered();
      }
      this.flush();
    };
    tx.onabort = () => this.failed(batch, tx.error, performance.now());
  }

  // A write that did not happen goes back under whatever came after it and is tried again.
  failed(batch, error, now) {
    this.writing = null;
    for (const [key, value] of batch.entries) if (!this.pending.has(key)) this.pending.set(key, value);
    if (batch.clear) this.pendingClear = true;
    this.retryAt = now + 1000;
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

  // Replaces the whole save with `records` (encoded) in one transaction: all or nothing, so a
  // failure leaves the old save as it was.
  // The caller stops the game first, so nothing new arrives while this runs.
  async replaceAll(records, name) {
    if (this.db) await this.idle();
    const db = this.db ?? (await openDatabase(name));
    await new Promise((resolve, reject) => {
      const tx = db.transaction(OBJECT_STORE, 'readwrite');
      const store = tx.objectStore(OBJECT_STORE);
      store.clear();
      forEachRecord(records, (key, value) => store.put(value, key));
      tx.oncomplete = resolve;
      tx.onabort = () => reject(tx.error);
    });
  }
}
