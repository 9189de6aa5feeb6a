// A case opened by a finger in the phone's browser: it rolls, reveals a skin with its tier's
// symbol and is reloaded; then the inventory lists that skin with its value, sorts and sells.
// The two tests share one profile, in order, as one player's session.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import {
  children,
  freshProfile,
  openGame,
  pref,
  scene,
  screenshot,
  serveSite,
  show,
  tapObject,
  textOf,
  until,
} from './support.mjs';

let site;
let profile;
let page;
let won;

before(async () => {
  site = await serveSite();
  profile = await freshProfile();
  page = await openGame(profile.context, site.url, '?seed=11');
});
after(async () => {
  await profile.close();
  site.stop();
});

const flag = (shown, name) => new RegExp(`${name}=(true|false)`).exec(shown)?.[1] === 'true';
// A float sum as the protocol prints it: the 32-bit result to nine significant digits.
const f32 = (v) => Number(Math.fround(v).toPrecision(9));
// The money amount a label shows, whatever surrounds it.
const amountOf = (text) => Number(/-?\d+(?:\.\d+)?/.exec(text.replace(',', '.'))[0]);

test('a case is opened, rolls, reveals its skin and is reloaded', async () => {
  await tapObject(page, 'NavCases');
  await until(() => scene(page), (s) => s === 1, { what: 'the case scene' });
  await screenshot(page, 'case-select');
  const cost = Number(await show(page, 'CaseOpener.caseCosts[0]'));
  assert.ok(flag(await show(page, 'CaseOpener.unlockButton'), 'interactable'), 'a new player can open the first case');

  await tapObject(page, 'UnlockButton');
  await until(() => show(page, 'CaseOpener.isCaseOpened'), (v) => v === 'true', { what: 'the opening' });
  assert.equal(Number(await pref(page, 'float', 'kestrinPoint')), 5000 - cost);
  assert.equal(await pref(page, 'int', 'totalCaseOpened'), '1');
  // The controls go away while the case opens.
  assert.equal(flag(await show(page, 'CaseOpener.unlockButton'), 'active'), false);

  await until(() => show(page, 'WeaponRoll.isCaseOpened'), (v) => v === 'true', { what: 'the roll' });
  await screenshot(page, 'case-rolling');
  await until(() => pref(page, 'int', 'itemCount'), (v) => v === '1', { what: 'the reveal', timeout: 30000 });
  await page.waitForTimeout(1200);
  await screenshot(page, 'case-reveal');

  const tier = Number(await show(page, 'WeaponRoll.weaponTier'));
  const name = textOf(await show(page, 'WeaponRoll.weaponName'));
  const price = Number(await show(page, 'WeaponRoll.weaponPrice'));
  assert.ok(tier >= 1 && tier <= 5, `tier ${tier}`);
  assert.ok(name.length > 0);
  // The tier shows by its symbol too, not by colour alone.
  assert.match(await show(page, 'WeaponRoll.weaponTierSymbolImage'), new RegExp(`^sprite=tier\\.${tier} `));
  assert.equal(await pref(page, 'int', 'item1'), await show(page, 'WeaponRoll.itemNumber'));
  assert.equal(Number(await pref(page, 'float', 'item1Value')), price);
  won = { name, price, tier };

  await tapObject(page, 'ReloadButton');
  await until(() => show(page, 'CaseOpener.isCaseOpened'), (v) => v === 'false', { what: 'the reloaded scene' });
  assert.equal(await scene(page), 1);
  const unlock = await show(page, 'CaseOpener.unlockButton');
  assert.ok(flag(unlock, 'active') && flag(unlock, 'interactable'), unlock);
  assert.deepEqual(page.errors, []);
});

test('the inventory lists the won skin with its value, sorts and sells', async () => {
  assert.ok(won, 'the opening before this left a skin');
  await tapObject(page, 'NavInventory');
  await until(() => scene(page), (s) => s === 3, { what: 'the inventory' });
  const listed = await children(page, 'InventoryManager.parentTransform');
  assert.equal(listed.length, 1);
  assert.ok(listed[0].includes(JSON.stringify(won.name)), listed[0]);
  assert.ok(listed[0].includes(won.price.toFixed(2)), listed[0]);

  // Two more skins, as two more openings would have left them: a cheap one and a dear one.
  await page.evaluate(() => {
    const c = window.casesim;
    c.setpref('int', 'item2', 3);
    c.setpref('float', 'item2Value', 0.25);
    c.setpref('int', 'item3', 17000);
    c.setpref('float', 'item3Value', 912.5);
    c.setpref('int', 'itemCount', 3);
  });
  await page.evaluate(() => window.casesim.load(3));
  await until(() => children(page, 'InventoryManager.parentTransform'), (l) => l.length === 3, { what: 'three cards' });
  await screenshot(page, 'inventory');

  const values = async () => (await children(page, 'InventoryManager.parentTransform')).map((labels) => amountOf(labels));
  const byDate = await values();
  assert.deepEqual(byDate, [won.price, 0.25, 912.5].map((v) => Number(v.toFixed(2))));
  await tapObject(page, 'SortSortByValue');
  await until(values, (v) => v[0] === 912.5 && v[2] === 0.25, { what: 'highest first' });
  await tapObject(page, 'SortSortByValueReverse');
  await until(values, (v) => v[0] === 0.25 && v[2] === 912.5, { what: 'lowest first' });
  await tapObject(page, 'SortSortByDate');
  await until(values, (v) => JSON.stringify(v) === JSON.stringify(byDate), { what: 'oldest first' });

  const moneyBefore = Number(await pref(page, 'float', 'moneyValue'));
  await tapObject(page, 'SellButton');
  await until(() => page.evaluate(() => window.casesim.object('SellConfirm').active), (a) => a, { what: 'the sale panel' });
  await screenshot(page, 'inventory-sale');
  const offer = Number(await show(page, 'InventoryManager.offer'));
  assert.ok(offer > 0, `offer ${offer}`);
  await tapObject(page, 'SellConfirm');
  await until(() => pref(page, 'int', 'itemCount'), (v) => v === '0', { what: 'the sale' });
  assert.equal(Number(await pref(page, 'float', 'moneyValue')), f32(moneyBefore + offer));
  assert.equal(Number(await pref(page, 'float', 'totalEarnedMoney')), offer);
  await until(() => children(page, 'InventoryManager.parentTransform'), (l) => l.length === 0, { what: 'an empty list' });
  assert.deepEqual(page.errors, []);
});
