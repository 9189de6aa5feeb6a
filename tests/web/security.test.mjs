// The pages' Content-Security-Policy: each page of the site carries it, the game plays under it
// without a single violation (module, WebAssembly, service worker, painting, sound, the save's
// export), the test hook stays, and a script the page did not ship does not run.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { freshProfile, serveSite, tapObject, until } from './support.mjs';

let site;
let profile;
before(async () => {
  site = await serveSite();
  profile = await freshProfile({ acceptDownloads: true });
});
after(async () => {
  await profile.close();
  site.stop();
});

// The overlay page shows no menu: nothing to export there.
const PAGES = [
  { page: 'index.html', build: 'phone', tap: 'TapButton', menu: true },
  { page: 'desktop.html', build: 'desktop', menu: true },
  { page: 'streaming.html', build: 'streaming', menu: true },
  { page: 'streaming.html?bg=transparent', build: 'streaming', menu: false },
];

// Violations and console errors from the first script on, before the page's own code runs.
async function watched(context) {
  const page = await context.newPage();
  await page.addInitScript(() => {
    window.cspViolations = [];
    document.addEventListener('securitypolicyviolation', (e) =>
      window.cspViolations.push(`${e.effectiveDirective} blocked ${e.blockedURI || 'inline'}`),
    );
  });
  page.consoleErrors = [];
  page.on('console', (m) => {
    if (m.type() === 'error') page.consoleErrors.push(m.text());
  });
  return page;
}

function directives(policy) {
  return Object.fromEntries(
    policy
      .split(';')
      .map((d) => d.trim().split(/\s+/))
      .filter((d) => d[0])
      .map(([name, ...values]) => [name, values]),
  );
}

for (const { page: file, build, tap, menu } of PAGES) {
  test(`${file} plays under its Content-Security-Policy with no violation`, async () => {
    const page = await watched(profile.context);
    try {
      await page.goto(site.url + file);
      await page.waitForFunction(() => window.casesim !== undefined, null, { timeout: 30000 });
      await page.evaluate(() => window.casesim.ready);
      const policy = await page.evaluate(
        () => document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.getAttribute('content') ?? '',
      );
      const d = directives(policy);
      assert.deepEqual(d['default-src'], ["'self'"]);
      assert.deepEqual(d['script-src'], ["'self'", "'wasm-unsafe-eval'"]);
      assert.deepEqual(d['object-src'], ["'none'"]);
      assert.deepEqual(d['base-uri'], ["'none'"]);
      // The page is the build it names, driven through the hook as before.
      assert.equal(await page.evaluate(() => typeof window.casesim.show), 'function');
      assert.equal(await page.evaluate(() => document.documentElement.dataset.build ?? 'phone'), build);
      await page.evaluate(() => navigator.serviceWorker.ready);
      if (tap) {
        await tapObject(page, tap);
        await until(() => page.evaluate(() => window.casesim.pref('int', 'totalClick')), (v) => v === '1', { what: 'a tap' });
      }
      await page.evaluate(() => window.casesim.frames(30));
      if (menu) {
        const download = page.waitForEvent('download');
        await page.click('#menu-button');
        await page.click('#export-save');
        await download;
      }
      assert.deepEqual(await page.evaluate(() => window.cspViolations), []);
      assert.deepEqual(page.consoleErrors, []);

      // The policy holds: a script written into the page is refused and reported.
      const ran = await page.evaluate(() => {
        const script = document.createElement('script');
        script.textContent = 'window.injected = true;';
        document.head.append(script);
        return window.injected === true;
      });
      assert.equal(ran, false);
      await until(() => page.evaluate(() => window.cspViolations), (v) => v.length === 1, { what: 'the report' });
      assert.match((await page.evaluate(() => window.cspViolations))[0], /^script-src-elem blocked inline/);
    } finally {
      await page.close();
    }
  });
}
