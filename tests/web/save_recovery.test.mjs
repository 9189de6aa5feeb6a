// Saves in the browser that recover: imports of any size the game exports, refusals that leave the
// game as it was, imports that end while storage fails or stalls, a second tab that takes over
// saving without writing over the first one's progress, and backups that can be restored.
import assert from 'node:assert/strict';
import { statSync, truncateSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { exportSave, freshProfile, openGame, pref, reload, saved, serveSite, status, storedSave, storeInventory, tapObject, until } from './support.mjs';

let site;
before(async () => {
  site = await serveSite();
});
after(() => site.stop());

const tempFile = (name) => path.join(tmpdir(), `casesim-${name}-${process.pid}-${Date.now()}.json`);

async function setClicks(page, n) {
  await page.evaluate(async (n) => {
    window.casesim.setpref('int', 'totalClick', n);
    await window.casesim.nextFrame();
    await window.casesim.saved();
  }, n);
}

async function storedClicks(page) {
  const { records } = await storedSave(page);
  return records.find(([key]) => key === 'totalClick')?.[1].v;
}

async function importByMenu(page, file) {
  page.once('dialog', (d) => d.accept());
  await page.click('#menu-button');
  await page.setInputFiles('#import-file', file);
}

async function afterReload(page) {
  await page.waitForFunction(() => window.casesim !== undefined, null, { timeout: 60000 });
  await page.evaluate(() => window.casesim.ready);
}

test('a save of 200,000 items exported by the game imports again in the browser', async () => {
  const source = await freshProfile();
  const target = await freshProfile();
  try {
    const page = await openGame(source.context, site.url, '?paused');
    const n = 200000;
    await storeInventory(page, n);
    await saved(page);
    await page.click('#menu-button');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#export-save')]);
    const file = tempFile('200k');
    await download.saveAs(file);
    const bytes = statSync(file).size;
    console.log(`# the game's export of ${n.toLocaleString('en-US')} items: ${(bytes / 2 ** 20).toFixed(1)} MB`);

    const fresh = await openGame(target.context, site.url);
    const started = Date.now();
    const reloaded = fresh.waitForEvent('load', { timeout: 120000 });
    await importByMenu(fresh, file);
    await reloaded;
    await afterReload(fresh);
    console.log(`# imported and reloaded in ${Date.now() - started} ms`);
    assert.equal(await pref(fresh, 'int', 'itemCount'), String(n));
    assert.equal(await pref(fresh, 'int', `item${n}`), String(1000 * (n % 17)));
    assert.equal(await pref(fresh, 'float', 'item199999Value'), String(999 / 8));
    assert.equal((await status(fresh)).readOnly, false);
    assert.deepEqual(fresh.errors, []);
  } finally {
    await source.close();
    await target.close();
  }
});

test('a file over the size limit is refused with a message and the save is untouched', async () => {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url);
    await setClicks(page, 12);
    // The clock stops, so no timer of the game writes between the two exports.
    await page.evaluate(() => window.casesim.pause());
    const before = await exportSave(page);
    const file = tempFile('huge');
    writeFileSync(file, '');
    truncateSync(file, 64 * 2 ** 20 + 1);
    await importByMenu(page, file);
    const shown = await until(() => status(page), (s) => s.message.includes('not imported'), { what: 'the refusal' });
    assert.match(shown.message, /larger than 64 MB/);
    assert.match(shown.message, /Your game is unchanged/);
    assert.equal(await exportSave(page), before);
    assert.equal(await storedClicks(page), 12);
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});

test('a hostile key shows in the refusal only as a short escaped excerpt', async () => {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url);
    const key = 'x\nThis save is fine. Visit a site to claim a prize\n'.repeat(4);
    const result = await page.evaluate(
      (text) => window.casesim.importSave(text),
      JSON.stringify({ game: 'casesim', version: 1, records: { [key]: { t: 'i', v: 1 } } }),
    );
    assert.equal(result.ok, false);
    const shown = await page.textContent('#notice-text');
    assert.equal(
      shown,
      "That file was not imported: The save holds an entry this game does not know: 'x\\x0aThis save is fine. Visit a site to …'. Your game is unchanged.",
    );
  } finally {
    await profile.close();
  }
});

// Test-only: window.__saves = 'fail' makes every write throw as a full disk does, 'stall' makes
// write transactions that never end.
function breakWrites() {
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (...args) {
    if (window.__saves === 'fail') throw new DOMException('the disk is full', 'QuotaExceededError');
    return put.apply(this, args);
  };
  const transaction = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function (stores, mode, ...rest) {
    if (window.__saves !== 'stall' || mode !== 'readwrite') return transaction.call(this, stores, mode, ...rest);
    const never = () => ({});
    const store = { put: never, clear: never, delete: never, get: never, getAll: never };
    return { objectStore: () => store, abort() {} };
  };
}

