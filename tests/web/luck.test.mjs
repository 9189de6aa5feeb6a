// The Luck page in the browser, and saves that move: three openings in a phone's browser, their
// Luck page, the save exported and imported by the native casesim, whose `history` lists the
// same three; and a native export imported into a fresh browser profile.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { children, chooseCase, CLI, flag, freshProfile, openGame, pref, saved, scene, serveSite, show, tapObject, textOf, until } from './support.mjs';

let site;
let scratch;
before(async () => {
  if (!existsSync(CLI)) throw new Error(`the native casesim is needed (${CLI}); ./run test builds it`);
  site = await serveSite();
  scratch = mkdtempSync(path.join(tmpdir(), 'casesim-luck-'));
});
after(() => {
  site.stop();
  rmSync(scratch, { recursive: true, force: true });
});

const casesim = (...args) =>
  execFileSync(CLI, args, { encoding: 'utf8', env: { ...process.env, LC_ALL: 'C' }, stdio: ['ignore', 'pipe', 'pipe'] });

// One paid opening of case `a` by finger, watched to its reveal.
async function openCase(page, a, n) {
  await chooseCase(page, a);
  await tapObject(page, 'UnlockButton');
  await until(() => pref(page, 'int', 'historyCount'), (v) => v === String(n), { what: `reveal ${n}`, timeout: 30000 });
}

async function openLuckPage(page) {
  await page.evaluate(() => window.casesim.load(4));
  await until(() => scene(page), (s) => s === 4, { what: 'the statistics scene' });
  await tapObject(page, 'LuckButton');
  await until(() => show(page, 'LuckPage.panel'), (v) => flag(v, 'active'), { what: 'the Luck page' });
}

// The skin names of the page's history rows, newest first.
async function listedSkins(page) {
  const rows = await children(page, 'LuckPage.historyList');
  // Each row is its labels as JSON strings in child order; the skin's name comes first.
  return rows.map((row) => JSON.parse(/^"(?:[^"\\]|\\.)*"/.exec(row)[0]));
}

test('three openings in the browser are the Luck page there and casesim history natively', async () => {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url, '?seed=9');
    const cases = [0, 4, 7];
    for (const [i, a] of cases.entries()) await openCase(page, a, i + 1);
    await openLuckPage(page);
    assert.equal(textOf(await show(page, 'LuckPage.openingsTxt')), '3 openings');
    const skins = await listedSkins(page);
    assert.equal(skins.length, 3);
    mkdirSync('/tmp/shots', { recursive: true });
    await page.screenshot({ path: '/tmp/shots/luck.png' });

    await saved(page);
    const file = path.join(scratch, 'browser-save.json');
    writeFileSync(file, await page.evaluate(() => window.casesim.exportSave()));
    const store = path.join(scratch, 'native.sqlite3');
    assert.match(casesim('store', 'import', '--store', store, file), /imported \d+ keys/);
    const report = JSON.parse(casesim('history', '--store', store, '--json'));
    assert.equal(report.history.length, 3);
    assert.deepEqual(
      report.history.map((h) => h.case),
      [...cases].reverse(),
    );
    assert.deepEqual(
      report.history.map((h) => h.skin),
      skins,
    );
    for (const [i, h] of report.history.entries()) {
      const slot = 2 - i;
      assert.equal(String(h.item), await pref(page, 'int', `history${slot}Item`));
      assert.equal(h.paid, 'kp');
    }
    assert.equal(report.texts.verdict, textOf(await show(page, 'LuckPage.verdictTxt')));
    assert.equal(report.texts.value, textOf(await show(page, 'LuckPage.valueTxt')));
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});

test('a native export imports into a fresh browser profile with its history', async () => {
  const store = path.join(scratch, 'played.sqlite3');
  const script = ['setpref int rankNumber 3']
    .concat(...[0, 2, 2].map((a) => [`setpref int activeCase ${a}`, 'load 1', 'frame', 'tap CaseOpener.unlockButton', 'frame', 'wait 8']))
    .join('\n');
  const scriptFile = path.join(scratch, 'play.casesim');
  writeFileSync(scriptFile, script + '\n');
  casesim('script', '--store', store, '--seed', '4', '--ads', 'unsupported', scriptFile);
  const file = path.join(scratch, 'native-save.json');
  casesim('store', 'export', '--store', store, file);
  const report = JSON.parse(casesim('history', '--store', store, '--json'));
  assert.equal(report.history.length, 3);

  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url);
    const reloaded = page.waitForEvent('load');
    page.once('dialog', (d) => d.accept());
    await page.click('#menu-button');
    await page.setInputFiles('#import-file', file);
    await reloaded;
    await page.waitForFunction(() => window.casesim !== undefined);
    await page.evaluate(() => window.casesim.ready);
    assert.equal(await pref(page, 'int', 'historyCount'), '3');
    await openLuckPage(page);
    assert.deepEqual(
      await listedSkins(page),
      report.history.map((h) => h.skin),
    );
    assert.equal(textOf(await show(page, 'LuckPage.verdictTxt')), report.texts.verdict);
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});
