// What the page's shell brings around the game: the browser's number culture and platform,
// the screen fit, sound that stays muted, the house advertisement, reduced motion, an
// installable manifest with its icons, and a start without a network after the first visit.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { cliAnswers, freshProfile, openGame, pref, scene, screenshot, serveSite, show, tapObject, textOf, until } from './support.mjs';

let site;
before(async () => {
  site = await serveSite();
});
after(() => site.stop());

const IPHONE_UA =
  'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Mobile/15E148 Safari/604.1';
const ANDROID_UA =
  'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Mobile Safari/537.36';

async function withProfile(options, body) {
  const profile = await freshProfile(options);
  try {
    await body(profile);
  } finally {
    await profile.close();
  }
}

test('numbers follow the browser language, as casesim script formats them for it', async () => {
  const labels = ['MoneyManager.moneyText', 'ClickerManager.moneyStatusTxt', 'ClickerManager.moneyUpdateLvlInfoTxt'];
  for (const [locale, wallet] of [
    ['de-DE', '$0,00'],
    ['en-US', '$0.00'],
    ['fr-FR', '$0,00'],
  ]) {
    await withProfile({ locale }, async ({ context }) => {
      const page = await openGame(context, site.url);
      assert.equal(textOf(await show(page, 'ClickerManager.moneyStatusTxt')), wallet, locale);
      const expected = cliAnswers(labels, locale);
      for (const q of labels) assert.equal(await show(page, q), expected[q], `${locale} ${q}`);
    });
  }
});

test('the platform comes from the user agent', async () => {
  for (const [userAgent, unit] of [
    [IPHONE_UA, 'Interstitial_iOS'],
    [ANDROID_UA, 'Interstitial_Android'],
  ]) {
    await withProfile({ userAgent }, async ({ context }) => {
      const page = await openGame(context, site.url);
      await tapObject(page, 'NavCases');
      await until(() => scene(page), (s) => s === 1, { what: 'the case scene' });
      const log = await until(
        () => page.evaluate(() => window.casesim.log()),
        (lines) => lines.some((l) => l.startsWith('Loading Ad')),
        { what: 'the ad unit loading' },
      );
      assert.ok(log.includes(`Loading Ad: ${unit}`), log.join('\n'));
    });
  }
});

test('the canvas keeps its shape inside the safe area of any screen', async () => {
  // A phone held sideways asks to be turned upright (sideways.test.mjs); a short desktop window
  // of its shape keeps the game's column.
  for (const [viewport, touch] of [
    [{ width: 390, height: 844 }, true],
    [{ width: 844, height: 390 }, false],
    [{ width: 768, height: 1024 }, true],
  ]) {
    await withProfile({ viewport, hasTouch: touch, isMobile: touch }, async ({ context }) => {
      const page = await openGame(context, site.url);
      const box = await page.locator('#game').boundingBox();
      assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= viewport.width + 0.5 && box.y + box.height <= viewport.height + 0.5);
      // The phone canvas is as tall as the screen, from 9:16 to 9:21; a wider screen keeps 9:16.
      const shape = Math.min(1080 / 1920, Math.max(9 / 21, viewport.width / viewport.height));
      assert.ok(Math.abs(box.width / box.height - shape) < 0.01, `${box.width}x${box.height}`);
      // It fills the screen along one side.
      assert.ok(viewport.width - box.width <= 1 || viewport.height - box.height <= 1);
      // A tap lands where the draw list has the button, whatever the scale.
      if (touch) await tapObject(page, 'TapButton');
      else {
        const coin = await page.evaluate(() => window.casesim.object('TapButton'));
        await page.mouse.click(coin.center.x, coin.center.y);
      }
      await until(() => pref(page, 'int', 'totalClick'), (v) => v === '1', { what: 'one tap' });
      await screenshot(page, `layout-${viewport.width}x${viewport.height}`);
    });
  }
});

test('sound starts with the first gesture and plays the game\'s clips', async () => {
  await withProfile({}, async ({ context }) => {
    const page = await openGame(context, site.url);
    const status = () => page.evaluate(() => window.casesim.status());
    assert.equal((await status()).sound, 'locked');
    await tapObject(page, 'TapButton');
    await until(status, (s) => s.sound === 'running', { what: 'the audio to start' });
    const before = (await status()).played;
    await tapObject(page, 'TapButton');
    await until(status, (s) => s.played > before, { what: 'the click of the coin' });
  });
});

