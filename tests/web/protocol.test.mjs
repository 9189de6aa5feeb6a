// The browser's test hook answers the protocol as `casesim script` does: every script of
// tests/scripts runs through window.casesim.script in a fresh page and must print its .out, the
// same lines the native program is held to.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { freshProfile, openGame, root, serveSite } from './support.mjs';

const scriptsDir = path.join(root, 'tests/scripts');

// The options of a script's "#!casesim" line that a page can take: its build, its seed, and the
// page's own language as culture. Null when the script needs something else.
function pageQueryFor(firstLine) {
  const words = firstLine.startsWith('#!casesim') ? firstLine.slice('#!casesim'.length).trim().split(/\s+/) : [];
  const query = new URLSearchParams({ paused: '', nosw: '' });
  for (let i = 0; i < words.length; i += 2) {
    const [option, value] = [words[i], words[i + 1]];
    if (option === '') continue;
    if (option === '--seed') query.set('seed', value);
    else if (option === '--build') query.set('build', value);
    else if (option === '--culture' && value === 'en-US') continue;
    else return null;
  }
  return `?${query}`;
}

// Scripts place fingers on the 1080 x 1920 canvas they were written for, so the page gets a
// screen of that shape: a taller one would stretch the canvas and move what they touch.
const NINE_BY_SIXTEEN = { viewport: { width: 360, height: 640 } };

let site;
let profile;
before(async () => {
  site = await serveSite();
});
after(() => site.stop());

const scripts = readdirSync(scriptsDir).filter((f) => f.endsWith('.casesim')).sort();

test('there are shared scripts to run', () => {
  assert.ok(scripts.length >= 4, scripts.join(', '));
});

for (const file of scripts) {
  const text = readFileSync(path.join(scriptsDir, file), 'utf8');
  const query = pageQueryFor(text.split('\n')[0]);
  test(`${file} prints its .out through the browser hook`, { skip: query === null && 'needs CLI-only options' }, async () => {
    profile = await freshProfile(NINE_BY_SIXTEEN);
    try {
      const page = await openGame(profile.context, site.url, query);
      const ran = await page.evaluate((t) => window.casesim.script(t), text);
      assert.equal(ran.error, null);
      assert.equal(ran.output, readFileSync(path.join(scriptsDir, file.replace(/\.casesim$/, '.out')), 'utf8'));
      assert.deepEqual(page.errors, []);
    } finally {
      await profile.close();
    }
  });
}

test('a bad line is refused by the hook as by the program, before anything runs', async () => {
  profile = await freshProfile(NINE_BY_SIXTEEN);
  try {
    const page = await openGame(profile.context, site.url, '?paused&nosw');
    const ran = await page.evaluate(() => window.casesim.script('load 0\nframe\ntouch 10\n'));
    assert.deepEqual(ran, { output: '', error: { line: 3, message: 'wrong number of arguments (usage: touch X Y)' } });
    assert.equal(await page.evaluate(() => window.casesim.scene()), -1);
  } finally {
    await profile.close();
  }
});

test("the hook's touch, drag and sounds act on the page's own frames", async () => {
  profile = await freshProfile(NINE_BY_SIXTEEN);
  try {
    const page = await openGame(profile.context, site.url, '?paused&nosw&seed=1');
    const heard = await page.evaluate(async () => {
      const hook = window.casesim;
      hook.frames(1);
      // Off the coin's disc in its square's corner, then at its centre.
      const corner = hook.touch(276, 566);
      hook.frames(1);
      await corner;
      const afterCorner = hook.pref('int', 'totalClick');
      const centre = hook.touch(540, 830);
      hook.frames(1);
      await centre;
      return { afterCorner, afterCentre: hook.pref('int', 'totalClick'), sounds: hook.sounds() };
    });
    assert.deepEqual(heard, { afterCorner: 'absent', afterCentre: '1', sounds: ['click pitch=1.04058433 delay=0'] });
    const moved = await page.evaluate(async () => {
      const loaded = window.casesim.load(1);
      window.casesim.frames(1);
      await loaded;
      window.casesim.drag(800, 470, 400, 470);
      return window.casesim.pref('float', 'scrollXPos');
    });
    assert.equal(moved, '-400');
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});
