// A save the browser keeps: the page asks for persistent storage at the first opening, the menu
// says where the save lives, how much room it takes and whether the browser keeps it, and while it
// may not, a reminder to export comes every 50 openings since the last export, never during a
// roll, until the player turns it off. The browser's answers are stubbed: headless Chromium
// decides persistence by its own rules.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { chooseCase, freshProfile, loadModule, nextFrames, openGame, pref, reload, serveSite, show, status, until } from './support.mjs';

let site;
before(async () => {
  site = await serveSite();
});
after(() => site?.stop());

const MAY_CLEAR = 'the browser may clear it: add the game to the home screen, or export it';

// Stands in for the browser's answers: `grant` or refuse persistence, and with `installed` a page
// opened from the home screen. A grant outlives reloads, as the browser's does.
function stubBrowser({ grant, installed }) {
  window.__persistAsked = Number(sessionStorage.getItem('asked') ?? 0);
  const storage = navigator.storage;
  storage.persisted = async () => localStorage.getItem('stub-granted') === '1';
  storage.persist = async () => {
    sessionStorage.setItem('asked', String(++window.__persistAsked));
    if (grant) localStorage.setItem('stub-granted', '1');
    return grant;
  };
  if (!installed) return;
  const matchMedia = window.matchMedia.bind(window);
  window.matchMedia = (query) => (query === '(display-mode: standalone)' ? { matches: true, media: query, addEventListener() {}, removeEventListener() {} } : matchMedia(query));
}

async function gameWith(stub) {
  const profile = await freshProfile();
  await profile.context.addInitScript(stubBrowser, stub);
  const page = await openGame(profile.context, site.url, '?nosw&seed=5');
  return { profile, page };
}

// The menu's line about the save, as the player reads it on opening the menu.
async function keepingLine(page) {
  await page.click('#menu-button');
  const line = await until(() => page.textContent('#storage-status'), (t) => t !== '', { what: 'the storage line' });
  await page.click('#menu-close');
  return line;
}

async function setOpenings(page, n) {
  await page.evaluate((n) => window.casesim.setpref('int', 'totalCaseOpened', n), n);
  await nextFrames(page, 3);
}

// A paid opening of case 4, from the unlock button: resolves once the roll runs. The opening lasts
// until the player leaves its reveal.
async function startOpening(page) {
  await chooseCase(page, 4);
  assert.equal(await page.evaluate(() => window.casesim.tap('CaseOpener.unlockButton')), null);
  await until(() => show(page, 'WeaponRoll.isCaseOpened'), (v) => v === 'true', { what: 'the roll' });
}

const askedSoFar = (page) => page.evaluate(() => window.__persistAsked);

test("the openings the page counts every frame are the save's, as the store holds them", async () => {
  const { game } = await loadModule();
  assert.equal(game.start({ build: 'phone', language: 'en-US', platform: 0, seed: 1 }).ok, true);
  assert.equal(game.caseOpenings(), 0, 'a new save');
  for (const n of [1, 49, 50, 2147483647, 0]) {
    game.answer('setpref int', 'totalCaseOpened', String(n));
    assert.equal(game.caseOpenings(), n);
    assert.equal(game.caseOpenings(), Number(game.answer('pref int', 'totalCaseOpened')));
  }
  // Cleared with the rest of the save, the count starts again.
  game.answer('setpref int', 'totalCaseOpened', '12');
  const ticket = game.queue('call', 'ClickerManager.ResetData');
  game.tick(1 / 60);
  assert.equal(game.result(ticket), '');
  assert.equal(game.caseOpenings(), 0);
});

