// Backups that outlive the save: they live apart from the save's database, so a browser killed in
// the middle of moving an older save into blocks never loses it (Chromium used to find its
// database damaged and delete it, backups and all), and a save database the browser lost leaves
// backups that put the game back.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launchKillable } from './killed_browser.mjs';
import { freshProfile, openGame, pref, reload, saved, serveSite, status, storedSave, until } from './support.mjs';

let site;
before(async () => {
  site = await serveSite();
});
after(() => site?.stop());

const KILLS = 50;

// The save of an older version: IndexedDB version 2, one record a key, `items` items.
function olderSave(items) {
  const records = [
    ['itemCount', { t: 'i', v: items }],
    ['totalClick', { t: 'i', v: 0 }],
    ['kestrinPoint', { t: 'f', v: 5000 }],
  ];
  for (let i = 1; i <= items; ++i) {
    records.push([`item${i}`, { t: 'i', v: 1000 * (i % 17) + (i % 7) }]);
    records.push([`item${i}Value`, { t: 'f', v: (i % 1000) / 8 }]);
  }
  return records;
}
const byKey = (records) => [...records].sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));

// Writes `records` as such a save keeps them: into a new one, or with `into` the one there.
function writeOlderSave(page, records, { into = false } = {}) {
  return page.evaluate(
    ([records, into]) =>
      new Promise((resolve, reject) => {
        const open = into ? indexedDB.open('casesim') : indexedDB.open('casesim', 2);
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
    [records, into],
  );
}

// The database's object stores; none when the browser made it anew.
function objectStores(page) {
  return page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open('casesim');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const names = [...open.result.objectStoreNames];
          open.result.close();
          resolve(names);
        };
      }),
  );
}

// A digest of records [key, {t, v}] in key order, alike in the page and here.
async function digestOf(records) {
  const text = JSON.stringify([...records].sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0)));
  const bytes = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text));
  return Buffer.from(bytes).toString('hex');
}

// What the older layout's records hold as the page finds them, as { count, digest, blocks, layout }:
// the digest is made in the page, so 10,000 records need not cross to the test.
function olderRecords(page) {
  return page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open('casesim');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result;
          const tx = db.transaction(['prefs', 'blocks', 'meta'], 'readonly');
          const [keys, values, blocks, layout] = [tx.objectStore('prefs').getAllKeys(), tx.objectStore('prefs').getAll(), tx.objectStore('blocks').count(), tx.objectStore('meta').get('layout')];
          tx.oncomplete = async () => {
            db.close();
            const records = keys.result.map((k, i) => [k, values.result[i]]).sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
            const bytes = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(JSON.stringify(records)));
            const digest = [...new Uint8Array(bytes)].map((b) => b.toString(16).padStart(2, '0')).join('');
            resolve({ count: records.length, digest, blocks: blocks.result, layout: layout.result });
          };
        };
      }),
  );
}

// How many backups the page's shelf lists.
const shelfCount = (page) =>
  page.evaluate(async () => {
    const { openShelf } = await import('/backup_shelf.js');
    return (await (await openShelf('casesim')).list()).length;
  });

