// The save in the browser: it survives a reload, travels to a fresh profile by export and
// import, refuses damaged files without touching the game, is never written after a load that
// failed, and holds an inventory of 100,000 items.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { exportSave, freshProfile, openGame, pref, reload, saved, scene, serveSite, show, status, storedSave, storeInventory, tapObject, textOf, until } from './support.mjs';

let site;
before(async () => {
  site = await serveSite();
});
after(() => site.stop());


// The records in IndexedDB, sorted by key.
const storedRecords = async (page) => (await storedSave(page)).records;

async function playALittle(page) {
  for (let i = 0; i < 15; ++i) await tapObject(page, 'TapButton');
  await until(() => pref(page, 'int', 'totalClick'), (v) => v === '15', { what: '15 taps' });
  await tapObject(page, 'NavStore');
  await until(() => scene(page), (s) => s === 2, { what: 'the store' });
  await page.evaluate(() => window.casesim.setpref('float', 'moneyValue', 100));
  await tapObject(page, 'Pack0Buy');
  await until(() => pref(page, 'float', 'kestrinPoint'), (v) => Number(v) > 5000, { what: 'a pack bought' });
  await saved(page);
}

// Downloads the save through the menu, as a player would.
async function exportByMenu(page) {
  await page.click('#menu-button');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#export-save')]);
  const file = path.join(tmpdir(), `casesim-export-${process.pid}-${Date.now()}.json`);
  await download.saveAs(file);
  return file;
}

async function importByMenu(page, file, { accept = true } = {}) {
  page.once('dialog', (d) => (accept ? d.accept() : d.dismiss()));
  await page.click('#menu-button');
  await page.setInputFiles('#import-file', file);
}

test('after a reload everything is still there', async () => {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url);
    await playALittle(page);
    const before = await exportSave(page);
    await reload(page);
    assert.equal(await scene(page), 0);
    assert.equal(await exportSave(page), before);
    assert.equal(await pref(page, 'int', 'totalClick'), '15');
    assert.equal(textOf(await show(page, 'ClickerManager.moneyStatusTxt')), `$${Number(await pref(page, 'float', 'moneyValue')).toFixed(2)}`);
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});

test('a closed and reopened browser keeps the save', async () => {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url);
    for (let i = 0; i < 7; ++i) await tapObject(page, 'TapButton');
    await until(() => pref(page, 'int', 'totalClick'), (v) => v === '7', { what: '7 taps' });
    const first = await exportSave(page);
    // Closing the window gives the page no time of its own: what reached storage is what stays.
    await saved(page);
    const page2 = await openGame(await profile.reopen(), site.url);
    assert.equal(await exportSave(page2), first);
  } finally {
    await profile.close();
  }
});

test('an exported save imported into a fresh profile restores the game', async () => {
  const source = await freshProfile();
  const target = await freshProfile();
  try {
    const page = await openGame(source.context, site.url);
    await playALittle(page);
    // Values a damaged or old store may hold travel exactly too, but for those out of their key's
    // range, which the export writes as the game reads them: 0 for the non-finite ones, the largest
    // amount a save keeps (1e12) for a total beyond it.
    await page.evaluate(() => {
      const c = window.casesim;
      c.setpref('float', 'offer', 'nan');
      c.setpref('float', 'scrollXPos', '-0');
      c.setpref('float', 'item7Value', '1e-45');
      c.setpref('float', 'item8Value', '-inf');
      c.setpref('float', 'totalEarnedMoney', '3.40282347e38');
      c.setpref('int', 'caseCount', -2147483648);
    });
    await page.evaluate(() => window.casesim.nextFrame());
    await saved(page);
    const file = await exportByMenu(page);
    const exported = readFileSync(file, 'utf8');
    assert.equal(exported, await exportSave(page));
    assert.equal(JSON.parse(exported).game, 'casesim');

    const fresh = await openGame(target.context, site.url);
    assert.equal(await pref(fresh, 'int', 'totalClick'), 'absent');
    const reloaded = fresh.waitForEvent('load');
    await importByMenu(fresh, file);
    await reloaded;
    await fresh.waitForFunction(() => window.casesim !== undefined);
    await fresh.evaluate(() => window.casesim.ready);
    assert.equal(await exportSave(fresh), exported);
    assert.equal(await pref(fresh, 'int', 'totalClick'), '15');
    for (const [type, key, value] of [
      ['float', 'offer', '0'],
      ['float', 'scrollXPos', '-0'],
      ['float', 'item7Value', '1.40129846e-45'],
      ['float', 'item8Value', '0'],
      ['float', 'totalEarnedMoney', '9.99999996e+11'],
      ['int', 'caseCount', '-2147483648'],
    ])
      assert.equal(await pref(fresh, type, key), value, key);
    assert.deepEqual(fresh.errors, []);
  } finally {
    await source.close();
    await target.close();
  }
});

