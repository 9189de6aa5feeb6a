// The desktop and streaming pages beside the phone page: landscape and letterboxed, each with its
// own save in the browser; the key H on the desktop page, the opening counter on the streaming
// page, and the streaming page laid over a stream on nothing or on a green to key out.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { artifactsDir, freshProfile, openGame, pref, screenshot, serveSite, show, textOf, until } from './support.mjs';

let site;
before(async () => {
  site = await serveSite();
});
after(() => site.stop());

const DESKTOP = { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1, isMobile: false, hasTouch: false };
const COUNTER = 'Twitch_WeaponRoll.caseCountText';
// The landscape builds' reference canvas is this wide.
const STAGE_WIDTH = 1920;

async function withProfile(body) {
  const profile = await freshProfile(DESKTOP);
  try {
    await body(profile);
  } finally {
    await profile.close();
  }
}

const flag = (shown, name) => new RegExp(`${name}=(true|false)`).exec(shown)?.[1] === 'true';

// A mouse click on the middle of the object a field holds, as the player aims it.
async function clickField(page, q) {
  const at = await page.evaluate((q) => window.casesim.center(q), q);
  await page.mouse.click(at.x, at.y);
}

async function clickObject(page, name) {
  const found = await page.evaluate((n) => window.casesim.object(n), name);
  assert.ok(found.active, `${name} is showing`);
  await page.mouse.click(found.center.x, found.center.y);
}

// The colour of the canvas at a point of the reference canvas, as painted: [r, g, b, a].
function canvasPixel(page, x, y) {
  return page.evaluate(
    ([x, y, width]) => {
      const canvas = document.getElementById('game');
      const k = canvas.width / width;
      return [...canvas.getContext('2d').getImageData(Math.floor(x * k), Math.floor(y * k), 1, 1).data];
    },
    [x, y, STAGE_WIDTH],
  );
}

// What the page shows around and under the canvas: the document's and the body's backgrounds.
const pageBackground = (page) =>
  page.evaluate(() =>
    [document.documentElement, document.body].map((e) => {
      const style = getComputedStyle(e);
      return `${style.backgroundColor} ${style.backgroundImage}`;
    }),
  );

test('the desktop page: H shows and hides the case bar, and an opening reveals a skin', async () => {
  await withProfile(async ({ context }) => {
    const page = await openGame(context, `${site.url}desktop.html`, '?seed=5');
    assert.equal(await page.title(), 'CaseSim: desktop case opener');
    // 16:9, letterboxed in the window's middle.
    const box = await page.locator('#game').boundingBox();
    assert.ok(Math.abs(box.width / box.height - 16 / 9) < 0.01, `${box.width}x${box.height}`);
    assert.ok(Math.abs(box.width - DESKTOP.viewport.width) <= 1 && Math.abs(2 * box.y + box.height - DESKTOP.viewport.height) <= 1);

    const bar = () => show(page, 'PC_CaseOpener.caseSelectBar');
    assert.equal(await bar(), 'active=true');
    await page.keyboard.press('h');
    await until(bar, (v) => v === 'active=false', { what: 'the bar hidden' });
    await screenshot(page, 'desktop-bar-hidden');
    await page.keyboard.press('H');
    await until(bar, (v) => v === 'active=true', { what: 'the bar shown again' });

    await clickField(page, 'PC_CaseOpener.unlockButton');
    await until(() => pref(page, 'int', 'caseCount'), (v) => v === '1', { what: 'the opening counted' });
    assert.equal(flag(await show(page, 'PC_CaseOpener.unlockButton'), 'active'), false);
    await until(() => show(page, 'PC_WeaponRoll.isCaseOpened'), (v) => v === 'true', { what: 'the roll' });
    await screenshot(page, 'desktop-rolling');
    await until(() => show(page, 'PC_CaseOpener.weaponScreen'), (v) => v === 'active=true', {
      what: 'the reveal',
      timeout: 30000,
    });
    const name = textOf(await show(page, 'PC_WeaponRoll.weaponName'));
    assert.ok(name.includes(' | '), name);
    assert.match(await show(page, 'PC_WeaponRoll.weaponTierSymbolImage'), /^sprite=tier\.[1-5] /);
    await page.waitForTimeout(1000);
    await screenshot(page, 'desktop-reveal');
    // Free openings leave nothing in the phone game's inventory.
    assert.equal(await pref(page, 'int', 'itemCount'), 'absent');
    assert.deepEqual(page.errors, []);
  });
});

