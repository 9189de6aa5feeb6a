// Screenshots of the phone game on phones and a tablet, for a person to look at: the clicker, the
// case scene, a reveal, the inventory and the store at each screen size; on the first phone the
// menu's line on where the save lives and the reminder to export; on two phones the reel at three
// moments of a roll, a tier 5 reveal, ten at once, the album, the inventory filtered and searched
// through the page's own field and a card opened in full; the request to turn a phone
// held sideways; and the notes a press leaves beside its control. Not a test: it asserts
// nothing and ./run test does not run it.
//
//   node tests/web/screens.mjs [FOLDER]      (after ./run test or a web build; default artifacts/web/screens)
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { artifactsDir, freshProfile, openGame, serveSite } from './support.mjs';

const SCREENS = [
  { width: 390, height: 844, opening: true },
  { width: 360, height: 800, opening: true },
  { width: 412, height: 915 },
  { width: 375, height: 667 },
  { width: 768, height: 1024, tablet: true },
];
const folder = process.argv[2] ?? path.join(artifactsDir, 'screens');

// A player with money, KP and a few skins, so every scene has something to show.
function seedPlayer(page) {
  return page.evaluate(() => {
    const c = window.casesim;
    c.setpref('float', 'moneyValue', 1234.5);
    c.setpref('float', 'kestrinPoint', 5000);
    const items = [[13004, 1.31], [2001, 0.42], [17000, 212.75], [5003, 3.6], [9002, 11.05], [1000, 0.07]];
    items.forEach(([number, value], i) => {
      c.setpref('int', `item${i + 1}`, number);
      c.setpref('float', `item${i + 1}Value`, value);
    });
    c.setpref('int', 'itemCount', items.length);
  });
}

function show(page, scene) {
  return page.evaluate(async (n) => {
    const c = window.casesim;
    const loaded = c.load(n);
    c.frames(1);
    await loaded;
    c.frames(2);
  }, scene);
}

// The reel at three moments of a roll of the first case: its first flips, the middle, the slow end.
async function reelMoments(page, shot) {
  await page.evaluate(async () => {
    const c = window.casesim;
    c.setpref('int', 'activeCase', 0);
    const loaded = c.load(1);
    c.frames(1);
    await loaded;
    const opened = c.call('CaseOpener.OpenCase');
    c.frames(1);
    await opened;
  });
  for (const [frames, name] of [[62, 'reel-start'], [120, 'reel-middle'], [170, 'reel-end']]) {
    await page.evaluate((n) => window.casesim.frames(n, 0.02), frames);
    await shot(name);
  }
}

// Openings of the last case, fast, until one reveals a tier 5 skin (its knives are all tier 5).
async function tierFiveReveal(page) {
  for (let tries = 0; tries < 60; ++tries) {
    const tier = await page.evaluate(async () => {
      const c = window.casesim;
      c.setpref('int', 'activeCase', 8);
      const loaded = c.load(1);
      c.frames(1);
      await loaded;
      const fast = c.call('CaseOpener.FastOpenCase');
      const opened = c.call('CaseOpener.OpenCase');
      c.frames(1);
      await Promise.all([fast, opened]);
      c.frames(120, 0.02);
      return c.show('WeaponRoll.weaponTier');
    });
    if (tier === '5') break;
  }
  await page.waitForTimeout(1800);
  await page.evaluate(() => window.casesim.frames(1, 0.02));
}

async function tenAtOnce(page) {
  await page.evaluate(async () => {
    const c = window.casesim;
    c.setpref('int', 'activeCase', 8);
    const loaded = c.load(1);
    c.frames(1);
    await loaded;
    const opened = c.call('CaseOpener.OpenTenCases');
    c.frames(1);
    await opened;
    c.frames(500, 0.02);
  });
  await page.waitForTimeout(1800);
  await page.evaluate(() => window.casesim.frames(1, 0.02));
}

async function album(page) {
  await show(page, 4);
  await page.evaluate(async () => {
    const c = window.casesim;
    const opened = c.call('AlbumPage.Open');
    c.frames(1);
    await opened;
    c.frames(2);
  });
}

// The inventory newest first, tier 1 left out and a search typed into the page's field, then
// the first card it shows (one of the ten just opened) in full.
async function searchedInventory(page, shot) {
  await show(page, 3);
  await tapObject(page, 'SortSortNewestFirst');
  await run(page);
  await tapObject(page, 'TierChip1');
  await run(page);
  const field = await page.evaluate(() => document.getElementById('search-field').getBoundingClientRect().toJSON());
  await page.touchscreen.tap(field.x + field.width / 2, field.y + field.height / 2);
  await page.keyboard.type('e');
  await page.keyboard.press('Enter');
  await run(page);
  await shot('inventory-searched');
  const card = await page.evaluate(() => {
    const c = window.casesim;
    const r = c.rect('InventoryManager.parentTransform');
    return c.toClient(r.x + 150, r.y + 200);
  });
  await page.touchscreen.tap(card.x, card.y);
  await run(page);
  await shot('card-detail');
}

// Opens the chosen case and runs the game's frames to its reveal; the painter fades the card in
// on the page's own clock, so the last frame is painted after that fade.
async function reveal(page) {
  await page.evaluate(async () => {
    const c = window.casesim;
    const opened = c.call('CaseOpener.OpenCase');
    c.frames(1);
    await opened;
    c.frames(500, 0.02);
  });
  await page.waitForTimeout(1500);
  await page.evaluate(() => window.casesim.frames(1, 0.02));
}

