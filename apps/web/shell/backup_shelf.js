// Where the backups of a save live: apart from the save, so that whatever loses the save's
// database keeps them. Chromium keeps every IndexedDB database of a site in one store and, when it
// finds that store damaged (as a browser killed while a backup of a megabyte or more was being
// written could leave it), deletes it whole; so the backups go to the site's private file system,
// one file each, where the engine has it, else to an IndexedDB database of their own (WebKit keeps
// each database in a file of its own).
//
// A backup file is a u32 header length, the header as JSON ({ id, at, reason, count, size,
// fingerprint, inBlocks, pinned }), then the save's bytes (`size` of them). A file that is not
// whole (a page killed while writing it) is no backup and is cleared with the next one kept.
// A pinned backup (the newest one from before the browser lost the save) never rotates out: it
// stays beside the BACKUPS_KEPT others until the player restores it or lets it go.

export const BACKUPS_KEPT = 3;
const FILE_NAME = /^(\d+)\.backup$/;
const SHELF_DB_VERSION = 1;
const BACKUPS = 'backups'; // id -> the save's bytes
const BACKUP_LIST = 'backupList'; // id -> header

function request(r) {
  return new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

function committed(tx) {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onabort = () => reject(tx.error ?? new Error('the write was cancelled'));
  });
}

const newestFirst = (list) => list.sort((a, b) => b.id - a.id);

// The shelf in the site's private file system: folder `name`.
class FileShelf {
  constructor(folder) {
    this.folder = folder;
    this.kind = 'files';
  }

  // [{ header, name }] of every file the folder holds, whole or not (header null).
  async files() {
    const found = [];
    for await (const [name, handle] of this.folder.entries()) {
      const id = FILE_NAME.exec(name);
      if (id && handle.kind === 'file') found.push({ id: Number(id[1]), name, header: await readHeader(await handle.getFile()) });
    }
    return found;
  }

  async list() {
    return newestFirst((await this.files()).filter((f) => f.header).map((f) => f.header));
  }

  async read(id) {
    let file;
    try {
      file = await (await this.folder.getFileHandle(`${id}.backup`)).getFile();
    } catch {
      return undefined;
    }
    const header = await readHeader(file);
    if (!header) return undefined;
    return { header, bytes: new Uint8Array(await file.slice(file.size - header.size).arrayBuffer()) };
  }

  // The file is written whole before it replaces anything (the engine writes beside it and
  // moves it in on close), so a kill leaves the older backups as they were.
  async put(header, bytes) {
    const head = new TextEncoder().encode(JSON.stringify(header));
    const whole = new Uint8Array(4 + head.length + bytes.length);
    new DataView(whole.buffer).setUint32(0, head.length, true);
    whole.set(head, 4);
    whole.set(bytes, 4 + head.length);
    const writable = await (await this.folder.getFileHandle(`${header.id}.backup`, { create: true })).createWritable();
    await writable.write(whole);
    await writable.close();
  }

  // Lets go of every file but the `keep` ids (and whatever is not whole).
  async trim(keep) {
    for (const file of await this.files()) if (!keep.includes(file.id)) await this.folder.removeEntry(file.name);
  }
}

async function readHeader(file) {
  if (file.size < 4) return null;
  try {
    const length = new DataView(await file.slice(0, 4).arrayBuffer()).getUint32(0, true);
    const header = JSON.parse(await file.slice(4, 4 + length).text());
    return Number.isInteger(header?.id) && header.size === file.size - 4 - length ? header : null;
  } catch {
    return null;
  }
}

// The shelf as an IndexedDB database of its own, for engines without the file system.
class DatabaseShelf {
  constructor(db) {
    this.db = db;
    this.kind = 'database';
  }

  async list() {
    return newestFirst(await request(this.db.transaction(BACKUP_LIST, 'readonly').objectStore(BACKUP_LIST).getAll()));
  }

  async read(id) {
    const tx = this.db.transaction([BACKUPS, BACKUP_LIST], 'readonly');
    const [bytes, header] = await Promise.all([request(tx.objectStore(BACKUPS).get(id)), request(tx.objectStore(BACKUP_LIST).get(id))]);
    return bytes instanceof Uint8Array && header ? { header, bytes } : undefined;
  }