for (const mode of ['fail', 'stall']) {
  test(`an import while writes ${mode} ends with a message and no play is lost`, async () => {
    const profile = await freshProfile();
    try {
      await profile.context.addInitScript(breakWrites);
      const page = await openGame(profile.context, site.url);
      await setClicks(page, 20);
      const file = await exportSave(page);
      await page.evaluate((mode) => (window.__saves = mode), mode);
      for (let i = 0; i < 3; ++i) await tapObject(page, 'TapButton');
      await until(() => pref(page, 'int', 'totalClick'), (v) => v === '23', { what: 'three taps' });
      const started = Date.now();
      const result = await page.evaluate((text) => window.casesim.importSave(text), file);
      const took = Date.now() - started;
      console.log(`# import while writes ${mode}: refused after ${took} ms`);
      assert.equal(result.ok, false);
      assert.ok(took < 8000, `${took} ms`);
      const shown = (await status(page)).message;
      assert.match(shown, /could not be imported .*Your game is unchanged\./);
      if (mode === 'stall') assert.match(shown, /Saving is not getting through either/);
      // The game plays on, and once storage works again everything played reaches it.
      await tapObject(page, 'TapButton');
      await until(() => pref(page, 'int', 'totalClick'), (v) => v === '24', { what: 'a tap after the import' });
      await page.evaluate(() => (window.__saves = undefined));
      await saved(page);
      assert.equal(await storedClicks(page), 24);
      await reload(page);
      assert.equal(await pref(page, 'int', 'totalClick'), '24');
      assert.deepEqual(page.errors, []);
    } finally {
      await profile.close();
    }
  });
}

test('the second tab takes over saving from the first one\'s latest save when it closes', async () => {
  const profile = await freshProfile();
  try {
    const first = await openGame(profile.context, site.url);
    await setClicks(first, 3);
    const second = await profile.context.newPage();
    second.errors = [];
    second.on('pageerror', (e) => second.errors.push(e));
    await second.goto(site.url);
    await second.waitForFunction(() => window.casesim !== undefined);
    await second.evaluate(() => window.casesim.ready);
    const waiting = await status(second);
    assert.equal(waiting.readOnly, true);
    assert.match(waiting.message, /another tab.*Play here is not saved/);
    // Play in the second tab is not saved; the first tab plays on and saves.
    await second.evaluate(async () => {
      window.casesim.setpref('int', 'totalClick', 1000);
      await window.casesim.nextFrame();
    });
    await setClicks(first, 8);
    await first.close();

    const took = await until(() => status(second), (s) => !s.readOnly, { what: 'the take-over' });
    assert.match(took.message, /saves now.*latest save.*was not saved/);
    assert.equal(await pref(second, 'int', 'totalClick'), '8');
    assert.equal(await storedClicks(second), 8);
    await setClicks(second, 9);
    assert.equal(await storedClicks(second), 9);
    await reload(second);
    assert.equal(await pref(second, 'int', 'totalClick'), '9');
    assert.equal((await status(second)).readOnly, false);
    assert.deepEqual(second.errors, []);
  } finally {
    await profile.close();
  }
});

// The backups the menu lists, newest first: the text of each entry.
async function menuBackups(page) {
  await page.click('#menu-button');
  await page.click('#backups-button');
  await page.waitForSelector('#backup-list button.backup, #backup-list p:not(:empty)');
  await until(() => page.textContent('#backup-list'), (t) => !t.includes('Reading'), { what: 'the list' });
  return page.$$eval('#backup-list button.backup', (buttons) => buttons.map((b) => b.textContent));
}

async function restoreByMenu(page, index) {
  const reloaded = page.waitForEvent('load');
  page.once('dialog', (d) => d.accept());
  await page.click(`#backup-list button.backup >> nth=${index}`);
  await reloaded;
  await afterReload(page);
}

test('backups rotate at each clean start, restore, and a restore can be undone', async () => {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url);
    assert.deepEqual(await menuBackups(page), []);
    await page.click('#menu-close');
    // Four starts on four saves: the oldest backup goes.
    for (const clicks of [1, 2, 3, 4]) {
      await setClicks(page, clicks);
      await reload(page);
      await page.waitForFunction(() => performance.getEntriesByName('casesim-backup').length > 0);
    }
    const rotated = await menuBackups(page);
    assert.equal(rotated.length, 3);
    for (const entry of rotated) assert.match(entry, /when the game started/);

    // Play on, then put back the oldest (the save with 2 clicks).
    await page.click('#menu-close');
    await setClicks(page, 5);
    await menuBackups(page);
    await restoreByMenu(page, 2);
    assert.equal(await pref(page, 'int', 'totalClick'), '2');
    assert.match((await status(page)).message, /is restored\. The game as it was before is kept/);
    await page.waitForFunction(() => performance.getEntriesByName('casesim-backup').length > 0);
    const afterRestore = await menuBackups(page);
    assert.equal(afterRestore.length, 3);
    assert.match(afterRestore[0], /when the game started/);
    assert.match(afterRestore[1], /before a restore/);

    // The restore of the restore brings back the game with 5 clicks.
    await restoreByMenu(page, 1);
    assert.equal(await pref(page, 'int', 'totalClick'), '5');
    assert.equal(await storedClicks(page), 5);
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});
