// The page paints in the font it ships, and every label of every scene, wrapped the way the
// painter wraps it, keeps inside its rectangle: the engine and the browser measure alike.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { freshProfile, openGame, serveSite } from './support.mjs';

let site;
let profile;
before(async () => {
  site = await serveSite();
  profile = await freshProfile();
});
after(async () => {
  await profile.close();
  site.stop();
});

// Every painted label that leaves its rectangle, in the page's own measure.
async function overflowsOf(page) {
  return page.evaluate(async () => {
    const { Painter } = await import('./painter.js');
    const painter = new Painter(document.createElement('canvas'), null);
    const found = [];
    for (const it of window.casesim.drawList()) {
      if (it.kind !== 1) continue;
      const lines = painter.linesOf(it);
      painter.ctx.font = painter.font(it);
      painter.ctx.fontKerning = 'none';
      const widest = Math.max(...lines.map((l) => painter.ctx.measureText(l).width));
      const held = Math.max(1, Math.floor(it.h / (it.fontSize * 1.2) + 0.001));
      // Half a unit for the browser's rounding of advances.
      if (widest > it.w - 16 + 0.5 || lines.length > held)
        found.push(`${JSON.stringify(it.text)}: ${lines.length} lines (holds ${held}), ${widest.toFixed(1)} wide in ${it.w - 16}`);
    }
    return found;
  });
}

test('the game font is loaded before the first frame and has the Latin letters it writes', async () => {
  const page = await openGame(profile.context, site.url, '?paused');
  const fonts = await page.evaluate(() => ({
    regular: document.fonts.check('400 40px "CaseSim Inter"', 'AÇILAN ğüşö'),
    bold: document.fonts.check('700 40px "CaseSim Inter"', 'AÇILAN ğüşö'),
    loaded: [...document.fonts].filter((f) => f.status === 'loaded').map((f) => f.weight).sort(),
  }));
  assert.deepEqual(fonts, { regular: true, bold: true, loaded: ['400', '700'] });
  assert.deepEqual(page.errors, []);
});

test('every label of the phone scenes and their panels fits its rectangle in the browser', async () => {
  const page = await openGame(profile.context, site.url, '?paused&seed=3');
  const found = {};
  for (let scene = 0; scene < 5; ++scene) {
    await page.evaluate(async (n) => {
      const c = window.casesim;
      c.setpref('float', 'moneyValue', 98765432);
      const loaded = c.load(n);
      c.frames(1);
      await loaded;
      c.frames(2);
    }, scene);
    found[scene] = await overflowsOf(page);
  }
  // The drop rates panel of the case scene, with its percentages.
  await page.evaluate(async () => {
    const c = window.casesim;
    const loaded = c.load(1);
    c.frames(1);
    await loaded;
    const opened = c.call('DropRatesPanel.Open');
    c.frames(1);
    await opened;
    c.frames(1);
  });
  found.dropRates = await overflowsOf(page);
  assert.deepEqual(found, { 0: [], 1: [], 2: [], 3: [], 4: [], dropRates: [] });
  assert.deepEqual(page.errors, []);
});

for (const build of ['desktop', 'streaming']) {
  test(`every label of the ${build} page fits its rectangle in the browser`, async () => {
    const page = await openGame(profile.context, `${site.url}${build}.html`, '?paused');
    assert.deepEqual(await overflowsOf(page), []);
    assert.deepEqual(page.errors, []);
  });
}
