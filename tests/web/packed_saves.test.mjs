// The save in blocks: the module hands over only the blocks a frame changed, each whole; a save
// kept one record a key, or in blocks of runs of records, as older versions kept it, moves into
// item blocks on its first start and opens whole when the page is closed in the middle of the
// move; damaged blocks are refused whole; large saves start, list, sell and travel by export and
// import.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { exportSave, freshProfile, loadModule, openGame, pref, reload, saved, serveSite, siteDir, storedSave, tapObject, until } from './support.mjs';

const saves = await import(path.join(siteDir, 'saves.js'));
const { encodeRecords, forEachBlockRecord, forEachFrameRecord, frameOf } = saves;

// As apps/web/save_blocks.h sets it.
const ITEMS_PER_BLOCK = 2048;

let site;
before(async () => {
  site = await serveSite();
});
after(() => site?.stop());


// A save of `n` items with a few counters, as [key, {t, v}].
function saveOf(n) {
  const records = [
    ['itemCount', { t: 'i', v: n }],
    ['totalClick', { t: 'i', v: 41 }],
    ['moneyValue', { t: 'f', v: 12.5 }],
  ];
  for (let i = 1; i <= n; ++i) {
    records.push([`item${i}`, { t: 'i', v: 1000 * (i % 17) + (i % 7) }]);
    records.push([`item${i}Value`, { t: 'f', v: (i % 1000) / 8 }]);
  }
  return records;
}
const byKey = (records) => [...records].sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));

// A frame of blocks (record_codec.h) read back: { clear, blocks: Map id -> [key, {t, v}] }.
function readFrame(bytes) {
  const frame = saves.readFrame(bytes);
  for (const [id, block] of frame.blocks) {
    const records = [];
    forEachBlockRecord(id, block, (key, value) => records.push([key, value]));
    frame.blocks.set(id, records);
  }
  return frame;
}

test('a frame hands over only the blocks it changed, each whole, and the whole store packs into blocks', async () => {
  const { game, persisted } = await loadModule();
  const records = saveOf(10000);
  const bytes = encodeRecords(records.map(([k]) => k), records.map(([, v]) => v));
  assert.equal(game.start({ build: 'phone', language: 'en-US', platform: 0, saved: bytes, seed: 1 }).ok, true);
  game.tick(0.02);
  persisted.length = 0;
  // Item `changed` lives in block 3, which comes whole (from item 2K + 1); no other item block comes.
  const changed = 2 * ITEMS_PER_BLOCK + 904;
  game.answer('setpref float', `item${changed}Value`, '7.5');
  game.tick(0.02);
  const frame = readFrame(persisted.at(-1));
  assert.equal(frame.clear, false);
  assert.deepEqual([...frame.blocks.keys()].filter((id) => id !== 0), [3]);
  const third = frame.blocks.get(3);
  assert.equal(third.length, 2 * ITEMS_PER_BLOCK);
  const first = 2 * ITEMS_PER_BLOCK + 1;
  assert.deepEqual(third[0], [`item${first}`, { t: 'i', v: 1000 * (first % 17) + (first % 7) }]);
  assert.deepEqual(third.find(([k]) => k === `item${changed}Value`), [`item${changed}Value`, { t: 'f', v: 7.5 }]);

  // The whole store and the plain records, grouped into blocks, hold the same records.
  const expected = byKey(records.map(([k, v]) => (k === `item${changed}Value` ? [k, { t: 'f', v: 7.5 }] : [k, v])));
  const packed = readFrame(game.packBlocks());
  assert.equal(packed.clear, true);
  const last = Math.ceil(10000 / ITEMS_PER_BLOCK);
  assert.deepEqual([...packed.blocks.keys()], Array.from({ length: last + 1 }, (_, b) => b));
  assert.equal(packed.blocks.get(last).length, 2 * (10000 - (last - 1) * ITEMS_PER_BLOCK));
  const all = byKey([...packed.blocks.values()].flat());
  assert.deepEqual(all.filter(([k]) => k.startsWith('item')), expected.filter(([k]) => k.startsWith('item')));
  const grouped = readFrame(game.blocksOf(bytes));
  assert.deepEqual(byKey([...grouped.blocks.values()].flat()), byKey(records));
  assert.throws(() => game.blocksOf(bytes.subarray(0, bytes.length - 1)), /damaged/);
});

