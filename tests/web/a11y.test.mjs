// The game for screen readers and keyboards in a phone's browser: the page mirrors what the
// canvas shows with roles and names, tells what happens in a live region, and the whole loop
// of the game can be played with keys alone.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { freshProfile, openGame, pref, scene, serveSite, show, textOf, until } from './support.mjs';

let site;
before(async () => {
  site = await serveSite();
});
after(() => site.stop());

const focusedName = (page) => page.evaluate(() => document.activeElement?.textContent ?? '');

// Presses Tab until the engine's focus is on the button of that name; fails after a lap.
async function tabTo(page, name) {
  for (let i = 0; i < 40; ++i) {
    await page.keyboard.press('Tab');
    await page.evaluate(() => window.casesim.nextFrame());
    await page.evaluate(() => window.casesim.nextFrame());
    const now = await focusedName(page);
    if (typeof name === 'string' ? now === name : name.test(now)) return;
  }
  throw new Error(`Tab never reached ${name}`);
}

test('the clicker reads as a heading, labelled values, named buttons and a slider', async () => {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url);
    await page.getByRole('heading', { name: 'Earn', level: 1 }).waitFor();
    assert.equal(await page.getByRole('group', { name: 'Cash' }).textContent(), '$0.00');
    assert.equal(await page.getByRole('group', { name: 'KP' }).textContent(), '5000');
    await page.getByRole('button', { name: 'Coin' }).waitFor();
    const upgrade = page.getByRole('button', { name: 'TAP POWER UPGRADE 1.00$' });
    await upgrade.waitFor();
    const slider = page.getByRole('slider', { name: 'Rank progress' });
    assert.equal(await slider.getAttribute('aria-valuenow'), '0');
    assert.equal(await slider.getAttribute('aria-valuemax'), '100');
    const snapshot = await page.locator('#a11y-tree').ariaSnapshot();
    for (const line of [
      '- heading "Earn" [level=1]',
      '- group "Cash": $0.00',
      '- button "Coin"',
      '- heading "TAP POWER" [level=2]',
      '- button "AUTO INCOME UPGRADE 1.00$"',
      '- button "ITEMS"',
    ])
      assert.ok(snapshot.includes(line), `${line} in\n${snapshot}`);
    // A screen reader's activation of the mirrored coin earns as a tap does.
    await page.getByRole('button', { name: 'Coin' }).dispatchEvent('click');
    await until(() => pref(page, 'int', 'totalClick'), (v) => v === '1', { what: 'the mirrored press' });
    await until(() => page.getByRole('group', { name: 'Wallet' }).textContent(), (v) => v === '$0.01', { what: 'the wallet' });
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});

test('a reveal is told in the live region with name, tier, value and how rare it was', async () => {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url, '?seed=5');
    await page.evaluate(() => window.casesim.load(1));
    await page.getByRole('heading', { name: 'Cases', level: 1 }).waitFor();
    await page.evaluate(() => window.casesim.call('CaseOpener.OpenCase'));
    const live = page.getByRole('status').filter({ hasText: 'You unboxed' });
    await live.waitFor({ timeout: 15000 });
    const name = textOf(await show(page, 'WeaponRoll.weaponName'));
    const price = textOf(await show(page, 'WeaponRoll.weaponPriceTxt'));
    const tier = await show(page, 'WeaponRoll.weaponTier');
    const rarity = textOf(await show(page, 'WeaponRoll.weaponOddsTxt'));
    assert.match(rarity, /^1 in \d+$/);
    assert.equal(await live.textContent(), `You unboxed ${name}, tier ${tier}, ${price}, ${rarity}`);
    assert.equal(await page.locator('#a11y-live').getAttribute('aria-live'), 'polite');
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});

test('a store pack out of reach is shown disabled and a press of it told as too little money', async () => {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url);
    await page.evaluate(() => window.casesim.load(2));
    await page.getByRole('heading', { name: 'Store', level: 1 }).waitFor();
    const pack = page.locator('#a11y-tree button[aria-disabled="true"]').first();
    const name = await pack.textContent();
    await pack.dispatchEvent('click');
    const told = page.getByRole('status').filter({ hasText: 'Not enough money' });
    await told.waitFor();
    assert.equal(await told.textContent(), `Not enough money: ${name}`);
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});

