// A still game rests: the page paints a frame only when its picture changed, and its
// accessibility mirror follows only then, while the game's time runs on as before. The frames
// are run by the test hook on the game's own clock (?paused), so every count here is the same
// on a fast machine and a slow one.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { freshProfile, loadModule, openGame, pref, serveSite, show, siteDir, tapObject, until } from './support.mjs';

// What the module's draw list changed, as the shell names it.
const { CHANGE } = await import(path.join(siteDir, 'engine.js'));

// How far apart two phases of a scroll lie, in texture widths (0 to 0.5).
const phaseGap = (a, b) => Math.abs((((a - b) % 1) + 1.5) % 1 - 0.5);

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
  assert.equal(game.readDrawList(), CHANGE.changed, 'the first frame is new');
  const count = game.itemCount;
  game.tick(FRAME);
  assert.equal(game.readDrawList(), CHANGE.none, 'the clicker standing still');
  assert.equal(game.itemCount, count, 'the items read last stay');
  const texts = () => game.items.slice(0, game.itemCount).map((it) => it.text).join('|');
  const clicker = texts();
  game.answer('load', '4');
  game.tick(FRAME);
  assert.equal(game.readDrawList(), CHANGE.changed, 'the statistics scene came up');
  assert.notEqual(texts(), clicker);
  game.tick(FRAME);
  assert.equal(game.readDrawList(), CHANGE.none);
  // Leaving the backdrop out changes the list though no game state moved.
  game.paintBackdrop(false);
  assert.equal(game.readDrawList(), CHANGE.changed);
});

test("the module leaves a screen's steady scroll out of its comparison only while the page scrolls it itself", async () => {
  const { game } = await loadModule();
  assert.equal(game.start({ build: 'phone', language: 'en-US', platform: 0, seed: 1 }).ok, true);
  game.answer('load', '1');
  // The house advertisement is ready after a second; from then on only the screen moves.
  for (let i = 0; i < 120; ++i) game.tick(FRAME);
  assert.equal(game.readDrawList(), CHANGE.changed);
  const scrolling = game.items.slice(0, game.itemCount).filter((it) => it.scrollX !== 0);
  assert.deepEqual(
    scrolling.map((it) => [it.sprite, it.scrollX, it.scrollY]),
    [['screen.kingdom', 1, 0]],
    'the case screen scrolls one texture width a second sideways',
  );
  const offset = scrolling[0].offsetX;
  game.tick(FRAME);
  assert.equal(game.readDrawList(), CHANGE.changed, 'painted on the canvas, each step of the scroll is a new picture');
  game.scrollScreensInPage(true);
  for (const dt of [FRAME, FRAME, 0.25, 1 / 3]) {
    game.tick(dt);
    assert.equal(game.readDrawList(), CHANGE.none, `a step of ${dt} s along the scroll`);
  }
  const screen = game.items.slice(0, game.itemCount).find((it) => it.scrollX !== 0);
  assert.equal(screen.offsetX, Math.fround(offset + Math.fround(FRAME)), 'the items read last keep their offset');
  // Anything else that changes is a new picture, with the offset as it now is.
  game.answer('load', '4');
  game.tick(FRAME);
  assert.equal(game.readDrawList(), CHANGE.changed, 'another scene');
  game.answer('load', '1');
  game.tick(FRAME);
  assert.equal(game.readDrawList(), CHANGE.changed);
  game.tick(FRAME);
  assert.equal(game.readDrawList(), CHANGE.none);
  game.scrollScreensInPage(false);
  game.tick(FRAME);
  assert.equal(game.readDrawList(), CHANGE.changed, 'back on the canvas, the scroll is a change again');
});

