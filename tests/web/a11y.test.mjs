// The game for screen readers and keyboards in a phone's browser: the page mirrors what the
// canvas shows with roles and names, tells what happens in a live region, and the whole loop
// of the game can be played with keys alone.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { freshProfile, openGame, pref, scene, serveSite, show, status, textOf, until } from './support.mjs';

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

test('the clicker reads as a heading, labelled values, named buttons and a progress bar', async () => {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url);
    await page.getByRole('heading', { name: 'Earn', level: 1 }).waitFor();
    assert.equal(await page.getByRole('group', { name: 'Cash' }).textContent(), '$0.00');
    assert.equal(await page.getByRole('group', { name: 'KP' }).textContent(), '5000');
    await page.getByRole('button', { name: 'Coin' }).waitFor();
    const upgrade = page.getByRole('button', { name: 'TAP POWER UPGRADE 1.00$' });
    await upgrade.waitFor();
    const progress = page.getByRole('progressbar', { name: 'Rank progress' });
    assert.equal(await progress.getAttribute('aria-valuenow'), '0');
    assert.equal(await progress.getAttribute('aria-valuemax'), '100');
    assert.equal(await progress.getAttribute('aria-valuetext'), '0 of 100');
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
    // The wallet is empty: the whole price is missing.
    assert.equal(await told.textContent(), `Not enough money: ${name} more needed`);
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

test('the mirror marks the chosen case, a locked case and why, the scene on screen and rank progress', async () => {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url, '?seed=3');
    await page.evaluate(() => {
      window.casesim.setpref('int', 'rankNumber', 1);
      window.casesim.setpref('int', 'rankPoint', 40);
      window.casesim.setpref('int', 'activeCase', 0);
    });
    await page.evaluate(() => window.casesim.load(1));
    await page.getByRole('heading', { name: 'Cases', level: 1 }).waitFor();
    const chosen = page.locator('#a11y-tree').getByRole('button', { pressed: true });
    await until(() => chosen.count(), (n) => n === 1, { what: 'one chosen case' });
    assert.equal(await chosen.textContent(), 'Kingdom');
    // The second case needs rank 2; the player holds rank 1.
    const locked = page.getByRole('button', { name: 'Elit, locked: reach rank 2' });
    await locked.waitFor({ state: 'attached' });
    await locked.dispatchEvent('click');
    await until(() => chosen.textContent(), (t) => t.startsWith('Elit'), { what: 'the chosen case to follow' });
    assert.equal(await page.getByRole('button', { pressed: true }).count(), 1);
    const current = page.locator('#a11y-tree [aria-current="page"]');
    assert.equal(await current.count(), 1);
    assert.equal(await current.textContent(), 'CASES');
    await page.evaluate(() => window.casesim.load(3));
    await page.getByRole('heading', { name: 'Inventory', level: 1 }).waitFor();
    await until(() => current.textContent(), (t) => t === 'ITEMS', { what: 'the nav bar to mark the inventory' });
    const progress = page.getByRole('progressbar', { name: 'Rank progress' });
    const [, max, value] = /max=(\S+) value=(\S+)/.exec(await show(page, 'RankManager.rankSlider'));
    assert.equal(await progress.getAttribute('aria-valuenow'), value);
    assert.equal(await progress.getAttribute('aria-valuetext'), `${value} of ${max}`);
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});

