// The store sells a pack for the wallet's money, and the statistics scene shows the counters
// the other scenes left, reached as a player reaches them: by the navigation bar.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { freshProfile, openGame, pref, scene, screenshot, serveSite, show, tapObject, textOf, until } from './support.mjs';

let site;
before(async () => {
  site = await serveSite();
});
after(() => site.stop());

async function goTo(page, navName, index) {
  await tapObject(page, navName);
  await until(() => scene(page), (s) => s === index, { what: `scene ${index}` });
}

test('the store sells a pack for money and adds its KP', async () => {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url);
    // Money a player would have earned; the clicker is left first so its working copy
    // cannot write the old wallet back.
    await goTo(page, 'NavStore', 2);
    await page.evaluate(() => window.casesim.setpref('float', 'moneyValue', 250));
    const cost = Number(await show(page, 'StoreManager.kpCost'));
    const value = Number(await show(page, 'StoreManager.kpValue'));
    assert.ok(cost > 0 && cost <= 250, `the first pack costs ${cost}`);
    await until(() => show(page, 'MoneyManager.moneyText'), (v) => textOf(v) === '250.00', { what: 'the wallet shown' });
    await screenshot(page, 'store');

    await tapObject(page, 'Pack0Buy');
    await until(() => pref(page, 'float', 'kestrinPoint'), (v) => Number(v) === 5000 + value, { what: 'the KP bought' });
    assert.equal(Number(await pref(page, 'float', 'moneyValue')), Number(Math.fround(250 - cost).toPrecision(9)));
    assert.equal(textOf(await show(page, 'MoneyManager.kestrinPointText')), String(5000 + value));
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});

test('the statistics show the lifetime counters', async () => {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url);
    for (let i = 0; i < 12; ++i) await tapObject(page, 'TapButton');
    await until(() => pref(page, 'int', 'totalClick'), (v) => v === '12', { what: '12 taps' });
    await goTo(page, 'NavStats', 4);
    const counters = [];
    for (let i = 0; i < 5; ++i) counters.push(textOf(await show(page, `InfoManager.infoTexts[${i}]`)));
    // One counter holds the taps, another the money they made.
    assert.ok(counters.some((c) => /\b12\b/.test(c)), counters.join(' | '));
    assert.ok(counters.some((c) => c.includes('0.12')), counters.join(' | '));
    await screenshot(page, 'statistics');
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});