test('the mute choice is remembered', async () => {
  await withProfile({}, async ({ context }) => {
    const page = await openGame(context, site.url);
    assert.equal((await page.evaluate(() => window.casesim.status())).muted, false);
    await page.click('#menu-button');
    await page.click('#sound-toggle');
    assert.equal(await page.textContent('#sound-toggle'), 'Sound: off');
    await page.reload();
    await page.waitForFunction(() => window.casesim !== undefined);
    assert.equal((await page.evaluate(() => window.casesim.status())).muted, true);
    assert.equal(await page.textContent('#sound-toggle'), 'Sound: off');
  });
});

test('the house advertisement covers the scene at the sixth reveal and closes by a tap', async () => {
  await withProfile({}, async ({ context }) => {
    const page = await openGame(context, site.url, '?seed=2');
    await tapObject(page, 'NavCases');
    await until(() => scene(page), (s) => s === 1, { what: 'the case scene' });
    // Five reveals have passed since the last advertisement.
    await page.evaluate(() => window.casesim.setpref('int', 'adsPlayTime', 5));
    await tapObject(page, 'UnlockButton');
    const sprites = () => page.evaluate(() => window.casesim.drawList().map((i) => i.sprite));
    await until(sprites, (s) => s.includes('ad.house'), { what: 'the advertisement', timeout: 30000 });
    await screenshot(page, 'advertisement');
    assert.equal(await pref(page, 'int', 'adsPlayTime'), '0');
    // A finger on a button of the scene meets the advertisement first.
    assert.match(await page.evaluate(() => window.casesim.tap('CaseOpener.unlockButton')), /advertisement covers the scene|inactive/);
    const close = await until(
      () => page.evaluate(() => window.casesim.drawList().find((i) => i.kind === 1 && i.text === 'CLOSE  X') ?? null),
      (item) => item !== null,
      { what: 'the close control', timeout: 10000 },
    );
    const at = await page.evaluate(([x, y]) => window.casesim.toClient(x, y), [close.x + close.w / 2, close.y + close.h / 2]);
    await page.touchscreen.tap(at.x, at.y);
    await until(sprites, (s) => !s.includes('ad.house'), { what: 'the advertisement to close' });
    assert.deepEqual(page.errors, []);
  });
});

test('reduced motion changes nothing of the game: the same frames give the same state', async () => {
  const states = [];
  for (const reducedMotion of ['reduce', 'no-preference']) {
    await withProfile({ reducedMotion }, async ({ context }) => {
      const page = await openGame(context, site.url, '?seed=4&paused');
      assert.equal(await page.evaluate(() => matchMedia('(prefers-reduced-motion: reduce)').matches), reducedMotion === 'reduce');
      // Paused, so that exactly these frames run: to the case scene, open, and past the reveal.
      states.push(
        await page.evaluate(async () => {
          const c = window.casesim;
          const loaded = c.load(1);
          c.frames(1);
          await loaded;
          const opened = c.call('CaseOpener.OpenCase');
          c.frames(1);
          await opened;
          c.frames(800);
          return { save: c.exportSave(), name: c.show('WeaponRoll.weaponName'), opened: c.show('WeaponRoll.isCaseOpened') };
        }),
      );
      assert.deepEqual(page.errors, []);
    });
  }
  assert.equal(JSON.parse(states[0].save).records.itemCount.v, 1);
  assert.deepEqual(states[0], states[1]);
});

// The reveal comes up in the frame the case starts to open; the page holds its card back so the
// opening shows, then fades it in. A point of the card's yellow button shows the scene at first.
test('the case opens on screen before the reveal card fades in, with or without reduced motion', async () => {
  for (const reducedMotion of ['no-preference', 'reduce']) {
    await withProfile({ reducedMotion }, async ({ context }) => {
      const page = await openGame(context, site.url, '?seed=4&paused');
      const seen = await page.evaluate(async () => {
        const c = window.casesim;
        const canvas = document.getElementById('game');
        const k = canvas.width / 1080;
        // The reveal card keeps to the middle of a canvas taller than 1920.
        const down = (canvas.height / k - 1920) / 2;
        const onReloadButton = () => [...canvas.getContext('2d').getImageData(Math.round(900 * k), Math.round((1474 + down) * k), 1, 1).data];
        const loaded = c.load(1);
        c.frames(1);
        await loaded;
        const opened = c.call('CaseOpener.OpenCase');
        c.frames(1);
        await opened;
        for (let i = 0; i < 2000 && c.show('CaseOpener.weaponScreen') !== 'active=true'; ++i) c.frames(1);
        const revealed = c.show('CaseOpener.weaponScreen');
        const first = onReloadButton();
        await new Promise((resolve) => setTimeout(resolve, 1200));
        c.frames(0);
        return { revealed, first, later: onReloadButton() };
      });
      assert.equal(seen.revealed, 'active=true');
      const yellow = ([r, g, b]) => r > 200 && g > 140 && b < 80;
      assert.ok(!yellow(seen.first), `the card shows at once: ${seen.first}`);
      assert.ok(yellow(seen.later), `the card never came in: ${seen.later}`);
      assert.deepEqual(page.errors, []);
    });
  }
});