// The menu open on its line about the save, then the reminder that comes after 50 openings.
async function savingNotices(page, shot) {
  await page.click('#menu-button');
  await page.waitForFunction(() => document.getElementById('storage-status').textContent !== '');
  await shot('storage');
  await page.click('#menu-close');
  await page.evaluate(() => {
    window.casesim.setpref('int', 'totalCaseOpened', 50);
    window.casesim.frames(1);
  });
  await page.waitForSelector('#notice:not([hidden])');
  await shot('export-reminder');
  await page.click('#notice-close');
}

const ANDROID_UA =
  'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Mobile Safari/537.36';

// A phone held sideways, at two common sizes: the turn screen over the paused game.
async function sideways() {
  for (const viewport of [{ width: 844, height: 390 }, { width: 932, height: 430 }]) {
    const profile = await freshProfile({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
    try {
      const page = await openGame(profile.context, site.url, '?nosw&seed=4');
      await page.setViewportSize(viewport);
      await page.locator('#turn').waitFor();
      // The phone in the picture held where it stands upright.
      await page.evaluate(() => document.getAnimations().forEach((a) => {
        a.pause();
        a.currentTime = 1800;
      }));
      await page.screenshot({ path: path.join(folder, `turn-${viewport.width}x${viewport.height}.png`) });
    } finally {
      await profile.close();
    }
  }
}

// A finger on the middle of the object of that name, through the page's own input.
async function tapObject(page, name) {
  const found = await page.evaluate((n) => window.casesim.object(n), name);
  await page.touchscreen.tap(found.center.x, found.center.y);
}

// Runs the paused game's frames after a tap, so what it leaves shows.
function run(page, n = 3) {
  return page.evaluate((n) => window.casesim.frames(n), n);
}

// Each note a press leaves beside its control, on a 390x844 phone.
async function notes() {
  const profile = await freshProfile({
    viewport: { width: 390, height: 844 },
    deviceScaleFactor: 2,
    hasTouch: true,
    isMobile: true,
    userAgent: ANDROID_UA,
  });
  try {
    const page = await openGame(profile.context, site.url, '?paused&nosw&seed=4');
    const shot = (name) => page.screenshot({ path: path.join(folder, `note-${name}-390x844.png`) });
    await page.evaluate(() => {
      const c = window.casesim;
      c.setpref('float', 'moneyValue', 0.4);
      c.setpref('float', 'kestrinPoint', 5055);
      c.setpref('int', 'rankNumber', 1);
      c.setpref('int', 'activeCase', 1);
    });
    await show(page, 0);
    await tapObject(page, 'TapUpgradeBuy');
    await run(page);
    await shot('money');
    await show(page, 1);
    await tapObject(page, 'UnlockButton');
    await run(page);
    await shot('locked-case');
    await page.evaluate(() => {
      window.casesim.setpref('float', 'kestrinPoint', 50);
      window.casesim.setpref('int', 'activeCase', 0);
    });
    await show(page, 1);
    await tapObject(page, 'UnlockButton');
    await run(page);
    await shot('kp');
    await show(page, 2);
    await tapObject(page, 'Pack0Buy');
    await run(page);
    await shot('pack');
    await show(page, 3);
    await shot('empty-inventory');
    await seedPlayer(page);
    await show(page, 3);
    await tapObject(page, 'SortSortByValue');
    await run(page);
    await shot('sort');
    await tapObject(page, 'SellButton');
    await run(page);
    await tapObject(page, 'SellConfirm');
    await run(page, 4);
    await shot('sale');
    await seedPlayer(page);
    await show(page, 3);
    await tapObject(page, 'CollectionButton');
    await run(page);
    await shot('collection');
  } finally {
    await profile.close();
  }
}

mkdirSync(folder, { recursive: true });
const site = await serveSite();
try {
  for (const screen of SCREENS) {
    const { width, height } = screen;
    const profile = await freshProfile({ viewport: { width, height }, deviceScaleFactor: 2, hasTouch: true, isMobile: !screen.tablet });
    try {
      const page = await openGame(profile.context, site.url, '?paused&nosw&seed=4');
      await seedPlayer(page);
      const shot = (name) => page.screenshot({ path: path.join(folder, `${name}-${width}x${height}.png`) });
      for (const [scene, name] of [[0, 'clicker'], [1, 'cases'], [3, 'inventory'], [2, 'store']]) {
        await show(page, scene);
        await shot(name);
      }
      await show(page, 1);
      await reveal(page);
      await shot('reveal');
      if (screen === SCREENS[0]) {
        await show(page, 0);
        await savingNotices(page, shot);
      }
      if (screen.opening) {
        await page.evaluate(() => {
          window.casesim.setpref('float', 'kestrinPoint', 200000);
          window.casesim.setpref('int', 'rankNumber', 24);
          // So that no interstitial covers the shots of the openings below.
          window.casesim.setpref('int', 'adsPlayTime', -1000);
        });
        await reelMoments(page, shot);
        await tierFiveReveal(page);
        await shot('reveal-tier5');
        await tenAtOnce(page);
        await shot('reveal-x10');
        await album(page);
        await shot('album');
        await searchedInventory(page, shot);
      }
      const canvas = await page.evaluate(() => document.getElementById('game').getBoundingClientRect().height);
      console.log(`${width}x${height}: canvas ${((100 * canvas) / height).toFixed(1)} % of the height`);
    } finally {
      await profile.close();
    }
  }
  await sideways();
  await notes();
  console.log(`screenshots in ${folder}`);
} finally {
  site.stop();
}
