// The case screens scroll in layers of their own, which the browser moves without the page: the
// picture must be the one the canvas alone paints, and a still page with a scrolling screen
// must sleep like any other still page.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { freshProfile, openGame, serveSite, show, tapObject, until } from './support.mjs';

// How far apart two phases of a scroll lie, in texture widths (0 to 0.5).
const phaseGap = (a, b) => Math.abs((((a - b) % 1) + 1.5) % 1 - 0.5);

let site;
before(async () => {
  site = await serveSite();
});
after(() => site.stop());

// Opens `file` paused, on the case scene for the phone, and runs `frames` frames of 1/60 s: the
// same game time on every run. `call` is a call the first frames make (a panel opened).
async function shotAfter(file, query, viewport, frames, call) {
  const profile = await freshProfile(viewport ? { viewport } : {});
  try {
    const page = await openGame(profile.context, site.url + file, `?paused&nosw&seed=2${query}`);
    const layers = await page.evaluate(
      async ([phone, frames, call]) => {
        const c = window.casesim;
        const loaded = phone ? c.load(1) : Promise.resolve();
        c.frames(1, 1 / 60);
        await loaded;
        const called = call ? c.call(call) : Promise.resolve();
        for (let i = 0; i < frames; ++i) c.frames(1, 1 / 60);
        await called;
        return c.screens();
      },
      [file === '', frames, call],
    );
    // A frame of the browser's own, so that what the page changed is on the screen.
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    return { png: (await page.screenshot()).toString('base64'), layers, page, profile };
  } catch (error) {
    await profile.close();
    throw error;
  }
}

// How two screenshots differ (the larger channel difference of each pixel, 0-255): the mean
// inside `box` (device pixels), and the largest outside it.
function compare(page, a, b, box) {
  return page.evaluate(
    async ([a, b, box]) => {
      const pixels = async (base64) => {
        const bytes = Uint8Array.from(atob(base64), (ch) => ch.charCodeAt(0));
        const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const ctx = canvas.getContext('2d');
        ctx.drawImage(bitmap, 0, 0);
        return ctx.getImageData(0, 0, bitmap.width, bitmap.height);
      };
      const [pa, pb] = [await pixels(a), await pixels(b)];
      if (pa.width !== pb.width || pa.height !== pb.height) return { sameSize: false };
      let [inside, count, outside] = [0, 0, 0];
      for (let y = 0; y < pa.height; ++y)
        for (let x = 0; x < pa.width; ++x) {
          const i = 4 * (y * pa.width + x);
          let d = 0;
          for (let k = 0; k < 3; ++k) d = Math.max(d, Math.abs(pa.data[i + k] - pb.data[i + k]));
          if (x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h) {
            inside += d;
            count += 1;
          } else {
            outside = Math.max(outside, d);
          }
        }
      return { sameSize: true, meanInside: inside / count, maxOutside: outside };
    },
    [a, b, box],
  );
}

for (const { what, file, viewport } of [
  { what: 'the case scene', file: '' },
  { what: 'the desktop page', file: 'desktop.html', viewport: { width: 960, height: 540 } },
]) {
  test(`${what} with its screen in a layer looks as the canvas alone paints it, at the same game time`, async () => {
    const layered = await shotAfter(file, '', viewport, 137);
    try {
      const alone = await shotAfter(file, '&screens=canvas', viewport, 137);
      await alone.profile.close();
      assert.equal(layered.layers.length, 1, 'the screen is in a layer');
      assert.equal(alone.layers.length, 0, 'the screen is on the canvas');
      const dpr = await layered.page.evaluate(() => window.devicePixelRatio);
      const [l] = layered.layers;
      // The layer's edges may fall between device pixels.
      const box = { x: Math.floor(l.x * dpr) - 2, y: Math.floor(l.y * dpr) - 2, w: Math.ceil(l.w * dpr) + 4, h: Math.ceil(l.h * dpr) + 4 };
      const diff = await compare(layered.page, layered.png, alone.png, box);
      assert.equal(diff.sameSize, true);
      assert.ok(diff.maxOutside <= 2, `away from the screen the pictures are the same (differ by up to ${diff.maxOutside})`);
      // The strip and the canvas place the texture's sharp stripes a fraction of a pixel apart; a
      // strip a tenth of a width out of phase, or missing, differs by ten times as much.
      assert.ok(diff.meanInside < 4, `on the screen they differ by ${diff.meanInside.toFixed(2)} on average`);
      // The test can fail: the same page a quarter of a second later differs on the screen.
      const later = await shotAfter(file, '&screens=canvas', viewport, 137 + 15);
      await later.profile.close();
      const moved = await compare(layered.page, layered.png, later.png, box);
      assert.ok(moved.meanInside > 4 * diff.meanInside && moved.meanInside > 4, `a quarter second on: ${moved.meanInside.toFixed(2)}`);
    } finally {
      await layered.profile.close();
    }
  });
}