test(`a browser killed ${KILLS} times while an older save moves into blocks keeps the save whole every time`, async () => {
  const folder = mkdtempSync(path.join(tmpdir(), 'casesim-kills-'));
  let browser;
  try {
    const records = olderSave(5000);
    browser = await launchKillable(folder);
    let blank = await browser.context.newPage();
    await blank.goto(`${site.url}manifest.webmanifest`);
    await writeOlderSave(blank, records);
    const started = Date.now();
    const lost = [];
    for (let kill = 1; kill <= KILLS; ++kill) {
      // A save that differs from the last one kept, so that every start writes a backup of it
      // while the move runs, as a player's next visit does.
      const expected = records.map(([k, v]) => (k === 'totalClick' ? [k, { t: 'i', v: kill }] : [k, v]));
      await writeOlderSave(blank, [['totalClick', { t: 'i', v: kill }]], { into: true });
      const moving = await browser.context.newPage();
      await moving.goto(`${site.url}?migration=hold&nosw`);
      const held = await moving.waitForFunction(() => performance.getEntriesByName('casesim-migration-held')[0]?.detail, null, { timeout: 30000 });
      const { written, of } = await held.jsonValue();
      assert.ok(written > 0 && written < of, `${written} of ${of} blocks written before the kill`);
      await browser.kill();

      browser = await launchKillable(folder);
      blank = await browser.context.newPage();
      await blank.goto(`${site.url}manifest.webmanifest`);
      if ((await objectStores(blank)).length === 0) {
        lost.push(`kill ${kill}: the database was made anew`);
        await writeOlderSave(blank, records);
        continue;
      }
      const stored = await olderRecords(blank);
      if (stored.layout !== undefined || stored.blocks > 0) lost.push(`kill ${kill}: half-moved, layout ${stored.layout}`);
      else if (stored.digest !== (await digestOf(expected))) lost.push(`kill ${kill}: ${stored.count} of ${expected.length} records, not as they were`);
      if ((await shelfCount(blank)) === 0) lost.push(`kill ${kill}: no backup on the shelf`);
    }
    console.log(`# ${KILLS} kills during the move in ${((Date.now() - started) / 1000).toFixed(1)} s, ${lost.length} losses`);
    assert.deepEqual(lost, []);

    // Unheld, the move completes and the game holds every record.
    const page = await browser.context.newPage();
    await page.goto(`${site.url}?nosw`);
    await page.waitForFunction(() => window.casesim !== undefined, null, { timeout: 30000 });
    await page.evaluate(() => window.casesim.ready);
    assert.equal(await pref(page, 'int', 'totalClick'), String(KILLS));
    assert.equal(await pref(page, 'float', 'item4999Value'), String(999 / 8));
    await saved(page);
    const moved = await storedSave(page);
    assert.equal(moved.layout, 2);
    const items = (list) => list.filter(([k]) => k.startsWith('item'));
    assert.deepEqual(items(moved.records), byKey(items(records)));
  } finally {
    await browser?.close();
    rmSync(folder, { recursive: true, force: true });
  }
});

// The backups the menu lists, newest first: the text of each entry.
async function menuBackups(page) {
  await page.click('#menu-button');
  await page.click('#backups-button');
  await until(() => page.textContent('#backup-list'), (t) => t !== '' && !t.includes('Reading'), { what: 'the list' });
  return page.$$eval('#backup-list button.backup', (buttons) => buttons.map((b) => b.textContent));
}

// Adds to the older save's database a backup as older versions kept it there: `records` plain.
function writeLegacyBackup(page, records, reason) {
  return page.evaluate(
    async ([records, reason]) => {
      const { encodeRecords, fingerprint } = await import('/saves.js');
      const bytes = encodeRecords(records.map(([k]) => k), records.map(([, v]) => v));
      const header = { id: 1, at: Date.UTC(2026, 0, 2), reason, count: records.length, size: bytes.length, fingerprint: fingerprint(bytes), inBlocks: false };
      await new Promise((resolve, reject) => {
        const open = indexedDB.open('casesim');
        open.onsuccess = () => {
          const tx = open.result.transaction(['backups', 'backupList'], 'readwrite');
          tx.objectStore('backups').put(bytes, 1);
          tx.objectStore('backupList').put(header, 1);
          tx.oncomplete = () => {
            open.result.close();
            resolve();
          };
          tx.onabort = () => reject(tx.error);
        };
        open.onerror = () => reject(open.error);
      });
    },
    [records, reason],
  );
}

function deleteDatabase(page, name) {
  return page.evaluate(
    (name) =>
      new Promise((resolve, reject) => {
        const r = indexedDB.deleteDatabase(name);
        r.onsuccess = () => resolve();
        r.onerror = () => reject(r.error);
        r.onblocked = () => reject(new Error('the database is still open'));
      }),
    name,
  );
}

// An engine that cannot write files of the site's own from a page (as WebKit before 2025).
function withoutFileWrites() {
  delete FileSystemFileHandle.prototype.createWritable;
}

