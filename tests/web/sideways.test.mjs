// A phone held sideways shows a request to turn it upright over the paused, silent game; a tablet
// or a desktop window of the same shape keeps the game's column.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { freshProfile, openGame, serveSite, status, until } from './support.mjs';

let site;
before(async () => {
  site = await serveSite();
});
after(() => site.stop());

// How many engine frames the page runs over `ms` of its own time (a page whose picture stands
// still runs them in catch-ups every 100 ms).
function enginesFramesOver(page, ms) {
  return page.evaluate(async (ms) => {
    const before = window.casesim.frameTimes.tick.length;
    await new Promise((r) => setTimeout(r, ms));
    return window.casesim.frameTimes.tick.length - before;
  }, ms);
}
// Whether the game's clock runs: some engine frame comes within a few seconds.
const runs = (page) => until(() => page.evaluate(() => window.casesim.frameTimes.tick.length), (n) => n > 0).then(() =>
  until(() => enginesFramesOver(page, 250), (n) => n > 0, { what: 'an engine frame' }));

const turnScreen = (page) => page.getByRole('alertdialog', { name: 'Turn your phone upright' });

for (const viewport of [{ width: 844, height: 390 }, { width: 932, height: 430 }]) {
  test(`a ${viewport.width}x${viewport.height} phone held sideways waits, paused and silent, under the turn screen`, async () => {
    const profile = await freshProfile({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
    try {
      const page = await openGame(profile.context, site.url, '?seed=3');
      await runs(page);
      await page.setViewportSize(viewport);
      await turnScreen(page).waitFor();
      const box = await turnScreen(page).boundingBox();
      assert.deepEqual([box.width, box.height], [viewport.width, viewport.height]);
      assert.equal(await enginesFramesOver(page, 400), 0, 'no engine frame runs while sideways');
      const shown = await status(page);
      assert.equal(shown.sideways, true);
      assert.equal(shown.hushed, true);
      assert.equal(shown.muted, false, 'the player\'s own sound choice stays');
      await page.locator('#a11y-live').filter({ hasText: 'Turn your phone upright.' }).waitFor({ state: 'attached' });
      assert.equal(await page.locator('#a11y-tree').getAttribute('inert'), '');
      // Readable: the request's own text is large and lies wholly on the screen.
      const text = await page.locator('#turn-text').evaluate((el) => {
        const r = el.getBoundingClientRect();
        return { size: parseFloat(getComputedStyle(el).fontSize), top: r.top, bottom: r.bottom };
      });
      assert.ok(text.size >= 16 && text.top >= 0 && text.bottom <= viewport.height, JSON.stringify(text));

      await page.setViewportSize({ width: 390, height: 844 });
      await turnScreen(page).waitFor({ state: 'hidden' });
      await runs(page);
      assert.equal((await status(page)).hushed, false);
      assert.deepEqual(page.errors, []);
    } finally {
      await profile.close();
    }
  });
}

test('a tablet held sideways and a short desktop window keep the game in its column', async () => {
  for (const options of [
    { viewport: { width: 1024, height: 768 }, hasTouch: true, isMobile: true },
    { viewport: { width: 844, height: 390 }, hasTouch: false, isMobile: false },
  ]) {
    const profile = await freshProfile({ deviceScaleFactor: 1, ...options });
    try {
      const page = await openGame(profile.context, site.url, '?seed=3');
      await runs(page);
      assert.equal(await turnScreen(page).count(), 0);
      assert.equal((await status(page)).sideways, false);
      assert.deepEqual(page.errors, []);
    } finally {
      await profile.close();
    }
  }
});

test('the installed app keeps to portrait', async () => {
  const response = await fetch(`${site.url}manifest.webmanifest`);
  assert.equal((await response.json()).orientation, 'portrait');
});