test('touch exploration finds an inventory card where it is drawn, and the sort buttons are read before the list', async () => {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url, '?paused&seed=3');
    await page.evaluate(async () => {
      const c = window.casesim;
      [[2001, 0.42], [13004, 1.31], [17000, 212.75]].forEach(([number, value], i) => {
        c.setpref('int', `item${i + 1}`, number);
        c.setpref('float', `item${i + 1}Value`, value);
      });
      c.setpref('int', 'itemCount', 3);
      const loaded = c.load(3);
      c.frames(1);
      await loaded;
      c.frames(2);
    });
    const cards = page.getByRole('list', { name: 'Inventory' }).getByRole('listitem');
    await until(() => cards.count(), (n) => n === 3, { what: 'three cards' });
    for (let i = 0; i < 3; ++i) {
      const card = cards.nth(i);
      const box = await card.boundingBox();
      const name = (await card.textContent()).split(',')[0];
      // Where the page paints the card's name, in CSS px.
      const drawn = await page.evaluate((name) => {
        const it = window.casesim.drawList().find((d) => d.kind === 1 && d.text.replace(/\n/g, ' ') === name);
        const a = window.casesim.toClient(it.x, it.y);
        const b = window.casesim.toClient(it.x + it.w, it.y + it.h);
        return { x: a.x, y: a.y, w: b.x - a.x, h: b.y - a.y };
      }, name);
      assert.ok(box.width > 40 && box.height > 40, `the card ${name} spans ${box.width}x${box.height}`);
      const inside = drawn.x >= box.x - 1 && drawn.y >= box.y - 1 && drawn.x + drawn.w <= box.x + box.width + 1 && drawn.y + drawn.h <= box.y + box.height + 1;
      assert.ok(inside, `the name of ${name} is drawn at ${JSON.stringify(drawn)}, its card read at ${JSON.stringify(box)}`);
    }
    const order = await page.locator('#a11y-tree').evaluate((tree) =>
      [...tree.querySelectorAll('button, ul')].map((el) => (el.tagName === 'UL' ? 'list' : el.textContent)),
    );
    const sort = order.indexOf('Sort by price, highest first');
    assert.ok(sort >= 0 && sort < order.indexOf('list'), order.join(' | '));
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});

// Presses Tab until the page's focus is on `element` (a locator); fails after a lap.
async function tabToElement(page, locator, key = 'Tab') {
  for (let i = 0; i < 60; ++i) {
    if (await locator.evaluate((el) => el === document.activeElement)) return;
    await page.keyboard.press(key);
    await page.evaluate(() => window.casesim.nextFrame());
    await page.evaluate(() => window.casesim.nextFrame());
  }
  throw new Error(`${key} never reached ${locator}`);
}

test('an inventory card in the mirror is a button that opens it in full, and the search field is a stop of the Tab order', async () => {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url, '?seed=3');
    await page.evaluate(async () => {
      const c = window.casesim;
      [[2001, 0.42], [13004, 1.31], [17000, 212.75]].forEach(([number, value], i) => {
        c.setpref('int', `item${i + 1}`, number);
        c.setpref('float', `item${i + 1}Value`, value);
      });
      c.setpref('int', 'itemCount', 3);
      await c.load(3);
    });
    const cards = page.getByRole('list', { name: 'Inventory' }).getByRole('listitem');
    await until(() => cards.count(), (n) => n === 3, { what: 'three cards' });
    const press = cards.nth(1).getByRole('button');
    const name = (await press.textContent()).split(',')[0];
    assert.equal(await press.getAttribute('title'), 'Show details');
    await press.dispatchEvent('click');
    await until(() => show(page, 'CardDetail.panel'), (v) => v === 'active=true', { what: 'the card in full' });
    assert.equal(textOf(await show(page, 'CardDetail.nameText')), name);
    await page.getByRole('button', { name: 'CLOSE' }).waitFor();
    await page.keyboard.press('Escape');
    await until(() => show(page, 'CardDetail.panel'), (v) => v === 'active=false', { what: 'the card closed by Escape' });

    // After the game's last button the page's search field, then its menu button.
    const field = page.locator('#search-field');
    await tabToElement(page, field);
    await page.keyboard.type('sable');
    await until(() => show(page, 'InventoryFilter.search'), (v) => v === '"sable"', { what: 'the search typed' });
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'menu-button');
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});