test('the page is installable: manifest, icons and a service worker', async () => {
  await withProfile({}, async ({ context }) => {
    const page = await openGame(context, site.url);
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel=manifest]');
      return (await fetch(link.href)).json();
    });
    assert.equal(manifest.display, 'standalone');
    assert.ok(manifest.icons.length >= 2);
    for (const icon of [...manifest.icons, { src: 'icons/icon-180.png', type: 'image/png', sizes: '180x180' }]) {
      // Each icon decodes as a picture of its stated size with the art on it.
      const drawn = await page.evaluate(async (src) => {
        const image = new Image();
        image.src = src;
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = canvas.height = 64;
        const ctx = canvas.getContext('2d');
        ctx.drawImage(image, 0, 0, 64, 64);
        const pixels = ctx.getImageData(0, 0, 64, 64).data;
        const colours = new Set();
        for (let i = 0; i < pixels.length; i += 4) colours.add(pixels[i] >> 4 << 8 | pixels[i + 1] >> 4 << 4 | pixels[i + 2] >> 4);
        return { width: image.naturalWidth, colours: colours.size };
      }, new URL(icon.src, site.url).href);
      if (icon.sizes !== 'any') assert.equal(`${drawn.width}x${drawn.width}`, icon.sizes, icon.src);
      assert.ok(drawn.colours > 20, `${icon.src} shows ${drawn.colours} colours`);
    }
    const registered = await page.evaluate(async () => (await navigator.serviceWorker.ready).active !== null);
    assert.equal(registered, true);
  });
});

test('after its first visit the game starts without a network', async () => {
  await withProfile({}, async ({ context }) => {
    const page = await openGame(context, site.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    // The worker takes the page over once it is active; the next start comes from its cache.
    await page.reload();
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    await context.setOffline(true);
    await page.reload();
    await page.waitForFunction(() => window.casesim !== undefined, null, { timeout: 30000 });
    await page.evaluate(() => window.casesim.ready);
    assert.equal(textOf(await show(page, 'ClickerManager.moneyStatusTxt')), '$0.00');
    await context.setOffline(false);
  });
});

test('a desktop keyboard, mouse and wheel reach the game', async () => {
  const desktop = { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1, isMobile: false, hasTouch: false };
  await withProfile(desktop, async ({ context }) => {
    // The desktop build's case bar comes and goes with the key H.
    const page = await openGame(context, site.url, '?build=desktop');
    const bar = () => page.evaluate(() => window.casesim.show('PC_CaseOpener.caseSelectBar'));
    const before = await bar();
    await page.keyboard.press('h');
    await until(bar, (v) => v !== before, { what: 'the bar to toggle' });
    // Held down, the key repeats; it still counts once.
    const toggled = await bar();
    await page.keyboard.down('h');
    for (let i = 0; i < 5; ++i) {
      await page.waitForTimeout(60);
      await page.keyboard.down('h');
    }
    await page.keyboard.up('h');
    await until(bar, (v) => v === before, { what: 'the bar back' });
    await page.waitForTimeout(200);
    assert.equal(await bar(), before, `one press from ${toggled}`);
    assert.deepEqual(page.errors, []);
  });
  await withProfile(desktop, async ({ context }) => {
    // A mouse click presses a button; the wheel scrolls the inventory.
    const page = await openGame(context, site.url);
    const coin = await page.evaluate(() => window.casesim.object('TapButton'));
    await page.mouse.click(coin.center.x, coin.center.y);
    await until(() => pref(page, 'int', 'totalClick'), (v) => v === '1', { what: 'a click' });
    await page.evaluate(() => {
      const c = window.casesim;
      for (let i = 1; i <= 60; ++i) {
        c.setpref('int', `item${i}`, 1000 + (i % 10));
        c.setpref('float', `item${i}Value`, i);
      }
      c.setpref('int', 'itemCount', 60);
      return c.load(3);
    });
    const grid = () => page.evaluate(() => window.casesim.object('ItemGrid').y);
    const top = await grid();
    const list = await page.evaluate(() => window.casesim.object('ItemList'));
    await page.mouse.move(list.center.x, list.center.y);
    await page.mouse.wheel(0, 400);
    await until(grid, (y) => y < top - 100, { what: 'the list to scroll' });
    assert.deepEqual(page.errors, []);
  });
});
