// The game's save in the browser: one IndexedDB object store of key -> {t: 'i' | 'f', v}, written
// once per frame that changed something, in one transaction. IndexedDB, not localStorage: an
// inventory of 100,000 items is 200,001 keys, near localStorage's whole quota.
// Beside it the last BACKUPS_KEPT good saves, each one record of its encoded bytes (2.4 MB for
// 100,000 items, where 200,001 records would cost as much as the save itself), listed with
// their time, cause and fingerprint in a small store of their own.
//
// Records cross to and from the module encoded (apps/web/record_codec.h): u16 key length, key,
// u8 type (0 int, 1 float), 4 bytes of value; a frame's changes start with u8 flags (1: delete
// everything first) and a u32 count.

const OBJECT_STORE = 'prefs';
const BACKUPS = 'backups'; // id -> the save's records, encoded
const BACKUP_LIST = 'backupList'; // id -> { id, at, reason, count, size, fingerprint }
const DB_VERSION = 2;
export const BACKUPS_KEPT = 3;
// A transaction that has made no progress for this long is taken as stalled: the player hears
// of it rather than waiting for good.
const STALL_MS = 4000;
// Of a long run of writes, every PROGRESS_EVERYth reports progress.
const PROGRESS_EVERY = 1000;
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
      for (const name of [OBJECT_STORE, BACKUPS, BACKUP_LIST])
        if (!r.result.objectStoreNames.contains(name)) r.result.createObjectStore(name);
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

// Puts the encoded `records` into `store`, reporting progress every so often.
function putRecords(store, records, progress) {
  let n = 0;
  forEachRecord(records, (key, value) => {
    const put = store.put(value, key);
    if (++n % PROGRESS_EVERY === 0) put.onsuccess = progress;
  });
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

// Within `tx`: keeps `backup` ({records, reason}) as the newest backup, unless the newest
// one already holds the same save, and lets the oldest go beyond BACKUPS_KEPT.
function addBackup(tx, backup, progress) {
  const list = tx.objectStore(BACKUP_LIST);
  const read = list.getAll();
  read.onsuccess = () => {
    progress();
    const kept = read.result.sort((a, b) => a.id - b.id);
    const print = fingerprint(backup.records);
    if (kept.length > 0 && kept[kept.length - 1].fingerprint === print) return;
    const id = kept.length > 0 ? kept[kept.length - 1].id + 1 : 1;
    const entry = { id, at: Date.now(), reason: backup.reason, count: countRecords(backup.records), size: backup.records.length, fingerprint: print };
    list.put(entry, id);
    tx.objectStore(BACKUPS).put(backup.records, id).onsuccess = progress;
    for (const old of kept.slice(0, Math.max(0, kept.length + 1 - BACKUPS_KEPT))) {
      list.delete(old.id);
      tx.objectStore(BACKUPS).delete(old.id);
    }
  };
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
    this.writingSince = 0;
    this.writingTx = null;
    this.suspended = false; // while the whole save is replaced, and for good once it has been
  }

  close() {
    this.db?.close();
    this.db = null;
    this.readOnly = true;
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
    if (this.readOnly || this.suspended || !this.db) return;
    if (this.writing) {
      this.reportStall(now);
      return;
    }
    if (!this.pendingClear && this.pending.size === 0) {
      this.settle();
      return;
    }
    if (now < this.retryAt) return;
    const batch = { clear: this.pendingClear, entries: this.pending };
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
      tx = this.db.transaction(OBJECT_STORE, 'readwrite');
      const store = tx.objectStore(OBJECT_STORE);
      if (batch.clear) store.clear();
      let n = 0;
      for (const [key, value] of batch.entries) {
        const put = store.put(value, key);
        if (++n % PROGRESS_EVERY === 0) put.onsuccess = progress;
      }
    } catch (error) {
      // Half a batch must not commit on its own (a clear without the puts after it).
      abortQuietly(tx);
      this.failed(batch, error, now);
      return;
    }
    this.writingTx = tx;
    tx.oncomplete = () => {
      if (!current()) return;
      this.writing = this.writingTx = null;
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
    for (const [key, value] of batch.entries) if (!this.pending.has(key)) this.pending.set(key, value);
    if (batch.clear) this.pendingClear = true;
    this.retryAt = now + 1000;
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

  // Replaces the whole save with `records` (encoded) in one transaction, keeping `backup`
  // ({records, reason}, the game as it was) among the backups in the same one: all or
  // nothing, so a failure leaves the old save as it was. It never waits on a write of the game
  // that is stuck: one that does not end holds this transaction up, which then fails as stalled.
  // The caller stops the game first; what it had not saved yet stays pending should this fail.
  async replaceAll(records, name, backup) {
    this.suspended = true;
    try {
      const db = this.db ?? (await openDatabase(name));
      const stores = backup ? [OBJECT_STORE, BACKUPS, BACKUP_LIST] : [OBJECT_STORE];
      await runTransaction(
        db,
        stores,
        (tx, progress) => {
          if (backup) addBackup(tx, backup, progress);
          const store = tx.objectStore(OBJECT_STORE);
          store.clear();
          putRecords(store, records, progress);
        },
        'the import',
      );
    } catch (error) {
      this.suspended = false;
      throw error;
    }
    // The save is the new one now: nothing of the old game may land on it.
    this.pending.clear();
    this.pendingClear = false;
  }

  // Keeps the save as it was read at the start (`records`, encoded) as the newest backup; an
  // empty save is none.
  async rotateBackups(records, reason) {
    if (!this.db || this.readOnly || records.length === 0) return;
    await runTransaction(this.db, [BACKUPS, BACKUP_LIST], (tx, progress) => addBackup(tx, { records, reason }, progress), 'a backup');
  }

  // The backups, newest first: [{ id, at, reason, count, size }].
  async backups() {
    if (!this.db) return [];
    const list = await request(this.db.transaction(BACKUP_LIST, 'readonly').objectStore(BACKUP_LIST).getAll());
    return list.sort((a, b) => b.id - a.id);
  }

  // The encoded records of backup `id`, checked as a save read at the start is.
  async backupRecords(id) {
    if (!this.db) throw new Error('this page cannot read the backups');
    const records = await request(this.db.transaction(BACKUPS, 'readonly').objectStore(BACKUPS).get(id));
    if (!(records instanceof Uint8Array)) throw new Error('that backup is no longer there');
    forEachRecord(records, (key, value) => {
      if (!isRecord(key, value)) throw new Error('that backup is damaged');
    });
    return records;
  }
}