test('far along its scroll, the module tells an offset that strayed from the steady path apart from a new picture', async () => {
  const { game } = await loadModule();
  assert.equal(game.start({ build: 'phone', language: 'en-US', platform: 0, seed: 1 }).ok, true);
  game.answer('load', '1');
  for (let i = 0; i < 120; ++i) game.tick(FRAME);
  assert.equal(game.readDrawList(), CHANGE.changed);
  game.scrollScreensInPage(true);
  const screen = () => game.items.slice(0, game.itemCount).find((it) => it.scrollX !== 0);
  // The engine's offset, stepped in floats as the engine steps it.
  let engine = screen().offsetX;
  const step = (dt) => {
    game.tick(dt);
    engine = Math.fround(engine + Math.fround(dt));
  };
  // A quarter of an hour on the scene: near 1,024 each float step of a frame rounds the same way.
  while (engine < 1024) step(1 / 3);
  const texts = game.items.slice(0, game.itemCount).map((it) => it.text);
  const answers = { [CHANGE.none]: 0, [CHANGE.changed]: 0, [CHANGE.scrolled]: 0 };
  let read = screen().offsetX;
  let readAfter = 0;
  for (let i = 0; i < 600; ++i) {
    step(FRAME);
    readAfter += FRAME;
    const change = game.readDrawList();
    answers[change] += 1;
    if (change === CHANGE.scrolled) {
      assert.equal(screen().offsetX, engine, 'a strayed offset is read as the engine has it');
      [read, readAfter] = [engine, 0];
    } else {
      assert.equal(screen().offsetX, read, 'the items read last keep their offset');
      assert.ok(Math.abs(read + readAfter - engine) <= 1 / 1024, `an offset on its path: ${engine} against ${read + readAfter}`);
    }
  }
  assert.equal(answers[CHANGE.changed], 0, 'ten game seconds of scroll alone are no new picture');
  assert.ok(answers[CHANGE.scrolled] >= 1, 'the engine\'s float steps strayed from the steady scroll');
  assert.deepEqual(game.items.slice(0, game.itemCount).map((it) => it.text), texts, 'only the offsets were read');
  // A change of case is a new picture.
  game.queue('call', 'CaseOpener.ChangeToElitCase');
  game.tick(FRAME);
  assert.equal(game.readDrawList(), CHANGE.changed);
  assert.equal(screen().sprite, 'screen.elit');
});