  // The bytes and their header in one transaction.
  async put(header, bytes) {
    const tx = this.db.transaction([BACKUPS, BACKUP_LIST], 'readwrite');
    tx.objectStore(BACKUPS).put(bytes, header.id);
    tx.objectStore(BACKUP_LIST).put(header, header.id);
    await committed(tx);
  }

  async trim(keep) {
    const tx = this.db.transaction([BACKUPS, BACKUP_LIST], 'readwrite');
    const ids = await request(tx.objectStore(BACKUP_LIST).getAllKeys());
    for (const id of ids.filter((id) => !keep.includes(id))) {
      tx.objectStore(BACKUPS).delete(id);
      tx.objectStore(BACKUP_LIST).delete(id);
    }
    await committed(tx);
  }
}

function openShelfDatabase(name) {
  return new Promise((resolve, reject) => {
    const r = indexedDB.open(name, SHELF_DB_VERSION);
    r.onupgradeneeded = () => {
      for (const store of [BACKUPS, BACKUP_LIST]) if (!r.result.objectStoreNames.contains(store)) r.result.createObjectStore(store);
    };
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
    r.onblocked = () => reject(new Error('the backups are held open by an older page of the game'));
  });
}

// Whether the engine can write files of the site's own (WebKit before 2025 could only in workers).
const hasFileSystem = () =>
  typeof navigator !== 'undefined' && typeof navigator.storage?.getDirectory === 'function' && typeof globalThis.FileSystemFileHandle?.prototype.createWritable === 'function';

// The shelf of save `name`: its folder in the private file system, or its database.
export async function openShelf(name) {
  const folderName = `${name}-backups`;
  if (hasFileSystem()) {
    try {
      const root = await navigator.storage.getDirectory();
      return new FileShelf(await root.getDirectoryHandle(folderName, { create: true }));
    } catch {
      // Refused (a private window, say): the database below keeps them instead.
    }
  }
  return new DatabaseShelf(await openShelfDatabase(folderName));
}

// Keeps `bytes` (the save: plain records, or a frame of blocks with `inBlocks`), `count` records
// strong, as the newest backup on `shelf`, unless the newest one holds the same save (by
// `fingerprint`); then lets the oldest go beyond BACKUPS_KEPT.
export async function keepBackup(shelf, { bytes, reason, inBlocks, count, fingerprint }) {
  const kept = await shelf.list();
  if (kept.length > 0 && kept[0].fingerprint === fingerprint) return;
  const id = kept.length > 0 ? kept[0].id + 1 : 1;
  const header = { id, at: Date.now(), reason, count, size: bytes.length, fingerprint, inBlocks: Boolean(inBlocks) };
  await shelf.put(header, bytes);
  await shelf.trim(keptIds([header, ...kept]));
}

// The ids that stay of `list` (newest first): the newest BACKUPS_KEPT and every pinned one.
const keptIds = (list) => [...list.filter((b) => !b.pinned).slice(0, BACKUPS_KEPT), ...list.filter((b) => b.pinned)].map((b) => b.id);

// Pins the newest backup, unless one is pinned already.
export async function pinNewest(shelf) {
  const kept = await shelf.list();
  if (kept.length === 0 || kept.some((b) => b.pinned)) return;
  const newest = await shelf.read(kept[0].id);
  if (newest) await shelf.put({ ...newest.header, pinned: true }, newest.bytes);
}

// Backup `id` rotates as any other from now on (it was restored).
export async function unpin(shelf, id) {
  const kept = await shelf.read(id);
  if (kept?.header.pinned) await shelf.put({ ...kept.header, pinned: false }, kept.bytes);
}

// Lets backup `id` go.
export async function discard(shelf, id) {
  await shelf.trim((await shelf.list()).filter((b) => b.id !== id).map((b) => b.id));
}

// Puts the backups of older versions (`legacy`: [{ header, bytes }]) on the shelf under their own
// ids, which a copy made before a kill already holds; the newest BACKUPS_KEPT of all stay.
export async function shelveLegacy(shelf, legacy) {
  const onShelf = new Set((await shelf.list()).map((b) => b.id));
  for (const { header, bytes } of legacy) if (!onShelf.has(header.id)) await shelf.put(header, bytes);
  await shelf.trim(keptIds(await shelf.list()));
}