// Item block `id` with item n of it at `n`, as the module writes one: int item, float value.
function itemBlockOf(id, n) {
  const span = n - ((id - 1) * ITEMS_PER_BLOCK + 1) + 1;
  const bytes = new Uint8Array(5 + span + 8).fill(0);
  bytes.set([0, 0, 2, span & 0xff, span >> 8]);
  bytes[5 + span - 1] = 1 | (2 << 2);
  return bytes;
}

test('a save with a damaged block loads nothing and is never written, whatever the damage', async () => {
  const { game, persisted } = await loadModule();
  const others = encodeRecords(['itemCount'], [{ t: 'i', v: 3 }]);
  const good = itemBlockOf(1, 3);
  const cases = [
    ['an item block cut short', [0, 1], [others, good.subarray(0, good.length - 1)]],
    ['an item block with bytes beyond its values', [0, 1], [others, new Uint8Array([...good, 0])]],
    ['an item block whose span runs past its states', [0, 1], [others, new Uint8Array([0, 0, 2, 9, 0, 1])]],
    ['an item block longer than a block', [0, 1], [others, new Uint8Array([0, 0, 2, 0x01, 0x08])]],
    ['a state of 3', [0, 1], [others, Object.assign(new Uint8Array(good), { [7]: 3 })]],
    ['a state with its high bits set', [0, 1], [others, Object.assign(new Uint8Array(good), { [7]: 0x19 })]],
    ['a state of an absent pair with its high bits set', [0, 1], [others, Object.assign(new Uint8Array(good), { [5]: 0x10 })]],
    ['an item block where the other keys live', [0], [itemBlockOf(1, 3)]],
    ['an encoding this build does not know', [0, 1], [others, new Uint8Array([0, 0, 3, 0, 0])]],
    ['a run of records cut short', [0], [others.subarray(0, others.length - 2)]],
  ];
  for (const [what, ids, blocks] of cases) {
    const saved = frameOf(ids, blocks);
    const started = game.start({ build: 'phone', language: 'en-US', platform: 0, saved, inBlocks: true, seed: 1 });
    assert.equal(started.ok, true, what);
    assert.equal(started.readOnly, true, what);
    assert.match(started.notice, /could not be read/, what);
    assert.equal(game.answer('pref int', 'itemCount'), 'absent', what);
    assert.throws(() => forEachFrameRecord(saved, () => {}), /damaged/, what);
    assert.throws(() => game.blocksOf(saved, { inBlocks: true }), /damaged/, what);
    persisted.length = 0;
    game.answer('setpref int', 'itemCount', '9');
    game.tick(0.02);
    assert.deepEqual(persisted, [], what);
  }
  // The same blocks whole load.
  const started = game.start({ build: 'phone', language: 'en-US', platform: 0, saved: frameOf([0, 1], [others, good]), inBlocks: true, seed: 1 });
  assert.equal(started.readOnly, false);
  assert.equal(game.answer('pref int', 'item3'), '0');
  assert.equal(game.answer('pref float', 'item3Value'), '0');
  assert.equal(game.answer('pref int', 'item2'), 'absent');
});