test('a panel over the case screen hides it: the page looks as the canvas alone paints it', async () => {
  const layered = await shotAfter('', '', undefined, 137, 'DropRatesPanel.Open');
  try {
    const alone = await shotAfter('', '&screens=canvas', undefined, 137, 'DropRatesPanel.Open');
    await alone.profile.close();
    assert.deepEqual(layered.layers, [], 'no layer for a screen that does not show');
    const diff = await compare(layered.page, layered.png, alone.png, { x: 0, y: 0, w: 0, h: 0 });
    assert.ok(diff.maxOutside <= 2, `the pictures are the same (differ by up to ${diff.maxOutside})`);
  } finally {
    await layered.profile.close();
  }
});

// A real page on the case scene once the house advertisement has come in: after a second it lights
// its button up, a new picture of its own.
async function caseSceneWithItsAd(profile) {
  const page = await openGame(profile.context, site.url, '?nosw&seed=2');
  await page.evaluate(() => window.casesim.load(1));
  await until(() => show(page, 'AdsInterstitial.isAdReady'), (v) => v === 'true', { what: 'the ad ready' });
  return page;
}

test('a still case scene sleeps while its screen scrolls, and a tap still wakes and paints it', async () => {
  const profile = await freshProfile();
  try {
    const page = await caseSceneWithItsAd(profile);
    const c = (body) => page.evaluate(body);
    await until(() => c(() => window.casesim.loop()), (l) => l === 'asleep', { what: 'the page asleep' });
    const [layer] = await c(() => window.casesim.screens());
    assert.equal(layer.running, true, "the screen's strip runs on the browser's clock");
    const paints = await c(() => window.casesim.paints());
    // Asleep, the page wakes four times a second to run the game's time on; the screen moves on
    // in those frames but gives no new picture to paint.
    await page.waitForTimeout(1500);
    assert.equal(await c(() => window.casesim.paints()), paints, 'no paint while only the screen moves');
    assert.equal(await c(() => window.casesim.loop()), 'asleep');
    const [later] = await c(() => window.casesim.screens());
    assert.ok(phaseGap(later.phase, later.engine) < 1e-2, `the strip keeps the engine's phase (${later.phase} against ${later.engine})`);
    assert.equal(later.holds, layer.holds, 'the strip ran on its own: it was never set back on the phase');
    await tapObject(page, 'CaseButton1');
    await until(() => c(() => window.casesim.paints()), (p) => p > paints, { what: 'the tap painted' });
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});

test('a real page left on the case scene for a quarter of an hour sleeps on, its strip on the engine\'s phase', async () => {
  const profile = await freshProfile();
  try {
    const page = await caseSceneWithItsAd(profile);
    const c = (body) => page.evaluate(body);
    // About 1,024 game seconds on the scene, run at once: there the engine's float steps stray
    // from the steady scroll within a few frames.
    await c(() => {
      const hook = window.casesim;
      hook.pause();
      hook.frames(3072, 1 / 3);
      hook.resume();
    });
    await until(() => c(() => window.casesim.loop()), (l) => l === 'asleep', { what: 'the page asleep' });
    const paints = await c(() => window.casesim.paints());
    const offset = await c(() => window.casesim.drawList().find((it) => it.scrollX !== 0).offsetX);
    assert.ok(offset >= 1024, `far along: ${offset}`);
    await page.waitForTimeout(1500);
    assert.equal(await c(() => window.casesim.paints()), paints, 'no paint while only the screen moves');
    assert.equal(await c(() => window.casesim.loop()), 'asleep');
    const [layer] = await c(() => window.casesim.screens());
    assert.equal(layer.running, true);
    assert.ok(phaseGap(layer.phase, layer.engine) < 1e-2, `the strip keeps the engine's phase (${layer.phase} against ${layer.engine})`);
    await tapObject(page, 'CaseButton1');
    await until(() => c(() => window.casesim.paints()), (p) => p > paints, { what: 'the tap painted' });
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});