test('the keyboard reaches the page menu after the game: sound off, export and import', async () => {
  const profile = await freshProfile({ acceptDownloads: true });
  const file = path.join(tmpdir(), `casesim-keys-${process.pid}.json`);
  try {
    const page = await openGame(profile.context, site.url, '?seed=3');
    // Listening from the start: the driver takes file choosers over only once it listens.
    const choosers = [];
    page.on('filechooser', (c) => choosers.push(c));
    await tabTo(page, 'Coin');
    await page.keyboard.press('Enter');
    await until(() => pref(page, 'int', 'totalClick'), (v) => v === '1', { what: 'a press of the coin' });
    // Tab goes on through the game's buttons to the menu button, and from it back into the game.
    const menuButton = page.locator('#menu-button');
    await tabToElement(page, menuButton);
    await page.keyboard.press('Tab');
    await until(() => focusedName(page), (n) => n === 'Coin', { what: 'Tab round to the coin' });
    await page.keyboard.press('Shift+Tab');
    await until(() => page.evaluate(() => document.activeElement?.id), (id) => id === 'menu-button', { what: 'Shift+Tab back to the menu' });

    await page.keyboard.press('Enter');
    await until(() => focusedName(page), (n) => n === 'Sound: on', { what: 'the menu to take the focus' });
    await page.keyboard.press('Enter');
    await until(() => status(page), (s) => s.muted, { what: 'the sound off' });
    assert.equal(await focusedName(page), 'Sound: off');
    await page.keyboard.press('Escape');
    await until(() => page.evaluate(() => document.activeElement?.id), (id) => id === 'menu-button', { what: 'the focus back on the menu button' });

    await page.keyboard.press('Enter');
    await tabToElement(page, page.locator('#export-save'));
    const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
    await download.saveAs(file);
    assert.ok(existsSync(file));

    await page.evaluate(() => window.casesim.setpref('int', 'totalClick', 50));
    await page.keyboard.press('Enter');
    await tabToElement(page, page.locator('#import-save'));
    page.once('dialog', (d) => d.accept());
    await page.keyboard.press('Enter');
    const chooser = await until(() => choosers[0], (c) => c !== undefined, { what: 'the file chooser' });
    const reloaded = page.waitForEvent('load');
    await chooser.setFiles(file);
    await reloaded;
    await page.waitForFunction(() => window.casesim !== undefined);
    await page.evaluate(() => window.casesim.ready);
    assert.equal(await pref(page, 'int', 'totalClick'), '1');
    assert.match((await status(page)).message, /^Your save is imported\./);
    assert.deepEqual(page.errors, []);
  } finally {
    rmSync(file, { force: true });
    await profile.close();
  }
});

test('focus moves into a dialog and back to its opener, and Escape leaves the reveal', async () => {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url, '?seed=3');
    await tabTo(page, 'CASES');
    await page.keyboard.press('Enter');
    await until(() => scene(page), (s) => s === 1, { what: 'the case scene' });
    // The new scene keeps the focus on its own navigation button.
    await until(() => focusedName(page), (n) => n === 'CASES', { what: 'the focus in the new scene' });
    await tabTo(page, /Drop rates/);
    await page.keyboard.press('Enter');
    await until(() => show(page, 'DropRatesPanel.panel'), (v) => v.startsWith('active=true'), { what: 'the drop rates' });
    await until(() => focusedName(page), (n) => n !== '' && !/Drop rates/.test(n), { what: 'the focus in the panel' });
    await page.keyboard.press('Escape');
    await until(() => focusedName(page), (n) => /Drop rates/.test(n), { what: 'the focus back on its opener' });

    await tabTo(page, /^UNLOCK \d+ KP$/);
    await page.keyboard.press('Enter');
    await page.getByRole('status').filter({ hasText: 'You unboxed' }).waitFor({ timeout: 15000 });
    await until(() => focusedName(page), (n) => /OPEN ANOTHER/.test(n), { what: 'the focus on the reveal' });
    await page.keyboard.press('Escape');
    await until(() => pref(page, 'int', 'itemCount'), (v) => v === '1', { what: 'the reveal left' });
    await until(() => show(page, 'CaseOpener.weaponScreen'), (v) => v.startsWith('active=false'), { what: 'the reveal closed' });
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});
