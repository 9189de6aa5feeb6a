// Saving that heals: on a disk that fills up the browser refuses the game's writes (and may close
// the save's database); the game keeps everything in memory, asks the player to export while it
// lasts, and once there is room again saves it all, a paid opening's win included.
//
// The profile lives on a small tmpfs mounted for the test (CI runs as root). Where mounting is not
// allowed the test is skipped and says so: cutting the site's quota instead (CDP
// Storage.overrideQuotaForOrigin, even to one byte) does not make Chromium refuse these writes.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, statfsSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launchKillable } from './killed_browser.mjs';
import { chooseCase, pref, reload, saved, serveSite, show, status, storedSave, until } from './support.mjs';

let site;
before(async () => {
  site = await serveSite();
});
after(() => site?.stop());

const DISK_BYTES = 48 * 2 ** 20;

function tryMount(folder) {
  try {
    execFileSync('mount', ['-t', 'tmpfs', '-o', `size=${DISK_BYTES}`, 'tmpfs', folder], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

// Fills what is left of the disk at `folder` and keeps it full, as the browser's own clean-up
// (a database it closes and reopens) gives room back as it goes; returns what gives the room back.
function fillDisk(folder) {
  const fillers = [];
  const topUp = () => {
    const { bavail, bsize } = statfsSync(folder);
    if (bavail === 0) return;
    const filler = path.join(folder, `filler${fillers.length}`);
    fillers.push(filler);
    try {
      writeFileSync(filler, Buffer.alloc(bavail * bsize));
    } catch (error) {
      if (error.code !== 'ENOSPC') throw error;
    }
  };
  topUp();
  const timer = setInterval(topUp, 50);
  return () => {
    clearInterval(timer);
    for (const filler of fillers) rmSync(filler, { force: true });
  };
}

async function openOn(context, query) {
  const page = context.pages().find((p) => p.url().startsWith(site.url)) ?? (await context.newPage());
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e));
  await page.goto(`${site.url}${query}`);
  await page.waitForFunction(() => window.casesim !== undefined, null, { timeout: 30000 });
  await page.evaluate(() => window.casesim.ready);
  return page;
}

test('a full disk stops saving, the player is asked to export, and once there is room everything played is saved', async (t) => {
  const folder = mkdtempSync(path.join(tmpdir(), 'casesim-disk-'));
  if (!tryMount(folder)) {
    rmSync(folder, { recursive: true, force: true });
    t.skip('no tmpfs could be mounted for the profile (not root?): a full disk cannot be made here');
    return;
  }
  let browser;
  try {
    browser = await launchKillable(folder);
    const page = await openOn(browser.context, '?nosw&seed=5');
    // A player with an inventory of a few blocks, saved.
    await page.evaluate(async () => {
      const c = window.casesim;
      for (let i = 1; i <= 5000; ++i) {
        c.setpref('int', `item${i}`, 1000 * (i % 17) + (i % 7));
        c.setpref('float', `item${i}Value`, (i % 1000) / 8);
      }
      c.setpref('int', 'itemCount', 5000);
      c.setpref('int', 'totalClick', 10);
      await c.nextFrame();
      await c.saved();
    });

    const spaceBack = fillDisk(folder);
    // Play while nothing can be written: a change to every card (more than the last pages of the
    // files on disk hold), a tap, and a paid opening to its reveal.
    await page.evaluate(async () => {
      const c = window.casesim;
      for (let i = 1; i <= 5000; ++i) c.setpref('float', `item${i}Value`, (i % 1000) / 4);
      c.setpref('int', 'totalClick', 11);
      await c.nextFrame();
    });
    const failing = await until(() => status(page), (s) => s.message.startsWith('Saving failed'), { what: 'the first failure' });
    const a = 4;
    await chooseCase(page, a);
    const cost = Number(await show(page, `CaseOpener.caseCosts[${a}]`));
    const kp = Number(await pref(page, 'float', 'kestrinPoint'));
    assert.equal(await page.evaluate(() => window.casesim.tap('CaseOpener.unlockButton')), null);
    await until(() => pref(page, 'int', 'itemCount'), (v) => v === '5001', { what: 'the reveal', timeout: 30000 });
    const won = await pref(page, 'int', 'item5001');
    assert.equal(Number(await pref(page, 'float', 'kestrinPoint')), kp - cost);

    // Writes keep failing: the notice asks for an export, and its button makes one.
    const stuck = await until(() => status(page), (s) => s.message.startsWith('Saving keeps failing'), { what: 'the request to export' });
    assert.match(stuck.message, /Export your save now/);
    assert.equal(await page.textContent('#notice-action'), 'Export save');
    const exported = await page.evaluate(() => {
      const names = [];
      HTMLAnchorElement.prototype.click = function click() {
        names.push(this.download);
      };
      document.getElementById('notice-action').click();
      return names;
    });
    assert.match(exported[0], /^casesim-save-\d{4}-\d\d-\d\d\.json$/);
    t.diagnostic(`while the disk was full: "${failing.message}"`);

    await spaceBack();
    await until(() => status(page), (s) => s.message === '', { what: 'saving to work again', timeout: 30000 });
    await saved(page);
    const stored = await storedSave(page);
    const record = (key) => stored.records.find(([k]) => k === key)?.[1].v;
    assert.equal(record('itemCount'), 5001);
    assert.equal(String(record('item5001')), won);
    assert.equal(record('item4999Value'), 999 / 4);

    await reload(page);
    assert.equal(await pref(page, 'int', 'itemCount'), '5001');
    assert.equal(await pref(page, 'int', 'item5001'), won);
    assert.equal(await pref(page, 'int', 'totalClick'), '11');
    assert.equal(await pref(page, 'int', 'pendingCase'), '-1');
    assert.equal(Number(await pref(page, 'float', 'kestrinPoint')), kp - cost);
    assert.equal(await pref(page, 'int', 'totalCaseOpened'), '1');
    assert.deepEqual(page.errors, []);
  } finally {
    await browser?.close();
    execFileSync('umount', [folder]);
    rmSync(folder, { recursive: true, force: true });
  }
});