// The counter is written at every fixed step, so a page that has only shown its first frame (a
// step of no time) may not have written it yet.
const writtenCounter = (page) =>
  until(async () => textOf(await show(page, COUNTER)), (t) => t !== '', { what: 'the counter written' });

test('the streaming counter reads the openings before and after one, and keeps them', async () => {
  await withProfile(async ({ context }) => {
    const url = `${site.url}streaming.html`;
    let page = await openGame(context, url, '?seed=3');
    assert.equal(await writtenCounter(page), 'AÇILAN KASA : 0');
    await screenshot(page, 'streaming-choose');

    await clickField(page, 'Twitch_CaseOpener.unlockButton');
    await until(async () => textOf(await show(page, COUNTER)), (t) => t === 'AÇILAN KASA : 1', { what: 'the counter at 1' });
    await until(() => show(page, 'Twitch_CaseOpener.weaponScreen'), (v) => v === 'active=true', {
      what: 'the reveal',
      timeout: 30000,
    });
    await page.waitForTimeout(1000);
    await screenshot(page, 'streaming-reveal');
    assert.equal(textOf(await show(page, COUNTER)), 'AÇILAN KASA : 1');

    // The count lives in this page's own save: the next opening's scene shows it, a new visit
    // too, and the other builds' pages do not share it.
    await clickObject(page, 'ReloadButton');
    await until(() => show(page, 'Twitch_CaseOpener.weaponScreen'), (v) => v === 'active=false', { what: 'the next opening' });
    assert.equal(textOf(await show(page, COUNTER)), 'AÇILAN KASA : 1');
    await page.evaluate(() => window.casesim.saved());
    await page.close();
    page = await openGame(context, url);
    assert.equal(await writtenCounter(page), 'AÇILAN KASA : 1');
    const desktop = await context.newPage();
    await desktop.goto(`${site.url}desktop.html`);
    await desktop.waitForFunction(() => window.casesim !== undefined, null, { timeout: 30000 });
    await desktop.evaluate(() => window.casesim.ready);
    assert.equal(await pref(desktop, 'int', 'caseCount'), 'absent');
    assert.deepEqual(page.errors, []);
  });
});

test('the streaming page as an overlay: no backdrop, on nothing or on a green to key out', async () => {
  await withProfile(async ({ context }) => {
    const url = `${site.url}streaming.html`;
    let page = await openGame(context, url, '?bg=transparent');
    // The corner of the stage is bare; the counter's plate and its edge are painted as ever.
    assert.equal((await canvasPixel(page, 4, 4))[3], 0);
    assert.ok((await canvasPixel(page, 480, 60))[3] > 200);
    assert.equal((await canvasPixel(page, 960, 169))[3], 255);
    assert.deepEqual(await pageBackground(page), ['rgba(0, 0, 0, 0) none', 'rgba(0, 0, 0, 0) none']);
    assert.equal(await page.locator('#menu-button').isVisible(), false);
    // The backdrop is still in the scene; only the page leaves it out.
    assert.equal((await page.evaluate(() => window.casesim.object('Background'))).active, true);
    mkdirSync(artifactsDir, { recursive: true });
    await page.screenshot({ path: path.join(artifactsDir, 'streaming-transparent.png'), omitBackground: true });

    await page.close();
    page = await openGame(context, url, '?bg=chroma');
    assert.deepEqual(await canvasPixel(page, 4, 4), [0, 255, 0, 255]);
    assert.deepEqual(await pageBackground(page), ['rgb(0, 255, 0) none', 'rgba(0, 0, 0, 0) none']);
    await screenshot(page, 'streaming-chroma');

    // Without the option the stage has its own ground.
    await page.close();
    page = await openGame(context, url);
    const ground = await canvasPixel(page, 4, 4);
    assert.equal(ground[3], 255);
    assert.notDeepEqual(ground, [0, 255, 0, 255]);
    assert.equal(await page.locator('#menu-button').isVisible(), true);
    assert.deepEqual(page.errors, []);
  });
});
