// A paid case whose tab is closed during the roll: the next visit goes straight to the case
// scene, plays that case's roll and reveal, records the skin once and charges nothing more.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { chooseCase, flag, freshProfile, openGame, pref, reload, saved, scene, serveSite, show, tapObject, until } from './support.mjs';

let site;
before(async () => {
  site = await serveSite();
});
after(() => site.stop());

test('a tab closed during the roll finishes that opening when the game comes back', async () => {
  const a = 4;
  const profile = await freshProfile();
  try {
    let page = await openGame(profile.context, site.url, '?seed=5');
    await chooseCase(page, a);
    const cost = Number(await show(page, `CaseOpener.caseCosts[${a}]`));
    await tapObject(page, 'UnlockButton');
    await until(() => show(page, 'WeaponRoll.isCaseOpened'), (v) => v === 'true', { what: 'the roll' });
    const charged = Number(await pref(page, 'float', 'kestrinPoint'));
    assert.equal(charged, 5000 - cost);
    assert.equal(await pref(page, 'int', 'pendingCase'), String(a));
    assert.equal(await pref(page, 'int', 'itemCount'), 'absent');
    await saved(page);
    await page.close();

    page = await openGame(profile.context, site.url, '?seed=6');
    assert.equal((await page.evaluate(() => window.casesim.status())).readOnly, false);
    // Straight to the case scene, the same case opening, its controls locked as in any opening.
    await until(() => scene(page), (s) => s === 1, { what: 'the case scene at the start' });
    assert.equal(await show(page, 'CaseOpener.isCaseOpened'), 'true');
    assert.equal(await show(page, `WeaponRoll.activeCase[${a}]`), 'true');
    assert.equal(flag(await show(page, 'CaseOpener.unlockButton'), 'active'), false);
    await until(() => show(page, 'WeaponRoll.isCaseOpened'), (v) => v === 'true', { what: 'the roll played again' });
    await until(() => pref(page, 'int', 'itemCount'), (v) => v === '1', { what: 'the reveal', timeout: 30000 });

    assert.equal(await pref(page, 'int', 'item1'), await show(page, 'WeaponRoll.itemNumber'));
    assert.equal(await pref(page, 'int', 'pendingCase'), '-1');
    assert.equal(Number(await pref(page, 'float', 'kestrinPoint')), charged);
    assert.equal(await pref(page, 'int', 'totalCaseOpened'), '1');
    assert.equal(flag(await show(page, 'CaseOpener.weaponScreen'), 'active'), true);
    await saved(page);

    // Once more from the start: nothing is left to finish, the game opens on the clicker.
    await reload(page);
    assert.equal(await scene(page), 0);
    assert.equal(await pref(page, 'int', 'itemCount'), '1');
    assert.equal(Number(await pref(page, 'float', 'kestrinPoint')), charged);
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});

test('a tab closed during the roll of ten at once finishes all ten once when the game comes back', async () => {
  const a = 2;
  const profile = await freshProfile();
  try {
    let page = await openGame(profile.context, site.url, '?seed=5');
    await chooseCase(page, a);
    const cost = Number(await show(page, `CaseOpener.caseCosts[${a}]`));
    await tapObject(page, 'TenUnlockButton');
    await until(() => show(page, 'WeaponRoll.isCaseOpened'), (v) => v === 'true', { what: 'the roll' });
    const charged = Number(await pref(page, 'float', 'kestrinPoint'));
    assert.equal(charged, 5000 - 10 * cost);
    assert.equal(await pref(page, 'int', 'pendingCount'), '10');
    assert.equal(await pref(page, 'int', 'totalCaseOpened'), '10');
    await saved(page);
    await page.close();

    page = await openGame(profile.context, site.url, '?seed=6');
    await until(() => scene(page), (s) => s === 1, { what: 'the case scene at the start' });
    await until(() => pref(page, 'int', 'itemCount'), (v) => v === '10', { what: 'the ten reveals', timeout: 30000 });
    assert.equal(await pref(page, 'int', 'historyCount'), '10');
    assert.equal(await pref(page, 'int', 'pendingCase'), '-1');
    assert.equal(Number(await pref(page, 'float', 'kestrinPoint')), charged);
    assert.equal(await pref(page, 'int', 'totalCaseOpened'), '10');
    assert.equal(flag(await show(page, 'RevealGrid.panel'), 'active'), true);
    await saved(page);
    await reload(page);
    assert.equal(await scene(page), 0);
    assert.equal(await pref(page, 'int', 'itemCount'), '10');
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});