// Writes `records` as the version before item blocks kept them: blocks of 2,048 items, each a
// run of records, with the marker that says they are complete.
async function writeRecordBlocks(page, records) {
  await page.evaluate(async (records) => {
    const { encodeRecords } = await import('/saves.js');
    const blocks = new Map();
    for (const [key, value] of records) {
      const item = /^item(\d+)(Value)?$/.exec(key);
      const id = item ? Math.floor((Number(item[1]) - 1) / 2048) + 1 : 0;
      if (!blocks.has(id)) blocks.set(id, []);
      blocks.get(id).push([key, value]);
    }
    await new Promise((resolve, reject) => {
      const open = indexedDB.open('casesim', 3);
      open.onupgradeneeded = () => {
        for (const name of ['prefs', 'backups', 'backupList', 'blocks', 'meta']) open.result.createObjectStore(name);
      };
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const tx = open.result.transaction(['blocks', 'meta'], 'readwrite');
        tx.objectStore('meta').put(2, 'layout');
        for (const [id, block] of blocks)
          tx.objectStore('blocks').put(encodeRecords(block.map(([k]) => k), block.map(([, v]) => v)), id);
        tx.oncomplete = () => {
          open.result.close();
          resolve();
        };
        tx.onabort = () => reject(tx.error);
      };
    });
  }, records);
}

// Opens the game in a page that stops half-way through rewriting the save and closes it there,
// as a killed tab would be.
async function closeDuringMigration(profile) {
  const moving = await profile.context.newPage();
  await moving.goto(`${site.url}?migration=hold`);
  const held = await moving.waitForFunction(
    () => performance.getEntriesByName('casesim-migration-held')[0]?.detail,
    null,
    { timeout: 30000 },
  );
  const { written, of } = await held.jsonValue();
  assert.ok(written > 0 && written < of, `${written} of ${of} blocks written before the close`);
  await moving.close();
}

test('a save in blocks of runs of records is written anew in item blocks on its first start, and a page closed during that opens it whole', async () => {
  const profile = await freshProfile();
  try {
    const records = saveOf(9000);
    const blank = await profile.context.newPage();
    await blank.goto(`${site.url}manifest.webmanifest`);
    await writeRecordBlocks(blank, records);
    const before = await storedSave(blank);
    assert.ok(before.encodings.every(([, e]) => e === 'records'));

    await closeDuringMigration(profile);
    assert.deepEqual(await storedSave(blank), before);

    const page = await openGame(profile.context, site.url);
    assert.equal(await pref(page, 'float', 'item8999Value'), String(999 / 8));
    await saved(page);
    const rewritten = await storedSave(page);
    assert.deepEqual(rewritten.encodings, [[0, 'records'], [1, 'items'], [2, 'items'], [3, 'items'], [4, 'items'], [5, 'items']]);
    assert.deepEqual(rewritten.records.filter(([k]) => k.startsWith('item')), byKey(records).filter(([k]) => k.startsWith('item')));
    assert.equal(rewritten.records.find(([k]) => k === 'totalClick')[1].v, 41);
    await reload(page);
    assert.equal(await pref(page, 'int', 'item9000'), String(1000 * (9000 % 17) + (9000 % 7)));
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});

// Writes `records` as versions before blocks kept them: IndexedDB version 2, one record a key.
async function writeOlderSave(page, records) {
  await page.evaluate(
    (records) =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open('casesim', 2);
        open.onupgradeneeded = () => {
          for (const name of ['prefs', 'backups', 'backupList']) open.result.createObjectStore(name);
        };
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const tx = open.result.transaction('prefs', 'readwrite');
          for (const [key, value] of records) tx.objectStore('prefs').put(value, key);
          tx.oncomplete = () => {
            open.result.close();
            resolve();
          };
          tx.onabort = () => reject(tx.error);
        };
      }),
    records,
  );
}