test('a whole loop played with the keyboard alone', async () => {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url, '?seed=3');
    await tabTo(page, 'Coin');
    for (let i = 0; i < 101; ++i) await page.keyboard.press(i % 2 ? 'Enter' : ' ');
    await until(() => pref(page, 'int', 'totalClick'), (v) => v === '101', { what: '101 presses of the coin' });
    await tabTo(page, 'TAP POWER UPGRADE 1.00$');
    await page.keyboard.press('Enter');
    await until(() => show(page, 'ClickerManager.moneyUpdateLvlTxt'), (v) => textOf(v) === 'LVL.2', { what: 'the upgrade' });

    await tabTo(page, 'STORE');
    await page.keyboard.press('Enter');
    await until(() => scene(page), (s) => s === 2, { what: 'the store' });
    await page.getByRole('heading', { name: 'Store', level: 1 }).waitFor();

    await tabTo(page, 'CASES');
    await page.keyboard.press('Enter');
    await until(() => scene(page), (s) => s === 1, { what: 'the case scene' });
    // The first case is paid for with KP; a fresh install holds enough for it.
    await tabTo(page, /^UNLOCK \d+ KP$/);
    await page.keyboard.press('Enter');
    await page.getByRole('status').filter({ hasText: 'You unboxed' }).waitFor({ timeout: 15000 });
    await tabTo(page, /OPEN ANOTHER/);
    await page.keyboard.press('Enter');
    await until(() => pref(page, 'int', 'itemCount'), (v) => v === '1', { what: 'the item won' });

    await tabTo(page, 'ITEMS');
    await page.keyboard.press('Enter');
    await until(() => scene(page), (s) => s === 3, { what: 'the inventory' });
    const list = page.getByRole('list', { name: 'Inventory' });
    await list.waitFor();
    assert.equal(await list.getByRole('listitem').count(), 1);
    assert.match(await list.getByRole('listitem').first().textContent(), /, tier \d, \$\d/);

    await tabTo(page, 'SELL ALL');
    await page.keyboard.press('Enter');
    await page.getByRole('heading', { name: 'SELL EVERYTHING' }).waitFor();
    await page.keyboard.press('Escape');
    await page.getByRole('heading', { name: 'SELL EVERYTHING' }).waitFor({ state: 'detached' });
    await tabTo(page, 'SELL ALL');
    await page.keyboard.press('Enter');
    await tabTo(page, 'SELL FOR THIS OFFER');
    await page.keyboard.press('Enter');
    await page.getByRole('status').filter({ hasText: 'Sold your inventory for' }).waitFor();
    await until(() => pref(page, 'int', 'itemCount'), (v) => v === '0', { what: 'the sale' });
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});

test('the vibration switch is remembered and reduced motion keeps it still', async () => {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url);
    await page.getByRole('button', { name: 'Coin' }).dispatchEvent('click');
    await until(() => page.evaluate(() => window.casesim.status().vibrations), (v) => v.length === 1, { what: 'a tick' });
    await page.getByRole('button', { name: 'Menu' }).click();
    await page.getByRole('button', { name: 'Vibration: on' }).click();
    await page.getByRole('button', { name: 'Vibration: off' }).waitFor();
    await page.reload();
    await page.waitForFunction(() => window.casesim !== undefined);
    await page.evaluate(() => window.casesim.ready);
    await page.getByRole('button', { name: 'Menu' }).click();
    await page.getByRole('button', { name: 'Vibration: off' }).waitFor();
    await page.getByRole('button', { name: 'Vibration: off' }).click();
    await page.getByRole('button', { name: 'Close' }).click();
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await page.getByRole('button', { name: 'Coin' }).dispatchEvent('click');
    await until(() => pref(page, 'int', 'totalClick'), (v) => v === '2', { what: 'the second press' });
    assert.deepEqual(await page.evaluate(() => window.casesim.status().vibrations), []);
  } finally {
    await profile.close();
  }
});
