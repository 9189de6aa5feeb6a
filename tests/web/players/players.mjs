// What a player meets, played on one browser engine (engines.mjs): one body for all three, each
// engine's file (ENGINE.test.mjs here) runs it on its own browser. Tests that must not share a
// save serve the site on a port of their own: another origin, so another storage.
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync, appendFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { after, before, test as nodeTest } from 'node:test';
import { launch } from '../engines.mjs';
import { root, serveSite, siteDir, textOf, until } from '../support.mjs';

const UPDATE_NOTICE = 'A new version of the game is ready. It starts in a moment.';
const flag = (shown, name) => new RegExp(`${name}=(true|false)`).exec(shown)?.[1] === 'true';
const amountOf = (text) => Number(/-?\d+(?:\.\d+)?/.exec(text.replace(',', '.'))[0]);

// A reading of a page that its own reload may cut: undefined then.
async function read(page, fn, arg) {
  try {
    return await page.evaluate(fn, arg);
  } catch {
    return undefined;
  }
}

// The game of this page, from its first painted frame on.
async function gameReady(page) {
  await until(() => read(page, () => window.casesim !== undefined), (v) => v === true, { what: 'the game hook', timeout: 60000 });
  await page.evaluate(() => window.casesim.ready.then(() => true));
}

const show = (page, q) => page.evaluate((q) => window.casesim.show(q), q);
const pref = (page, type, key) => page.evaluate(([t, k]) => window.casesim.pref(t, k), [type, key]);
const scene = (page) => page.evaluate(() => window.casesim.scene());
const status = (page) => page.evaluate(() => window.casesim.status());
const saved = (page) => page.evaluate(() => window.casesim.saved().then(() => true));

// A finger (or, where the driver has none, the mouse) on the middle of the named object.
async function tapObject(page, name) {
  const found = await page.evaluate((n) => window.casesim.object(n), name);
  if (!found.active) throw new Error(`${name} is not showing`);
  await page.tap(found.center.x, found.center.y);
}

// The browser moves the case screen's strip on its own: the page paints nothing meanwhile, and the
// strip stays on the engine's phase. Returns the layer as it then stands.
async function expectStripMovesAlone(page, paints, shot) {
  const shift = () => page.evaluate(() => getComputedStyle(document.querySelector('.screen-layer canvas')).transform);
  const first = await shift();
  await until(shift, (t) => t !== first, { what: 'the strip to move' });
  await page.screenshot(shot);
  assert.equal(await page.evaluate(() => window.casesim.paints()), paints, 'no paint while only the screen moved');
  const [later] = await page.evaluate(() => window.casesim.screens());
  assert.ok(Math.abs((((later.phase - later.engine) % 1) + 1.5) % 1 - 0.5) < 0.02, `the strip on the engine's phase (${later.phase}, ${later.engine})`);
  return later;
}

async function goTo(page, nav, index) {
  await tapObject(page, nav);
  await until(() => scene(page), (s) => s === index, { what: `scene ${index}` });
}

// The canvas's box, the page's viewport and the colours of a few points of the canvas.
const canvasSeen = (page) =>
  page.evaluate(() => {
    const canvas = document.getElementById('game');
    const box = canvas.getBoundingClientRect();
    const ctx = canvas.getContext('2d');
    const colours = new Set();
    for (let i = 1; i < 10; ++i) {
      const [r, g, b, a] = ctx.getImageData(Math.floor((canvas.width * i) / 10), Math.floor((canvas.height * i) / 10), 1, 1).data;
      colours.add(`${r},${g},${b},${a}`);
    }
    return { box: { x: box.x, y: box.y, w: box.width, h: box.height }, view: { w: innerWidth, h: innerHeight }, colours: colours.size };
  });

// The built site with the shell's main.js marked, assembled as the build assembles it: a
// version of the game the service worker sees as new.
function buildMarkedVersion(scratch, marker) {
  const shell = path.join(scratch, `shell-${marker}`);
  const site = path.join(scratch, `site-${marker}`);
  cpSync(path.join(root, 'apps/web/shell'), shell, { recursive: true });
  appendFileSync(path.join(shell, 'main.js'), `\nglobalThis.deployShell = '${marker}';\n`);
  cpSync(siteDir, site, { recursive: true });
  execFileSync(process.execPath, [path.join(root, 'apps/web/tools/assemble_site.mjs'), shell, site], { stdio: 'ignore' });
  return site;
}

