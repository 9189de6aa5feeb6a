// The clicker scene in a phone's browser: a fresh install shows what `casesim script` shows,
// and 101 taps of a finger on the coin pay for the first upgrade.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { cliAnswers, freshProfile, openGame, pref, screenshot, serveSite, show, tapObject, textOf, until } from './support.mjs';

const FRESH_LABELS = [
  'ClickerManager.moneyStatusTxt',
  'ClickerManager.moneyUpdateLvlTxt',
  'ClickerManager.moneyUpdateAutoLvlTxt',
  'ClickerManager.moneyUpdateLvlInfoTxt',
  'ClickerManager.moneyUpdateAutoLvlInfoTxt',
  'ClickerManager.moneyUpgradeLvlCostTxt',
  'ClickerManager.moneyAutoUpgradeLvlCostTxt',
  'RankManager.rankNumber',
  'RankManager.rankInfoText',
  'RankManager.rankSlider',
  'MoneyManager.kestrinPointText',
];

let site;
before(async () => {
  site = await serveSite();
});
after(() => site.stop());

test('a fresh install shows the same clicker labels as casesim script', async () => {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url);
    const expected = cliAnswers(FRESH_LABELS);
    for (const q of FRESH_LABELS) assert.equal(await show(page, q), expected[q], q);
    // And what those are, so a change to either side shows up here.
    assert.equal(await show(page, 'ClickerManager.moneyStatusTxt'), '"$0.00" color=#F3F5FBFF');
    assert.equal(await show(page, 'ClickerManager.moneyUpdateLvlInfoTxt'), '"$0.010\\nper click" color=#F3F5FBFF');
    assert.equal(await show(page, 'ClickerManager.moneyUpgradeLvlCostTxt'), '"1.00$" color=#D90000FF');
    assert.equal(await show(page, 'RankManager.rankSlider'), 'min=0 max=100 value=0');
    assert.equal(textOf(await show(page, 'MoneyManager.kestrinPointText')), '5000');
    await screenshot(page, 'clicker-fresh');
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});

test('101 taps on the coin buy the first tap upgrade', async () => {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url);
    for (let i = 0; i < 101; ++i) await tapObject(page, 'TapButton');
    await until(() => pref(page, 'int', 'totalClick'), (v) => v === '101', { what: '101 taps counted' });
    assert.equal(textOf(await show(page, 'ClickerManager.moneyStatusTxt')), '$1.01');
    assert.equal(await show(page, 'ClickerManager.moneyUpgradeLvlCostTxt'), '"1.00$" color=#37D900FF');

    await tapObject(page, 'TapUpgradeBuy');
    await until(() => show(page, 'ClickerManager.moneyUpdateLvlTxt'), (v) => textOf(v) === 'LVL.2', { what: 'level 2' });
    assert.equal(textOf(await show(page, 'ClickerManager.moneyUpgradeLvlCostTxt')), '2.00$');
    assert.equal(textOf(await show(page, 'ClickerManager.moneyUpdateLvlInfoTxt')), '$0.011\nper click');
    assert.equal(textOf(await show(page, 'ClickerManager.moneyStatusTxt')), '$0.01');
    assert.equal(await pref(page, 'float', 'totalSpendedMoney'), '1');
    await screenshot(page, 'clicker-upgraded');
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});

test('a tap beside the round coin, inside its square, earns nothing', async () => {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url);
    const coin = await page.evaluate(() => window.casesim.object('TapButton'));
    const corner = await page.evaluate(([x, y]) => window.casesim.toClient(x, y), [coin.x + coin.w * 0.04, coin.y + coin.h * 0.04]);
    await page.touchscreen.tap(corner.x, corner.y);
    await page.touchscreen.tap(coin.center.x, coin.center.y);
    await until(() => pref(page, 'int', 'totalClick'), (v) => v === '1', { what: 'the tap on the coin' });
    await page.evaluate(() => window.casesim.nextFrame());
    assert.equal(await pref(page, 'int', 'totalClick'), '1');
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});
