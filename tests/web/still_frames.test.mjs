// A still game rests: the page paints a frame only when its picture changed, and its
// accessibility mirror follows only then, while the game's time runs on as before. The frames
// are run by the test hook on the game's own clock (?paused), so every count here is the same
// on a fast machine and a slow one.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { freshProfile, loadModule, openGame, pref, serveSite, show, tapObject, until } from './support.mjs';

let site;
before(async () => {
  site = await serveSite();
});
after(() => site.stop());

const FRAME = 1 / 60;

test('the module reports a new picture only for a frame whose draw list changed', async () => {
  const { game } = await loadModule();
  assert.equal(game.start({ build: 'phone', language: 'en-US', platform: 0, seed: 1 }).ok, true);
  game.tick(FRAME);
  assert.equal(game.readDrawList(), true, 'the first frame is new');
  const count = game.itemCount;
  game.tick(FRAME);
  assert.equal(game.readDrawList(), false, 'the clicker standing still');
  assert.equal(game.itemCount, count, 'the items read last stay');
  const texts = () => game.items.slice(0, game.itemCount).map((it) => it.text).join('|');
  const clicker = texts();
  game.answer('load', '4');
  game.tick(FRAME);
  assert.equal(game.readDrawList(), true, 'the statistics scene came up');
  assert.notEqual(texts(), clicker);
  game.tick(FRAME);
  assert.equal(game.readDrawList(), false);
  // Leaving the backdrop out changes the list though no game state moved.
  game.paintBackdrop(false);
  assert.equal(game.readDrawList(), true);
});

// Opens the page paused on scene `n`, with `prefs` ([type, key, value]) set first.
async function pausedOn(profile, n, prefs = []) {
  const page = await openGame(profile.context, site.url, '?paused&nosw&seed=2');
  await page.evaluate(
    async ([n, prefs]) => {
      const c = window.casesim;
      for (const [type, key, value] of prefs) c.setpref(type, key, value);
      const loaded = c.load(n);
      c.frames(1, 1 / 60);
      await loaded;
      c.frames(5, 1 / 60);
    },
    [n, prefs],
  );
  return page;
}

// Runs `frames` frames one at a time as the page's own loop does, each followed by its paint if
// its picture changed; counts the paints and the updates of the accessibility mirror.
function runFrames(page, frames) {
  return page.evaluate(
    ([frames, dt]) => {
      const c = window.casesim;
      const [paints, mirrored] = [c.paints(), c.frameTimes.a11y.length];
      for (let i = 0; i < frames; ++i) c.frames(1, dt);
      return { paints: c.paints() - paints, mirrored: c.frameTimes.a11y.length - mirrored };
    },
    [frames, FRAME],
  );
}

test('a still scene paints nothing and its mirror stays as it is, while its time runs on', async () => {
  const profile = await freshProfile();
  try {
    for (const n of [0, 2, 3, 4]) {
      const page = await pausedOn(profile, n);
      const timer = n === 0 ? await show(page, 'ClickerManager.timer') : undefined;
      const ran = await runFrames(page, 300);
      assert.deepEqual(ran, { paints: 0, mirrored: 0 }, `scene ${n}`);
      if (n === 0) assert.notEqual(await show(page, 'ClickerManager.timer'), timer, 'the clicker\'s second runs on');
    }
  } finally {
    await profile.close();
  }
});

test('a label that changes once a second paints about once a second', async () => {
  const profile = await freshProfile();
  try {
    // An auto clicker of level 1000 pays $1.00 a second; nothing else moves.
    const page = await pausedOn(profile, 0, [['float', 'moneyUpdateAutoLvl', 1000]]);
    const before = Number(await pref(page, 'float', 'moneyValue'));
    const ran = await runFrames(page, 600);
    const earned = Number(await pref(page, 'float', 'moneyValue')) - before;
    assert.ok(earned >= 9 && earned <= 10, `earned ${earned} in ten seconds`);
    // A payment changes two labels, the second two frames after the first: two pictures.
    assert.ok(ran.paints >= earned && ran.paints <= 2 * earned + 1, `${ran.paints} paints for ${earned} payments`);
    assert.equal(ran.mirrored, ran.paints, 'the mirror follows each new picture');
  } finally {
    await profile.close();
  }
});

test('a moving picture paints every frame: the case screen scrolls', async () => {
  const profile = await freshProfile();
  try {
    const page = await pausedOn(profile, 1);
    assert.equal((await runFrames(page, 60)).paints, 60);
  } finally {
    await profile.close();
  }
});

test("the page's own frames paint nothing in a still scene", async () => {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url, '?nosw&seed=2');
    await page.evaluate(async () => {
      const c = window.casesim;
      await c.load(4);
      for (let i = 0; i < 10; ++i) await c.nextFrame();
    });
    const painted = await page.evaluate(async () => {
      const c = window.casesim;
      const from = c.paints();
      for (let i = 0; i < 60; ++i) await c.nextFrame();
      return c.paints() - from;
    });
    assert.equal(painted, 0);
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});

test('a still page sleeps, its time runs on while it sleeps, and a touch wakes it', async () => {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url, '?nosw&seed=2');
    const loop = () => page.evaluate(() => window.casesim.loop());
    const money = async () => Number(await pref(page, 'float', 'moneyValue'));
    await page.evaluate(async () => {
      window.casesim.setpref('float', 'moneyUpdateAutoLvl', 1000);
      await window.casesim.load(0);
    });
    await until(loop, (l) => l === 'asleep', { what: 'the page asleep' });
    const [asleepWith, sleeps] = [await money(), await page.evaluate(() => window.casesim.sleeps())];
    // The auto clicker pays on the game's clock, which the sleeping page runs on; each new
    // picture wakes it, and it falls asleep again.
    await until(money, (m) => m >= asleepWith + 2, { what: 'two payments' });
    assert.ok((await page.evaluate(() => window.casesim.sleeps())) > sleeps);
    await until(loop, (l) => l === 'asleep', { what: 'the page asleep again' });
    const clicks = Number(await pref(page, 'int', 'totalClick')) || 0;
    await tapObject(page, 'TapButton');
    await until(() => pref(page, 'int', 'totalClick'), (v) => Number(v) === clicks + 1, { what: 'the tap counted' });
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});
