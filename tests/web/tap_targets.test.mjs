// Every control a finger can press on a small phone is at least 44x44 CSS px where a finger
// reaches it: each button of each phone scene and panel, as the engine's hit test takes taps, and
// the page's menu button.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { freshProfile, openGame, serveSite } from './support.mjs';

const LEAST = 44;
const PHONES = [
  { width: 360, height: 800 },
  { width: 390, height: 844 },
];

let site;
before(async () => {
  site = await serveSite();
});
after(() => site.stop());

// Each scene, and each panel opened over it by the operation that opens it for a finger.
const SCREENS = [
  { scene: 0 },
  { scene: 0, open: 'PanelToggle.Open', panel: 'reset' },
  { scene: 1 },
  { scene: 1, open: 'DropRatesPanel.Open', panel: 'drop rates' },
  { scene: 2 },
  { scene: 3 },
  { scene: 3, open: 'InventoryManager.OpenSellUI', panel: 'sale' },
  { scene: 3, open: 'InventoryManager.OpenCollection', panel: 'collection' },
  { scene: 3, open: 'PanelToggle.Open', panel: 'buy screen' },
  { scene: 4 },
  { scene: 4, open: 'LuckPage.Open', panel: 'luck' },
];

// The buttons a finger can reach now, each with the CSS px a finger has on it.
function touchAreas(page) {
  return page.evaluate(() => {
    const c = window.casesim;
    const lines = c.buttons();
    return lines.map((line) => {
      const [name, x, y, w, h] = line.split(' ');
      const a = c.toClient(Number(x), Number(y));
      const b = c.toClient(Number(x) + Number(w), Number(y) + Number(h));
      return { name, x: Number(x), y: Number(y), w: Number(w), h: Number(h), css: { w: b.x - a.x, h: b.y - a.y } };
    });
  });
}

async function showScreen(page, { scene, open }) {
  await page.evaluate(
    async ([n, operation]) => {
      const c = window.casesim;
      c.setpref('float', 'moneyValue', 98765432);
      c.setpref('int', 'itemCount', 1);
      c.setpref('int', 'item1', 2001);
      c.setpref('float', 'item1Value', 0.42);
      const loaded = c.load(n);
      c.frames(1);
      await loaded;
      c.frames(2);
      if (!operation) return;
      const opened = c.call(operation);
      c.frames(1);
      await opened;
      c.frames(2);
    },
    [scene, open],
  );
}

// How much of a 44 px square around its middle the menu button takes: the corners of the square
// must each find the button.
function menuButtonReach(page) {
  return page.evaluate((least) => {
    const button = document.getElementById('menu-button');
    const r = button.getBoundingClientRect();
    const [cx, cy] = [r.left + r.width / 2, r.top + r.height / 2];
    const inset = least / 2 - 0.5;
    const corners = [[-1, -1], [1, -1], [-1, 1], [1, 1]].map(([sx, sy]) => [cx + sx * inset, cy + sy * inset]);
    return { drawn: { w: r.width, h: r.height }, reached: corners.every(([x, y]) => button.contains(document.elementFromPoint(x, y))) };
  }, LEAST);
}

for (const viewport of PHONES) {
  test(`on a ${viewport.width}x${viewport.height} phone every button of every scene and panel takes a finger of 44 px`, async () => {
    const profile = await freshProfile({ viewport, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
    try {
      const page = await openGame(profile.context, site.url, '?paused&seed=3');
      const small = [];
      let measured = 0;
      for (const screen of SCREENS) {
        await showScreen(page, screen);
        const areas = await touchAreas(page);
        assert.ok(areas.length > 0, `no buttons on ${JSON.stringify(screen)}`);
        measured += areas.length;
        for (const a of areas)
          if (a.css.w < LEAST - 0.01 || a.css.h < LEAST - 0.01)
            small.push(`${a.name} (scene ${screen.scene}${screen.panel ? `, ${screen.panel}` : ''}): ${a.css.w.toFixed(1)}x${a.css.h.toFixed(1)}`);
      }
      assert.deepEqual(small, []);
      assert.ok(measured > 40, `only ${measured} buttons measured`);
      const menu = await menuButtonReach(page);
      assert.ok(menu.reached, `the menu button (drawn ${menu.drawn.w.toFixed(1)}x${menu.drawn.h.toFixed(1)}) misses a 44 px square`);
      assert.deepEqual(page.errors, []);
    } finally {
      await profile.close();
    }
  });
}

test('a tap beside a button drawn smaller than a finger, inside its touch area, presses it', async () => {
  const profile = await freshProfile({ viewport: { width: 360, height: 800 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
  try {
    const page = await openGame(profile.context, site.url, '?paused&seed=3');
    await showScreen(page, { scene: 3, open: 'InventoryManager.OpenSellUI' });
    const close = (await touchAreas(page)).find((a) => a.name === 'SellClose');
    const drawn = await page.evaluate(() => window.casesim.object('SellClose'));
    assert.ok(close.h > drawn.h, `the close button's touch area (${close.h}) is no taller than its drawing (${drawn.h})`);
    // Just below the drawn button, inside the touch area.
    const y = drawn.y + drawn.h + (close.y + close.h - drawn.y - drawn.h) / 2;
    await page.evaluate(async ([x, y]) => {
      const touched = window.casesim.touch(x, y);
      window.casesim.frames(1);
      await touched;
      window.casesim.frames(1);
    }, [drawn.x + drawn.w / 2, y]);
    assert.match(await page.evaluate(() => window.casesim.show('InventoryManager.sellUI')), /^active=false/);
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});