for (const grant of [true, false]) {
  test(`persistence ${grant ? 'granted' : 'refused'} at the first opening: the menu says whether the save is kept`, async () => {
    const { profile, page } = await gameWith({ grant });
    try {
      assert.equal(await askedSoFar(page), 0, 'nothing is asked before the first opening');
      const before = await keepingLine(page);
      assert.match(before, /^Your save lives in this browser \(\d+ KB used\); /);
      assert.ok(before.endsWith(`${MAY_CLEAR}.`), before);

      await startOpening(page);
      await until(() => askedSoFar(page), (n) => n === 1, { what: 'the request for persistence' });
      const after = await keepingLine(page);
      assert.ok(after.endsWith(grant ? '; kept on this device.' : `${MAY_CLEAR}.`), after);

      // Asked once: the next visit does not ask again, and says the same.
      await until(() => pref(page, 'int', 'itemCount'), (v) => v === '1', { what: 'the reveal', timeout: 30000 });
      await reload(page);
      assert.equal(await askedSoFar(page), 1);
      const sized = (line) => line.replace(/\(\d+ KB used\)/, '(N KB used)');
      assert.equal(sized(await keepingLine(page)), sized(after));
      // A kept save needs no reminders.
      if (grant) {
        await setOpenings(page, 120);
        assert.equal((await status(page)).message, '');
      }
      assert.deepEqual(page.errors, []);
    } finally {
      await profile.close();
    }
  });
}

test('an installed app says so', async () => {
  const { profile, page } = await gameWith({ grant: true, installed: true });
  try {
    await startOpening(page);
    await until(() => askedSoFar(page), (n) => n === 1, { what: 'the request for persistence' });
    assert.match(await keepingLine(page), /^Installed as an app: your save lives on this device \(\d+ KB used\); kept on this device\.$/);
  } finally {
    await profile.close();
  }
});

test('the export reminder comes every 50 openings since the last export, never during a roll, and can be turned off', async () => {
  const { profile, page } = await gameWith({ grant: false });
  try {
    await setOpenings(page, 48);
    assert.equal((await status(page)).message, '');
    await page.evaluate(() => window.casesim.setpref('int', 'totalCaseOpened', 49));
    // The 50th opening: its roll runs without a reminder; the reveal brings it.
    await startOpening(page);
    assert.equal(await pref(page, 'int', 'totalCaseOpened'), '50');
    for (let i = 0; i < 10 && (await page.evaluate(() => window.casesim.show('WeaponRoll.isCaseOpened'))) === 'true'; ++i) {
      assert.equal((await status(page)).message, '', 'no reminder during the roll');
      await nextFrames(page, 5);
    }
    await until(() => pref(page, 'int', 'itemCount'), (v) => v === '1', { what: 'the reveal', timeout: 30000 });
    assert.equal((await status(page)).message, '', 'no reminder over the reveal either');
    await page.evaluate(() => window.casesim.call('CaseOpener.ReloadCase'));
    const reminded = await until(() => status(page), (s) => s.message !== '', { what: 'the reminder' });
    assert.match(reminded.message, /^You have opened 50 cases since your last export/);
    assert.equal(await page.textContent('#notice-action'), 'Export save');

    // Its button exports, which starts the count again: 49 openings on, nothing; at 50, a reminder.
    const exported = await page.evaluate(() => {
      const names = [];
      HTMLAnchorElement.prototype.click = function click() {
        names.push(this.download);
      };
      document.getElementById('notice-action').click();
      return names;
    });
    assert.equal(exported.length, 1);
    await page.click('#notice-close');
    await setOpenings(page, 99);
    assert.equal((await status(page)).message, '');
    await setOpenings(page, 100);
    assert.match((await status(page)).message, /since your last export/);
    await page.click('#notice-close');
    // The next one is due 50 openings on, not at every opening after the 50th.
    await setOpenings(page, 101);
    assert.equal((await status(page)).message, '');

    // Turned off, it stays off, across a reload too.
    await page.click('#menu-button');
    await page.click('#reminder-toggle');
    assert.equal(await page.textContent('#reminder-toggle'), 'Export reminders: off');
    await page.click('#menu-close');
    await setOpenings(page, 200);
    assert.equal((await status(page)).message, '');
    await reload(page);
    await setOpenings(page, 300);
    assert.equal((await status(page)).message, '');
    assert.equal(await page.textContent('#reminder-toggle'), 'Export reminders: off');
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});