for (const shelf of ['files', 'database']) {
  test(`the backups move out of the save's database and outlive its loss, the newest from before it kept until restored or let go (${shelf})`, async () => {
    const profile = await freshProfile();
    try {
      if (shelf === 'database') await profile.context.addInitScript(withoutFileWrites);
      const blank = await profile.context.newPage();
      await blank.goto(`${site.url}manifest.webmanifest`);
      await writeOlderSave(blank, [['totalClick', { t: 'i', v: 3 }]]);
      await writeLegacyBackup(blank, [['totalClick', { t: 'i', v: 2 }]], 'import');

      let page = await openGame(profile.context, site.url, '?nosw');
      await page.waitForFunction(() => performance.getEntriesByName('casesim-backup').length > 0);
      assert.equal(await pref(page, 'int', 'totalClick'), '3');
      const listed = await menuBackups(page);
      assert.equal(listed.length, 2);
      assert.match(listed[0], /when the game started/);
      assert.match(listed[1], /before an import/);
      await saved(page);
      const emptied = await page.evaluate(
        () =>
          new Promise((resolve) => {
            const open = indexedDB.open('casesim');
            open.onsuccess = () => {
              const count = open.result.transaction('backupList').objectStore('backupList').count();
              count.onsuccess = () => {
                open.result.close();
                resolve(count.result);
              };
            };
          }),
      );
      assert.equal(emptied, 0, 'the save\'s database keeps no backups once they are on the shelf');
      await page.close();

      // The browser loses the save's database: the backups are still there, and the player hears so.
      await deleteDatabase(blank, 'casesim');
      page = await openGame(profile.context, site.url, '?nosw');
      await until(() => status(page), (s) => s.message.includes('backups of an earlier one are kept'), { what: 'the notice' });
      assert.equal(await pref(page, 'int', 'totalClick'), 'absent');
      // Three more starts on the new game rotate the older backups out, but not the newest one
      // from before the loss.
      for (const clicks of [21, 22, 23]) {
        await page.evaluate(async (n) => {
          window.casesim.setpref('int', 'totalClick', n);
          await window.casesim.nextFrame();
          await window.casesim.saved();
        }, clicks);
        await reload(page);
        await page.waitForFunction(() => performance.getEntriesByName('casesim-backup').length > 0);
      }
      const kept = await menuBackups(page);
      assert.equal(kept.length, 4);
      assert.equal(kept.filter((t) => t.includes('kept from before your save was lost')).length, 1);
      assert.match(kept[3], /when the game started, kept from before your save was lost/);
      if (shelf === 'database') {
        // The player may let it go instead.
        page.once('dialog', (d) => d.accept());
        await page.click('#backup-list button.let-go');
        await until(() => page.$$eval('#backup-list button.backup', (b) => b.length), (n) => n === 3, { what: 'the list without it' });
        assert.equal(await page.$$eval('#backup-list button.let-go', (b) => b.length), 0);
        await page.click('#menu-close');
        await reload(page);
        assert.equal((await menuBackups(page)).filter((t) => t.includes('before your save was lost')).length, 0);
        assert.deepEqual(page.errors, []);
        return;
      }
      const reloaded = page.waitForEvent('load');
      page.once('dialog', (d) => d.accept());
      await page.click('#backup-list button.backup >> nth=3');
      await reloaded;
      await page.waitForFunction(() => window.casesim !== undefined);
      await page.evaluate(() => window.casesim.ready);
      assert.equal(await pref(page, 'int', 'totalClick'), '3');
      await reload(page);
      assert.equal(await pref(page, 'int', 'totalClick'), '3');
      // Restored, it rotates as any other.
      assert.equal((await menuBackups(page)).filter((t) => t.includes('before your save was lost')).length, 0);
      assert.equal(await page.evaluate(async () => (await (await import('/backup_shelf.js')).openShelf('casesim')).kind), shelf);
      assert.deepEqual(page.errors, []);
    } finally {
      await profile.close();
    }
  });
}