const DAMAGED = [
  ['not JSON at all', 'this is not a save'],
  ['JSON of something else', '{"hello": "world"}'],
  ['a save of a newer version', '{"game":"casesim","version":2,"records":{}}'],
  ['records that are a list', '{"game":"casesim","version":1,"records":[]}'],
  ['an unknown key', '{"game":"casesim","version":1,"records":{"cheatMode":{"t":"i","v":1}}}'],
  ['a key with the wrong type', '{"game":"casesim","version":1,"records":{"moneyValue":{"t":"i","v":5}}}'],
  ['a value of the wrong kind', '{"game":"casesim","version":1,"records":{"totalClick":{"t":"i","v":"many"}}}'],
  ['an int beyond 32 bits', '{"game":"casesim","version":1,"records":{"totalClick":{"t":"i","v":4294967296}}}'],
  ['a fraction where a whole number belongs', '{"game":"casesim","version":1,"records":{"rankNumber":{"t":"i","v":1.5}}}'],
  ['an item number with a leading zero', '{"game":"casesim","version":1,"records":{"item01":{"t":"i","v":1000}}}'],
  ['an entry without its value', '{"game":"casesim","version":1,"records":{"moneyValue":{"t":"f"}}}'],
];

test('a damaged import is refused with a message and the save is kept', async () => {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url);
    await playALittle(page);
    const before = await exportSave(page);
    const stored = await storedRecords(page);
    for (const [what, text] of DAMAGED) {
      const file = path.join(tmpdir(), `casesim-damaged-${process.pid}.json`);
      writeFileSync(file, text);
      await importByMenu(page, file);
      await until(() => status(page), (s) => s.message.includes('not imported'), { what: `the refusal of ${what}` });
      assert.equal(await exportSave(page), before, what);
      await page.click('#notice-close');
    }
    await saved(page);
    assert.deepEqual(await storedRecords(page), stored);
    await reload(page);
    assert.equal(await exportSave(page), before);
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});

test('a save that cannot be read is kept as it was and the game runs without saving', async () => {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url);
    await playALittle(page);
    // Damage the block of the game's counters the way a broken browser profile might.
    await page.evaluate(
      () =>
        new Promise((resolve) => {
          const open = indexedDB.open('casesim');
          open.onsuccess = () => {
            const tx = open.result.transaction('blocks', 'readwrite');
            tx.objectStore('blocks').put('garbage', 0);
            tx.oncomplete = () => {
              open.result.close();
              resolve();
            };
          };
        }),
    );
    const damaged = await storedRecords(page);
    await reload(page);
    const shown = await status(page);
    assert.equal(shown.readOnly, true);
    assert.match(shown.message, /could not be read/);
    assert.ok(await page.isVisible('#notice'));
    for (let i = 0; i < 5; ++i) await tapObject(page, 'TapButton');
    await until(() => pref(page, 'int', 'totalClick'), (v) => v === '5', { what: 'the taps of this session' });
    await page.waitForTimeout(300);
    assert.deepEqual(await storedRecords(page), damaged);
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});

test('the store holds an inventory of 100,000 items across a reload', async () => {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url, '?paused');
    const n = 100000;
    const started = Date.now();
    await storeInventory(page, n);
    await saved(page);
    const savedIn = Date.now() - started;
    const records = await storedRecords(page);
    assert.ok(records.length >= 2 * n + 1, `${records.length} records stored`);

    const reloadStarted = Date.now();
    await reload(page);
    const loadedIn = Date.now() - reloadStarted;
    assert.equal(await pref(page, 'int', 'itemCount'), String(n));
    assert.equal(await pref(page, 'int', `item${n}`), String(1000 * (n % 17)));
    assert.equal(await pref(page, 'float', 'item99999Value'), String(999 / 8));
    // The inventory scene lists them all; paused, its load is taken by the frames run here.
    await page.evaluate(async () => {
      const loaded = window.casesim.load(3);
      window.casesim.frames(2);
      await loaded;
    });
    assert.equal(await scene(page), 3);
    // The start keeps the save as read among the backups, as one record beside the game.
    const backupMs = await page.evaluate(async () => {
      while (performance.getEntriesByName('casesim-backup').length === 0) await new Promise((r) => setTimeout(r, 20));
      return performance.getEntriesByName('casesim-backup')[0].duration;
    });
    console.log(`# 200,001 keys: written in ${savedIn} ms, page reloaded with them in ${loadedIn} ms, backup kept in ${Math.round(backupMs)} ms`);
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});

test('a second page of the game plays without saving', async () => {
  const profile = await freshProfile();
  try {
    const first = await openGame(profile.context, site.url);
    const second = await profile.context.newPage();
    second.errors = [];
    second.on('pageerror', (e) => second.errors.push(e));
    await second.goto(site.url);
    await second.waitForFunction(() => window.casesim !== undefined);
    const shown = await status(second);
    assert.equal(shown.readOnly, true);
    assert.match(shown.message, /another tab/);
    assert.equal((await status(first)).readOnly, false);
  } finally {
    await profile.close();
  }
});
