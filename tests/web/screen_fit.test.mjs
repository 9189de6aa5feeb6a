// The phone page on phones of several shapes: the canvas takes the whole height of the screen,
// the top bar (with the menu button in it) and the navigation bar sit at its edges, and only a
// screen wider than 9:16 leaves bands at the sides. Screenshots go to artifacts/web/ (or
// CASESIM_SHOTS) for a person to look at.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { artifactsDir, freshProfile, openGame, serveSite } from './support.mjs';

const shotsDir = process.env.CASESIM_SHOTS ?? path.join(artifactsDir, 'screens');
const PHONES = [
  { width: 390, height: 844 },
  { width: 360, height: 800 },
];

let site;
before(async () => {
  site = await serveSite();
  mkdirSync(shotsDir, { recursive: true });
});
after(() => site.stop());

async function showScene(page, n) {
  await page.evaluate(async (n) => {
    const c = window.casesim;
    const loaded = c.load(n);
    c.frames(1);
    await loaded;
    c.frames(2);
  }, n);
}

async function layoutOf(page) {
  return page.evaluate(() => {
    const c = window.casesim;
    const canvas = document.getElementById('game').getBoundingClientRect();
    const menu = document.getElementById('menu-button').getBoundingClientRect();
    const rectOf = (name) => {
      const o = c.object(name);
      const [left, top] = [c.toClient(o.x, o.y), c.toClient(o.x + o.w, o.y + o.h)];
      return { top: left.y, bottom: top.y, left: left.x, right: top.x };
    };
    return {
      viewport: { width: innerWidth, height: innerHeight },
      canvas: { top: canvas.top, bottom: canvas.bottom, left: canvas.left, right: canvas.right, height: canvas.height },
      topBar: rectOf('TopBar'),
      navBar: rectOf('NavBar'),
      menu: { top: menu.top, bottom: menu.bottom, left: menu.left, right: menu.right },
    };
  });
}

for (const viewport of PHONES) {
  test(`a ${viewport.width}x${viewport.height} phone: the game fills the height, its bars at the edges`, async () => {
    const profile = await freshProfile({ viewport, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
    try {
      const page = await openGame(profile.context, site.url, '?paused&seed=3');
      await showScene(page, 0);
      const at = await layoutOf(page);
      assert.ok(at.canvas.height >= 0.98 * viewport.height, `the canvas is ${at.canvas.height} of ${viewport.height}`);
      assert.ok(at.topBar.top <= at.canvas.top + 1 && at.canvas.top <= 1, `top bar at ${at.topBar.top}`);
      assert.ok(at.navBar.bottom >= viewport.height - 0.02 * viewport.height, `nav bar ends at ${at.navBar.bottom}`);
      assert.ok(Math.abs(at.navBar.bottom - at.canvas.bottom) <= 1, 'the nav bar ends where the canvas does');
      // The menu button sits inside the top bar, not in a band of its own.
      assert.ok(at.menu.top >= at.topBar.top && at.menu.bottom <= at.topBar.bottom, JSON.stringify(at.menu));
      assert.ok(at.menu.right <= at.canvas.right && at.menu.left >= at.canvas.left, JSON.stringify(at.menu));
      for (const [scene, name] of [
        [0, 'clicker'],
        [1, 'cases'],
        [3, 'inventory'],
      ]) {
        await showScene(page, scene);
        await page.screenshot({ path: path.join(shotsDir, `${name}-${viewport.width}x${viewport.height}.png`) });
      }
      // A tap on the navigation bar where it is drawn reaches its button.
      const store = await page.evaluate(() => window.casesim.object('NavStore').center);
      await page.evaluate(() => window.casesim.resume());
      await page.touchscreen.tap(store.x, store.y);
      await page.waitForFunction(() => window.casesim.scene() === 2, null, { timeout: 5000 });
      assert.deepEqual(page.errors, []);
    } finally {
      await profile.close();
    }
  });
}

test('a tablet wider than 9:16 keeps the 1080x1920 canvas with bands at the sides', async () => {
  const viewport = { width: 768, height: 1024 };
  const profile = await freshProfile({ viewport, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
  try {
    const page = await openGame(profile.context, site.url, '?paused');
    await showScene(page, 0);
    const at = await layoutOf(page);
    assert.ok(at.canvas.height >= 0.98 * viewport.height, `the canvas is ${at.canvas.height} of ${viewport.height}`);
    assert.equal(await page.evaluate(() => window.casesim.object('NavBar').y), 1740);
    assert.ok(at.canvas.left > 50 && viewport.width - at.canvas.right > 50, 'pillarboxed');
    await page.screenshot({ path: path.join(shotsDir, `clicker-${viewport.width}x${viewport.height}.png`) });
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});
