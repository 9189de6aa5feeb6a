// The page's own ways into an opening: the menu's "Skip the roll", remembered across visits.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { chooseCase, freshProfile, openGame, pref, reload, serveSite, show, tapObject, until } from './support.mjs';

let site;
before(async () => {
  site = await serveSite();
});
after(() => site.stop());

test('"Skip the roll" in the menu is remembered and sends an opening straight to its reveal', async () => {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url, '?seed=5');
    const toggle = page.locator('#skip-roll-toggle');
    await page.locator('#menu-button').click();
    assert.equal(await toggle.textContent(), 'Skip the roll: off');
    await toggle.click();
    assert.equal(await toggle.getAttribute('aria-pressed'), 'true');
    await reload(page);
    await page.locator('#menu-button').click();
    assert.equal(await toggle.textContent(), 'Skip the roll: on');
    await page.locator('#menu-close').click();

    await chooseCase(page, 0);
    await tapObject(page, 'UnlockButton');
    await until(() => pref(page, 'int', 'itemCount'), (v) => v === '1', { what: 'the reveal' });
    assert.equal(await show(page, 'WeaponRoll.rollCount'), '1');
    assert.equal(await show(page, 'WeaponRoll.isFastOpen'), 'true');
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});