// The site with a script first in its page that takes away what some engines lack.
function siteWithout(scratch) {
  const site = path.join(scratch, 'site-without');
  cpSync(siteDir, site, { recursive: true });
  const page = path.join(site, 'index.html');
  const strip = `<script>
    for (const [owner, name] of [[Navigator.prototype, 'locks'], [Navigator.prototype, 'vibrate'], [window, 'OffscreenCanvas'], [globalThis.StorageManager?.prototype, 'persist'], [globalThis.StorageManager?.prototype, 'persisted']])
      if (owner) delete owner[name];
    window.stripped = [navigator.locks, navigator.vibrate, window.OffscreenCanvas, navigator.storage?.persist].every((v) => v === undefined);
  </script>`;
  writeFileSync(page, readFileSync(page, 'utf8').replace('<head>', `<head>\n${strip}`));
  return site;
}

export function playerTests(engine) {
  // Each test is named after its engine too, for the counts (engine_counts.mjs) and the reader.
  const test = (name, body) => nodeTest(`${engine}: ${name}`, body);
  let browser;
  let scratch;
  before(async () => {
    scratch = mkdtempSync(path.join(tmpdir(), `casesim-players-${engine}-`));
    browser = await launch(engine);
  });
  after(async () => {
    await browser?.close();
    rmSync(scratch, { recursive: true, force: true });
  });

  // A page of the game on a site of its own, closed (with the site) after `body`.
  async function withGame(query, body, dir = siteDir) {
    const site = await serveSite(dir);
    try {
      const page = await browser.open(site.url + query);
      try {
        await gameReady(page);
        await body(page, site);
        assert.deepEqual(await page.errors(), []);
      } finally {
        await page.close();
      }
    } finally {
      site.stop();
    }
  }

  test('the game starts and paints its first frame', async () => {
    await withGame('', async (page) => {
      assert.equal(await scene(page), 0);
      assert.equal(textOf(await show(page, 'ClickerManager.moneyStatusTxt')), '$0.00');
      assert.equal(textOf(await show(page, 'MoneyManager.kestrinPointText')), '5000');
      const seen = await canvasSeen(page);
      assert.ok(seen.colours > 2, `the canvas shows ${seen.colours} colours`);
      assert.equal(await page.evaluate(() => document.getElementById('loading')), null, 'the loading line is gone');
      await page.screenshot('first-frame');
    });
  });

  test('a play loop by finger: coin, sound, upgrade, store pack, an opening to its reveal told aloud, a sort, a sale, kept across a reload', async () => {
    await withGame('?seed=11', async (page) => {
      // Sound waits for the first touch.
      assert.equal((await status(page)).sound, 'locked');
      for (let i = 0; i < 3; ++i) await tapObject(page, 'TapButton');
      await until(() => pref(page, 'int', 'totalClick'), (v) => v === '3', { what: 'three taps counted' });
      await until(() => status(page), (s) => s.sound === 'running' && s.played > 0, { what: 'the audio to start and click' });
      assert.equal(textOf(await show(page, 'ClickerManager.moneyStatusTxt')), '$0.03');

      // Money as 100 more taps would have earned it buys the first upgrade.
      await page.evaluate(() => {
        const c = window.casesim;
        // Put between two frames and the scene loaded again, so that its working copy of the
        // wallet is read anew.
        c.pause();
        c.setpref('float', 'moneyValue', 1.01);
        c.load(0);
        c.resume();
      });
      await until(() => show(page, 'ClickerManager.moneyUpgradeLvlCostTxt'), (v) => v === '"1.00$" color=#37D900FF', { what: 'the upgrade affordable' });
      await tapObject(page, 'TapUpgradeBuy');
      await until(() => show(page, 'ClickerManager.moneyUpdateLvlTxt'), (v) => textOf(v) === 'LVL.2', { what: 'level 2' });

      // A store pack for money.
      await goTo(page, 'NavStore', 2);
      await page.evaluate(() => window.casesim.setpref('float', 'moneyValue', 250));
      const value = Number(await show(page, 'StoreManager.kpValue'));
      await tapObject(page, 'Pack0Buy');
      await until(() => pref(page, 'float', 'kestrinPoint'), (v) => Number(v) === 5000 + value, { what: 'the KP bought' });

      // A paid opening rolls to its reveal, which the live region tells.
      await goTo(page, 'NavCases', 1);
      const cost = Number(await show(page, 'CaseOpener.caseCosts[0]'));
      await tapObject(page, 'UnlockButton');
      await until(() => show(page, 'CaseOpener.isCaseOpened'), (v) => v === 'true', { what: 'the opening' });
      assert.equal(Number(await pref(page, 'float', 'kestrinPoint')), 5000 + value - cost);
      await until(() => pref(page, 'int', 'itemCount'), (v) => v === '1', { what: 'the reveal', timeout: 30000 });
      const name = textOf(await show(page, 'WeaponRoll.weaponName'));
      const price = textOf(await show(page, 'WeaponRoll.weaponPriceTxt'));
      const tier = await show(page, 'WeaponRoll.weaponTier');
      const rarity = textOf(await show(page, 'WeaponRoll.weaponOddsTxt'));
      const live = await until(
        () => page.evaluate(() => [...document.querySelectorAll('#a11y-live p')].map((p) => p.textContent)),
        (lines) => lines.some((l) => l.startsWith('You unboxed')),
        { what: 'the reveal told' },
      );
      assert.ok(live.includes(`You unboxed ${name}, tier ${tier}, ${price}, ${rarity}`), live.join('\n'));
      assert.deepEqual(
        await page.evaluate(() => ['role', 'aria-live'].map((a) => document.getElementById('a11y-live').getAttribute(a))),
        ['status', 'polite'],
      );
      await page.screenshot('reveal');
      await tapObject(page, 'ReloadButton');
      await until(() => show(page, 'CaseOpener.isCaseOpened'), (v) => v === 'false', { what: 'the reloaded case scene' });

      // The inventory sorts by value and sells.
      await page.evaluate(() => {
        const c = window.casesim;
        c.setpref('int', 'item2', 3);
        c.setpref('float', 'item2Value', 0.25);
        c.setpref('int', 'item3', 17000);
        c.setpref('float', 'item3Value', 912.5);
        c.setpref('int', 'itemCount', 3);
      });
      await goTo(page, 'NavInventory', 3);
      const values = async () => (await page.evaluate(() => window.casesim.children('InventoryManager.parentTransform'))).map(amountOf);
      await until(values, (v) => v.length === 3, { what: 'three cards' });
      await tapObject(page, 'SortSortByValue');
      await until(values, (v) => v[0] === 912.5 && v[2] === 0.25, { what: 'highest first' });
      await page.screenshot('inventory-sorted');
      const moneyBefore = Number(await pref(page, 'float', 'moneyValue'));
      await tapObject(page, 'SellButton');
      await until(() => page.evaluate(() => window.casesim.object('SellConfirm').active), (a) => a, { what: 'the sale panel' });
      const offer = Number(await show(page, 'InventoryManager.offer'));
      assert.ok(offer > 0, `offer ${offer}`);
      await tapObject(page, 'SellConfirm');
      await until(() => pref(page, 'int', 'itemCount'), (v) => v === '0', { what: 'the sale' });
      const money = await pref(page, 'float', 'moneyValue');
      assert.ok(Math.abs(Number(money) - (moneyBefore + offer)) < 0.01, `${moneyBefore} + ${offer} gave ${money}`);
      assert.equal(Number(await pref(page, 'float', 'totalEarnedMoney')), offer);

      // Everything is still there after a reload.
      await saved(page);
      const kestrin = await pref(page, 'float', 'kestrinPoint');
      await page.reload();
      await gameReady(page);
      assert.equal(await pref(page, 'float', 'kestrinPoint'), kestrin);
      assert.equal(await pref(page, 'int', 'itemCount'), '0');
      assert.equal(await pref(page, 'float', 'moneyUpdateLvl'), '1');
      assert.equal(await pref(page, 'int', 'totalClick'), '3');
      assert.equal(await pref(page, 'int', 'totalCaseOpened'), '1');
      assert.equal(await pref(page, 'float', 'moneyValue'), money);
    });
  });

  test('a paid opening whose page is closed during the roll finishes when the game comes back', async () => {
    const site = await serveSite();
    let page;
    try {
      page = await browser.open(`${site.url}?seed=5`);
      await gameReady(page);
      await goTo(page, 'NavCases', 1);
      const cost = Number(await show(page, 'CaseOpener.caseCosts[0]'));
      await tapObject(page, 'UnlockButton');
      await until(() => show(page, 'WeaponRoll.isCaseOpened'), (v) => v === 'true', { what: 'the roll' });
      assert.equal(await pref(page, 'int', 'pendingCase'), '0');
      await saved(page);
      assert.deepEqual(await page.errors(), []);
      await page.close();
      page = undefined;

      page = await browser.open(`${site.url}?seed=6`);
      await gameReady(page);
      await until(() => scene(page), (s) => s === 1, { what: 'the case scene at the start' });
      assert.equal(await show(page, 'CaseOpener.isCaseOpened'), 'true');
      await until(() => pref(page, 'int', 'itemCount'), (v) => v === '1', { what: 'the reveal', timeout: 30000 });
      assert.equal(await pref(page, 'int', 'item1'), await show(page, 'WeaponRoll.itemNumber'));
      assert.equal(await pref(page, 'int', 'pendingCase'), '-1');
      assert.equal(Number(await pref(page, 'float', 'kestrinPoint')), 5000 - cost);
      assert.equal(await pref(page, 'int', 'totalCaseOpened'), '1');
      assert.equal((await status(page)).readOnly, false);
      assert.deepEqual(await page.errors(), []);
    } finally {
      await page?.close();
      site.stop();
    }
  });

  test('an export imports into a fresh game and restores it', async () => {
    let exported;
    await withGame('', async (page) => {
      for (let i = 0; i < 4; ++i) await tapObject(page, 'TapButton');
      await until(() => pref(page, 'int', 'totalClick'), (v) => v === '4', { what: 'four taps' });
      await saved(page);
      exported = await page.evaluate(() => window.casesim.exportSave());
      assert.equal(JSON.parse(exported).records.totalClick.v, 4);
    });
    await withGame('', async (page) => {
      assert.equal(await pref(page, 'int', 'totalClick'), 'absent');
      await page.evaluate(() => {
        window.beforeImport = true;
      });
      // A good file replaces the save and the page starts again on it.
      await read(page, (text) => window.casesim.importSave(text).then(() => true), exported);
      await until(() => read(page, () => window.beforeImport === undefined && window.casesim !== undefined), (v) => v === true, {
        what: 'the page started again',
        timeout: 30000,
      });
      await gameReady(page);
      assert.equal(await pref(page, 'int', 'totalClick'), '4');
      assert.equal(await page.evaluate(() => window.casesim.exportSave()), exported);
    });
  });

  test('after a first visit the game starts with its server gone', async () => {
    await withGame('', async (page, site) => {
      await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
      // The worker takes the page over once it is active; the next start comes from its cache.
      await page.reload();
      await gameReady(page);
      await until(() => read(page, () => navigator.serviceWorker.controller !== null), (v) => v === true, { what: 'the worker in control' });
      site.stop();
      await page.reload();
      await gameReady(page);
      assert.equal(textOf(await show(page, 'ClickerManager.moneyStatusTxt')), '$0.00');
      const seen = await canvasSeen(page);
      assert.ok(seen.colours > 2, `the canvas shows ${seen.colours} colours`);
    });
  });

  test('a new version of the site is announced and then runs', async () => {
    const live = path.join(scratch, 'live');
    cpSync(siteDir, live, { recursive: true });
    const next = buildMarkedVersion(scratch, 'v2');
    await withGame(
      '',
      async (page) => {
        await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
        await until(() => read(page, () => navigator.serviceWorker.controller !== null), (v) => v === true, { what: 'the worker in control' });
        assert.equal(await page.evaluate(() => globalThis.deployShell ?? null), null);
        for (const name of readdirSync(live)) rmSync(path.join(live, name), { recursive: true, force: true });
        cpSync(next, live, { recursive: true });
        // The check a revisit or a return to the page would make, asked for now.
        await page.evaluate(() => {
          navigator.serviceWorker.getRegistration().then((r) => r.update());
          return true;
        });
        await until(() => read(page, () => window.casesim?.status().message), (m) => m === UPDATE_NOTICE, { what: 'the notice', timeout: 120000 });
        await until(() => read(page, () => globalThis.deployShell), (s) => s === 'v2', { what: 'version 2', timeout: 30000 });
        await gameReady(page);
        assert.equal(textOf(await show(page, 'ClickerManager.moneyStatusTxt')), '$0.00');
        // The old version's files are gone with its cache.
        assert.equal((await page.evaluate(() => caches.keys())).length, 1);
      },
      live,
    );
  });

  test('the mirror names what the clicker shows and a screen reader\'s press of the coin earns', async () => {
    await withGame('', async (page) => {
      const mirror = () =>
        page.evaluate(() =>
          [...document.querySelectorAll('#a11y-tree [data-id]')].map((el) => [el.tagName.toLowerCase(), el.getAttribute('role') ?? '', el.getAttribute('aria-label') ?? '', el.textContent]),
        );
      const seen = await until(mirror, (m) => m.some(([tag]) => tag === 'h1'), { what: 'the mirror' });
      const has = (row) => seen.some((r) => JSON.stringify(r) === JSON.stringify(row));
      for (const row of [
        ['h1', '', '', 'Earn'],
        ['div', 'group', 'Cash', '$0.00'],
        ['div', 'group', 'KP', '5000'],
        ['button', '', '', 'Coin'],
        ['button', '', '', 'TAP POWER UPGRADE 1.00$'],
        ['div', 'progressbar', 'Rank progress', ''],
      ])
        assert.ok(has(row), `${JSON.stringify(row)} in ${JSON.stringify(seen)}`);
      await page.evaluate(() => [...document.querySelectorAll('#a11y-tree button')].find((b) => b.textContent === 'Coin').click());
      await until(() => pref(page, 'int', 'totalClick'), (v) => v === '1', { what: 'the mirrored press' });
      await until(mirror, (m) => m.some((r) => r[1] === 'group' && r[2] === 'Wallet' && r[3] === '$0.01'), { what: 'the wallet told' });
    });
  });

  test('the canvas fits the viewport, upright and on its side, and a tap lands on the coin', async () => {
    await withGame('', async (page) => {
      for (const [width, height] of [
        [390, 844],
        [844, 390],
      ]) {
        await page.resize(width, height);
        // An engine with a touch screen is a phone held sideways there: the game waits under the
        // request to turn it upright (sideways.test.mjs); one without keeps the column.
        // A media query's change is told before the next animation frames run.
        await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
        if ((await status(page)).sideways) {
          assert.equal(await page.evaluate(() => document.getElementById('turn').hidden), false);
          await page.screenshot(`turn-${width}x${height}`);
          continue;
        }
        const fits = (s) => s.box.x >= -0.5 && s.box.y >= -0.5 && s.box.x + s.box.w <= s.view.w + 0.5 && s.box.y + s.box.h <= s.view.h + 0.5;
        // From 9:16 to 9:21 the canvas is as tall as the screen; a wider screen keeps 9:16. It
        // fills the screen along one side. (The layout may follow the window a frame later.)
        const shaped = (s) => Math.abs(s.box.w / s.box.h - Math.min(1080 / 1920, Math.max(9 / 21, s.view.w / s.view.h))) < 0.01;
        await until(() => canvasSeen(page), (s) => fits(s) && shaped(s) && (s.view.w - s.box.w <= 1 || s.view.h - s.box.h <= 1), {
          what: `the canvas fitted to ${width}x${height}`,
        });
        const before = Number(await pref(page, 'int', 'totalClick').then((v) => (v === 'absent' ? 0 : v)));
        await tapObject(page, 'TapButton');
        await until(() => pref(page, 'int', 'totalClick'), (v) => Number(v) === before + 1, { what: 'a tap on the coin' });
        await page.screenshot(`fit-${width}x${height}`);
      }
    });
  });

  test('the inventory\'s search field filters as the player types, stays put under a phone\'s keyboard, and a tapped card opens in full', async () => {
    await withGame('', async (page) => {
      await page.evaluate(() => {
        const c = window.casesim;
        const wins = [[0, 0.5], [3, 1.25], [9, 190], [1000, 0.3], [17000, 300]];
        wins.forEach(([item, value], i) => {
          c.setpref('int', `item${i + 1}`, item);
          c.setpref('float', `item${i + 1}Value`, value);
        });
        c.setpref('int', 'itemCount', wins.length);
        c.setpref('int', 'adsPlayTime', -1000);
      });
      const field = () =>
        page.evaluate(() => {
          const input = document.getElementById('search-field');
          const r = input.getBoundingClientRect();
          return { hidden: input.hidden, focused: document.activeElement === input, value: input.value, x: r.x, y: r.y, w: r.width, h: r.height };
        });
      assert.equal((await field()).hidden, true, 'no field outside the inventory');
      await goTo(page, 'NavInventory', 3);
      const shown = await until(field, (f) => !f.hidden, { what: 'the search field' });
      // It lies where the scene draws its box.
      const box = await page.evaluate(() => {
        const c = window.casesim;
        const r = c.rect('SearchBox.box');
        const a = c.toClient(r.x, r.y);
        const b = c.toClient(r.x + r.w, r.y + r.h);
        return { x: a.x, y: a.y, w: b.x - a.x, h: b.y - a.y };
      });
      for (const k of ['x', 'y', 'w', 'h']) assert.ok(Math.abs(shown[k] - box[k]) < 1.5, `${k}: field ${shown[k]}, box ${box[k]}`);

      const cards = () => show(page, 'InventoryFilter.shownCards').then(Number);
      await page.tap(shown.x + shown.w / 2, shown.y + shown.h / 2);
      await until(field, (f) => f.focused, { what: 'the field focused by a tap' });
      await page.type('TaRn');
      // Each key searches as it comes; the last one's search stands.
      await until(() => show(page, 'SearchBox.searchText').then(textOf), (t) => t === 'TaRn', { what: 'the search typed' });
      await until(cards, (n) => n === 3, { what: 'three cards named like "tarn"' });

      // A phone's keyboard takes the lower part of the screen: the game stays as it was laid out.
      const canvas = (await canvasSeen(page)).box;
      const view = await page.evaluate(() => ({ w: innerWidth, h: innerHeight }));
      await page.resize(view.w, 480);
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      assert.deepEqual((await canvasSeen(page)).box, canvas);
      const typing = await field();
      assert.equal(typing.focused, true);
      assert.ok(Math.abs(typing.y - shown.y) < 1.5 && Math.abs(typing.w - shown.w) < 1.5, JSON.stringify(typing));
      // Enter puts the keyboard away; the search stays, and the game takes the page as it is now.
      await page.press('Enter');
      await until(field, (f) => !f.focused, { what: 'the field left' });
      await until(() => canvasSeen(page), (s) => s.box.h <= 480.5, { what: 'the canvas laid out anew' });
      await page.resize(view.w, view.h);
      await until(() => canvasSeen(page), (s) => Math.abs(s.box.h - canvas.h) < 1, { what: 'the canvas back' });
      assert.equal(await cards(), 3);

      // Escape in the field clears the search.
      const again = await until(field, (f) => !f.hidden && Math.abs(f.y - shown.y) < 1.5, { what: 'the field in place again' });
      await page.tap(again.x + again.w / 2, again.y + again.h / 2);
      await until(field, (f) => f.focused, { what: 'the field focused again' });
      await page.press('Escape');
      await until(cards, (n) => n === 5, { what: 'every card again' });
      assert.equal((await field()).value, '');

      // A tapped card opens in full; the field hides under it. Escape closes it, and so does back.
      const firstCard = () =>
        page.evaluate(() => {
          const c = window.casesim;
          const r = c.rect('InventoryManager.parentTransform');
          return c.toClient(r.x + 150, r.y + 200);
        });
      for (const close of ['Escape', 'back']) {
        const at = await firstCard();
        await page.tap(at.x, at.y);
        await until(() => show(page, 'CardDetail.panel'), (v) => flag(v, 'active'), { what: 'the card in full' });
        assert.notEqual(textOf(await show(page, 'CardDetail.nameText')), '');
        await until(field, (f) => f.hidden, { what: 'the field hidden under the card' });
        if (close === 'back') await page.evaluate(() => history.back());
        else await page.press('Escape');
        await until(() => show(page, 'CardDetail.panel'), (v) => !flag(v, 'active'), { what: `the card closed by ${close}` });
        await until(field, (f) => !f.hidden, { what: 'the field back' });
      }
    });
  });

  test("the case screen scrolls in a layer of its own: the still case scene sleeps and paints nothing while it moves", async () => {
    await withGame('?seed=2', async (page) => {
      await goTo(page, 'NavCases', 1);
      // The house advertisement comes in after a second and lights its button up: a new picture.
      await until(() => show(page, 'AdsInterstitial.isAdReady'), (v) => v === 'true', { what: 'the ad ready' });
      await until(() => page.evaluate(() => window.casesim.loop()), (l) => l === 'asleep', { what: 'the page asleep' });
      const paints = await page.evaluate(() => window.casesim.paints());
      const layers = await page.evaluate(() => window.casesim.screens());
      assert.equal(layers.length, 1);
      assert.equal(layers[0].running, true);
      const object = await page.evaluate(() => window.casesim.object('KingdomCaseScreen'));
      assert.ok(Math.abs(layers[0].x + layers[0].w / 2 - object.center.x) < 1, 'the layer lies over its screen');
      await expectStripMovesAlone(page, paints, 'case-screen');
    });
  });

  test('a case scene left open for a quarter of an hour still sleeps, its strip on the engine\'s phase, and a change of case paints', async () => {
    await withGame('?seed=2', async (page) => {
      await goTo(page, 'NavCases', 1);
      await until(() => show(page, 'AdsInterstitial.isAdReady'), (v) => v === 'true', { what: 'the ad ready' });
      // About 1,024 game seconds at once: there the engine's float steps stray from the steady
      // scroll within a few frames, and the page sets the strip on them without painting.
      await page.evaluate(() => {
        const c = window.casesim;
        c.pause();
        c.frames(3072, 1 / 3);
        c.resume();
      });
      await until(() => page.evaluate(() => window.casesim.loop()), (l) => l === 'asleep', { what: 'the page asleep' });
      const paints = await page.evaluate(() => window.casesim.paints());
      const later = await expectStripMovesAlone(page, paints, 'case-screen-long');
      assert.ok(later.offset >= 1024, `far along: ${later.offset}`);
      await page.evaluate(() => window.casesim.call('CaseOpener.ChangeToElitCase'));
      await until(() => page.evaluate(() => window.casesim.paints()), (p) => p > paints, { what: 'the change of case painted' });
      await until(() => page.evaluate(() => window.casesim.screens()), (l) => l.length === 1 && /screen\.elit$/.test(l[0].key), { what: 'the new case\'s strip' });
    });
  });

  test('without Web Locks, OffscreenCanvas, vibration or persistent storage the game plays and saves whole', async () => {
    await withGame(
      '?seed=3',
      async (page) => {
        assert.equal(await page.evaluate(() => window.stripped), true);
        await tapObject(page, 'TapButton');
        await until(() => pref(page, 'int', 'totalClick'), (v) => v === '1', { what: 'a tap' });
        const seen = await canvasSeen(page);
        assert.ok(seen.colours > 2, `the canvas shows ${seen.colours} colours`);
        await goTo(page, 'NavCases', 1);
        await tapObject(page, 'UnlockButton');
        await until(() => pref(page, 'int', 'itemCount'), (v) => v === '1', { what: 'the reveal', timeout: 30000 });
        await saved(page);
        await page.reload();
        await gameReady(page);
        assert.equal(await pref(page, 'int', 'itemCount'), '1');
        assert.equal(await pref(page, 'int', 'totalClick'), '1');
        assert.equal((await status(page)).readOnly, false);
      },
      siteWithout(scratch),
    );
  });
}