// Opens the page paused on scene `n`, with `prefs` ([type, key, value]) set first; `file` is the
// page (desktop.html, streaming.html: their one scene, left as it starts) and `query` more of
// the address.
async function pausedOn(profile, n, prefs = [], { file = '', query = '' } = {}) {
  const page = await openGame(profile.context, site.url + file, `?paused&nosw&seed=2${query}`);
  await page.evaluate(
    async ([n, prefs]) => {
      const c = window.casesim;
      for (const [type, key, value] of prefs) c.setpref(type, key, value);
      const loaded = n === undefined ? Promise.resolve() : c.load(n);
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

// Taps or calls `name` and runs `frames` frames, each painted as the page's own loop paints, the
// tap's frame included: the paints and the action's result.
function tapThenRun(page, verb, name, frames) {
  return page.evaluate(
    async ([verb, name, frames]) => {
      const c = window.casesim;
      const from = c.paints();
      const done = c[verb](name);
      for (let i = 0; i < frames; ++i) c.frames(1, 1 / 60);
      return { paints: c.paints() - from, result: await done };
    },
    [verb, name, frames],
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

// The pages whose screen scrolls steadily, and the object of that screen.
const SCROLLING = [
  { what: 'the case scene', n: 1, screen: 'KingdomCaseScreen' },
  { what: 'the desktop page', file: 'desktop.html', screen: 'KingdomScreen' },
  { what: 'the streaming page', file: 'streaming.html', screen: 'KingdomScreen' },
];

const screens = (page) => page.evaluate(() => window.casesim.screens());

// On the case scene a change of case and a paid roll are new pictures, and the layer follows the
// chosen case.
async function expectChangesPaint(page) {
  for (const [change, texture] of [['ChangeToElitCase', /screen\.elit$/], ['ChangeToKingdomCase', /screen\.kingdom$/]]) {
    assert.ok((await tapThenRun(page, 'call', `CaseOpener.${change}`, 2)).paints >= 1, `${change} painted`);
    const shown = await screens(page);
    assert.equal(shown.length, 1);
    assert.match(shown[0].key, texture);
  }
  // The case opens for a second, then the reel runs, a new picture each frame.
  const rolled = await tapThenRun(page, 'tap', 'CaseOpener.unlockButton', 180);
  assert.equal(rolled.result, null, 'the opening was paid');
  assert.ok(rolled.paints >= 90, `${rolled.paints} paints in the first three seconds of an opening`);
}

test('a scrolling screen paints nothing: it scrolls in a layer of its own, one texture width a game second', async () => {
  const profile = await freshProfile();
  try {
    for (const { what, n, file, screen } of SCROLLING) {
      const page = await pausedOn(profile, n, [], { file });
      // The house advertisement is ready after a second, and the button it unlocks lights up.
      await runFrames(page, 120);
      assert.deepEqual(await runFrames(page, 300), { paints: 0, mirrored: 0 }, what);
      const [layer] = await screens(page);
      assert.ok(layer, `${what}: a layer`);
      assert.equal((await screens(page)).length, 1, what);
      assert.equal(layer.running, false, `${what}: a paused game holds its screen still`);
      const object = await page.evaluate((name) => window.casesim.object(name), screen);
      assert.ok(Math.abs(layer.x + layer.w / 2 - object.center.x) < 1 && Math.abs(layer.y + layer.h / 2 - object.center.y) < 1, `${what}: over its screen`);
      assert.ok(phaseGap(layer.phase, layer.engine) < 1e-3, `${what}: on the engine's phase (${layer.phase} against ${layer.engine})`);
      // A quarter of a second of game time: a quarter of the texture's width.
      await runFrames(page, 15);
      const [moved] = await screens(page);
      assert.ok(phaseGap(moved.phase, layer.phase + 0.25) < 1e-3, `${what}: moved from ${layer.phase} to ${moved.phase} in 0.25 s`);
      assert.ok(phaseGap(moved.phase, moved.engine) < 1e-3, what);
      assert.deepEqual(page.errors, []);
    }
  } finally {
    await profile.close();
  }
});

test('a case scene left open for a quarter of an hour paints nothing while its strip keeps the engine\'s phase, and a change still paints', async () => {
  const profile = await freshProfile();
  try {
    const page = await pausedOn(profile, 1);
    await runFrames(page, 120);
    // About 1,024 game seconds on the scene: from there the engine's float steps stray from the
    // steady scroll within a few frames.
    await page.evaluate(() => window.casesim.frames(3072, 1 / 3));
    await runFrames(page, 2);
    const screenItem = () => page.evaluate(() => window.casesim.drawList().find((it) => it.scrollX !== 0));
    const before = await screenItem();
    assert.ok(before.offsetX >= 1024, `far along: ${before.offsetX}`);
    assert.deepEqual(await runFrames(page, 600), { paints: 0, mirrored: 0 }, 'ten game seconds');
    const after = await screenItem();
    assert.notEqual(after.offsetX, before.offsetX, 'the strayed offsets were read');
    const [layer] = await screens(page);
    assert.equal(layer.offset, after.offsetX, 'the layer took up the offset read last');
    assert.ok(phaseGap(layer.phase, layer.engine) < 1e-3, `on the engine's phase (${layer.phase} against ${layer.engine})`);
    await expectChangesPaint(page);
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});

test('the desktop and streaming pages left open for a quarter of an hour paint nothing while their strip keeps the engine\'s phase', async () => {
  const profile = await freshProfile();
  try {
    for (const { what, file } of SCROLLING.filter(({ file }) => file)) {
      const page = await pausedOn(profile, undefined, [], { file });
      await runFrames(page, 120);
      await page.evaluate(() => window.casesim.frames(3072, 1 / 3));
      await runFrames(page, 2);
      assert.deepEqual(await runFrames(page, 600), { paints: 0, mirrored: 0 }, `${what}: ten game seconds`);
      const [layer] = await screens(page);
      assert.ok(layer.offset >= 1024, `${what}: far along (${layer.offset})`);
      assert.ok(phaseGap(layer.phase, layer.engine) < 1e-3, `${what}: on the engine's phase (${layer.phase} against ${layer.engine})`);
      assert.deepEqual(page.errors, []);
    }
  } finally {
    await profile.close();
  }
});

test('a panel over the case screen hides it: no layer, and the scene paints nothing while the panel is open', async () => {
  const profile = await freshProfile();
  try {
    const page = await pausedOn(profile, 1);
    await runFrames(page, 120);
    const opened = await page.evaluate(async () => {
      const c = window.casesim;
      const from = c.paints();
      const done = c.call('DropRatesPanel.Open');
      c.frames(2, 1 / 60);
      await done;
      return c.paints() - from;
    });
    assert.ok(opened >= 1, 'the panel painted');
    assert.deepEqual(await screens(page), []);
    assert.equal((await runFrames(page, 300)).paints, 0);
    // Closed, the screen shows in its layer again.
    await page.evaluate(async () => {
      const done = window.casesim.call('DropRatesPanel.Close');
      window.casesim.frames(2, 1 / 60);
      await done;
    });
    assert.equal((await screens(page)).length, 1);
    assert.equal((await runFrames(page, 300)).paints, 0);
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});

test('painted on the canvas alone (?screens=canvas) the scrolling screen paints every frame', async () => {
  const profile = await freshProfile();
  try {
    const page = await pausedOn(profile, 1, [], { query: '&screens=canvas' });
    assert.equal((await runFrames(page, 60)).paints, 60);
    assert.deepEqual(await screens(page), []);
  } finally {
    await profile.close();
  }
});

test('on the case scene a change of case and a roll still paint, and the layer follows the chosen case', async () => {
  const profile = await freshProfile();
  try {
    const page = await pausedOn(profile, 1);
    await runFrames(page, 120);
    await expectChangesPaint(page);
    assert.deepEqual(page.errors, []);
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