test('a save kept one record a key moves into blocks on its first start, and a page closed during the move opens it whole', async () => {
  const profile = await freshProfile();
  try {
    const records = saveOf(20000);
    const blank = await profile.context.newPage();
    await blank.goto(`${site.url}manifest.webmanifest`);
    await writeOlderSave(blank, records);

    await closeDuringMigration(profile);
    const interrupted = await storedSave(blank);
    assert.equal(interrupted.layout, undefined);
    assert.deepEqual(byKey(interrupted.old), byKey(records));
    assert.deepEqual(interrupted.records, []);

    // The next start finds the older save whole and moves it.
    const page = await openGame(profile.context, site.url);
    assert.equal(await pref(page, 'int', 'itemCount'), '20000');
    assert.equal(await pref(page, 'float', 'item19999Value'), String(999 / 8));
    await saved(page);
    const moved = await storedSave(page);
    assert.equal(moved.layout, 2);
    assert.deepEqual(moved.old, []);
    assert.deepEqual(
      moved.records.filter(([k]) => k.startsWith('item')),
      byKey(records).filter(([k]) => k.startsWith('item')),
    );
    assert.equal(moved.records.find(([k]) => k === 'totalClick')[1].v, 41);
    await reload(page);
    assert.equal(await pref(page, 'int', 'item20000'), String(1000 * (20000 % 17) + (20000 % 7)));
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});

// Fills the running game with `n` items through the hook and waits until they are stored.
async function fillInventory(page, n) {
  await page.evaluate(async (n) => {
    const c = window.casesim;
    for (let i = 1; i <= n; ++i) {
      c.setpref('int', `item${i}`, 1000 * (i % 17) + (i % 7));
      c.setpref('float', `item${i}Value`, (i % 1000) / 8);
    }
    c.setpref('int', 'itemCount', n);
    await c.nextFrame();
    await c.saved();
  }, n);
}

test('a save of 300,000 items starts, lists and sells', async () => {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url);
    const n = 300000;
    await fillInventory(page, n);
    await reload(page);
    assert.equal(await pref(page, 'int', 'itemCount'), String(n));
    await page.evaluate(() => window.casesim.load(3));
    const listed = await until(
      () => page.evaluate(() => {
        const cards = window.casesim.children('InventoryManager.parentTransform');
        return { count: cards.length, first: cards[0], last: cards.at(-1) };
      }),
      (l) => l.count === n,
      { timeout: 120000, what: 'every card listed' },
    );
    assert.ok(listed.first.includes((1 / 8).toFixed(2)), listed.first);
    assert.ok(listed.last.includes((0).toFixed(2)), listed.last);

    const moneyBefore = Number(await pref(page, 'float', 'moneyValue'));
    await tapObject(page, 'SellButton');
    await until(() => page.evaluate(() => window.casesim.object('SellConfirm').active), (a) => a, { what: 'the sale panel' });
    const offer = Number(await page.evaluate(() => window.casesim.show('InventoryManager.offer')));
    assert.ok(offer > 0, `offer ${offer}`);
    await tapObject(page, 'SellConfirm');
    await until(() => pref(page, 'int', 'itemCount'), (v) => v === '0', { timeout: 60000, what: 'the sale' });
    const moneyAfter = await pref(page, 'float', 'moneyValue');
    assert.ok(Number(moneyAfter) > moneyBefore, `${moneyAfter} after ${moneyBefore}`);
    await saved(page);
    await reload(page);
    assert.equal(await pref(page, 'int', 'itemCount'), '0');
    assert.equal(await pref(page, 'float', 'moneyValue'), moneyAfter);
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});

test('an export of a save in blocks imports into a fresh profile', async () => {
  const source = await freshProfile();
  const target = await freshProfile();
  try {
    const page = await openGame(source.context, site.url);
    await fillInventory(page, 9000);
    const exported = await exportSave(page);
    const stored = await storedSave(page);
    assert.equal(stored.layout, 2);

    const fresh = await openGame(target.context, site.url);
    const reloaded = fresh.waitForEvent('load', { timeout: 60000 });
    const result = await fresh.evaluate((text) => window.casesim.importSave(text), exported);
    assert.equal(result.ok, true);
    await reloaded;
    await fresh.waitForFunction(() => window.casesim !== undefined);
    await fresh.evaluate(() => window.casesim.ready);
    assert.equal(await exportSave(fresh), exported);
    await saved(fresh);
    const imported = await storedSave(fresh);
    assert.equal(imported.layout, 2);
    assert.deepEqual(imported.old, []);
    const items = (s) => s.records.filter(([k]) => k.startsWith('item'));
    assert.deepEqual(items(imported), items(stored));
    assert.deepEqual(fresh.errors, []);
  } finally {
    await source.close();
    await target.close();
  }
});
