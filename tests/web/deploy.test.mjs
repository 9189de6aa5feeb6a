// A new deploy reaches a player whole: version 1 is served and visited, the site is replaced by
// version 2 (its page, shell and module changed), and the page tells the player, starts again
// on version 2 and keeps no file of version 1 in its cache. A case opened meanwhile holds the
// restart back until the opening is over.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { appendFileSync, cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { freshProfile, openGame, pref, root, serveSite, show, siteDir, tapObject, until } from './support.mjs';

const UPDATE_NOTICE = 'A new version of the game is ready. It starts in a moment.';
// When each version's files last changed: long enough ago that the browser's HTTP cache keeps
// them fresh for hours without asking, as it would a real deploy's files; version 2 the later.
const DAY = 24 * 3600 * 1000;
const CHANGED = { v1: new Date(Date.now() - 2 * DAY), v2: new Date(Date.now() - DAY) };

let scratch;
const versions = {};

function filesUnder(dir, base = dir) {
  return readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name);
    return statSync(full).isDirectory() ? filesUnder(full, base) : [path.relative(base, full).split(path.sep).join('/')];
  });
}

// A custom section at the end of a WebAssembly binary changes its bytes and nothing it does.
function wasmWithSection(bytes, name, payload) {
  const body = Buffer.concat([Buffer.from([name.length]), Buffer.from(name), Buffer.from(payload)]);
  assert.ok(body.length < 128, 'one-byte section size');
  return Buffer.concat([bytes, Buffer.from([0, body.length]), body]);
}

// The built site with `marker` written into its page, its shell and its module, assembled as
// the build assembles it; returns its folder and the SHA-256 of each file the worker keeps.
function buildVersion(marker) {
  const shell = mkdtempSync(path.join(scratch, `shell-${marker}-`));
  const site = mkdtempSync(path.join(scratch, `site-${marker}-`));
  cpSync(path.join(root, 'apps/web/shell'), shell, { recursive: true });
  const page = path.join(shell, 'index.html');
  writeFileSync(page, readFileSync(page, 'utf8').replace('<head>', `<head>\n  <!-- deploy ${marker} -->`));
  appendFileSync(path.join(shell, 'main.js'), `\nglobalThis.deployShell = '${marker}';\n`);
  // The module and what the build writes from it (the wire layout) come from the built site.
  for (const f of ['casesim_web.js', 'casesim_web.wasm', 'wire.js']) cpSync(path.join(siteDir, f), path.join(site, f));
  appendFileSync(path.join(site, 'casesim_web.js'), `\nglobalThis.deployModule = '${marker}';\n`);
  const wasm = path.join(site, 'casesim_web.wasm');
  writeFileSync(wasm, wasmWithSection(readFileSync(wasm), 'deploy', marker));
  execFileSync(process.execPath, [path.join(root, 'apps/web/tools/assemble_site.mjs'), shell, site], { stdio: 'ignore' });
  const digests = {};
  for (const f of filesUnder(site)) {
    utimesSync(path.join(site, f), CHANGED[marker], CHANGED[marker]);
    // The worker keeps the files themselves, not the compressed forms written beside them.
    const kept = f !== 'sw.js' && !f.endsWith('.br') && !f.endsWith('.gz');
    if (kept) digests[f] = createHash('sha256').update(readFileSync(path.join(site, f))).digest('hex');
  }
  digests['./'] = digests['index.html'];
  return { dir: site, digests };
}

// Puts a version in the served folder in place of what was there, as a deploy does.
function deploy(live, version) {
  for (const name of readdirSync(live)) rmSync(path.join(live, name), { recursive: true, force: true });
  cpSync(version.dir, live, { recursive: true, preserveTimestamps: true });
}

before(() => {
  scratch = mkdtempSync(path.join(tmpdir(), 'casesim-deploy-'));
  versions.v1 = buildVersion('v1');
  versions.v2 = buildVersion('v2');
});
after(() => rmSync(scratch, { recursive: true, force: true }));

// A reading of the page that may be cut by its reload: undefined then.
async function read(page, fn) {
  try {
    return await page.evaluate(fn);
  } catch {
    return undefined;
  }
}

const shellOf = (page) => read(page, () => globalThis.deployShell);
const noticeOf = (page) => read(page, () => window.casesim?.status().message);

// What the page runs and keeps: the markers of its page, shell and module, and every file in
// its caches by cache name with the SHA-256 of its bytes.
function whatRuns(page) {
  return page.evaluate(async () => {
    const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
    const kept = {};
    for (const name of await caches.keys()) {
      const cache = await caches.open(name);
      kept[name] = {};
      for (const request of await cache.keys()) {
        const bytes = await (await cache.match(request)).arrayBuffer();
        kept[name][new URL(request.url).pathname.slice(1) || './'] = hex(await crypto.subtle.digest('SHA-256', bytes));
      }
    }
    const comment = [...document.head.childNodes].find((n) => n.nodeType === Node.COMMENT_NODE)?.textContent.trim();
    return { page: comment, shell: globalThis.deployShell, module: globalThis.deployModule, kept };
  });
}

function assertRunsWhole(seen, version, marker) {
  assert.equal(seen.page, `deploy ${marker}`);
  assert.equal(seen.shell, marker);
  assert.equal(seen.module, marker);
  const names = Object.keys(seen.kept);
  assert.equal(names.length, 1, `one cache, not ${names.join(', ')}`);
  assert.deepEqual(seen.kept[names[0]], version.digests);
}

async function withLiveSite(body) {
  const live = mkdtempSync(path.join(scratch, 'live-'));
  deploy(live, versions.v1);
  const site = await serveSite(live);
  const profile = await freshProfile();
  try {
    await body({ live, site, profile });
  } finally {
    await profile.close();
    site.stop();
  }
}

// The first visit: version 1 runs, its worker active and in control.
async function visitVersion1(profile, site, query = '') {
  const page = await openGame(profile.context, site.url, query);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  assertRunsWhole(await whatRuns(page), versions.v1, 'v1');
  return page;
}

test('a revisit after a deploy tells the player and then runs the new version whole', async () => {
  await withLiveSite(async ({ live, site, profile }) => {
    const page = await visitVersion1(profile, site);
    deploy(live, versions.v2);

    // The old worker serves the revisit; the new one installs beside it and takes over. The
    // revisit's own check for a new worker can come late on a busy machine, so the page asks too.
    await page.goto(site.url);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    await read(page, async () => (await navigator.serviceWorker.getRegistration())?.update());
    await until(() => noticeOf(page), (m) => m === UPDATE_NOTICE, { what: 'the notice', timeout: 30000 });
    await until(() => shellOf(page), (s) => s === 'v2', { what: 'version 2', timeout: 30000 });
    await page.waitForFunction(() => window.casesim !== undefined, null, { timeout: 30000 });
    await page.evaluate(() => window.casesim.ready);
    assertRunsWhole(await whatRuns(page), versions.v2, 'v2');
    assert.equal(await noticeOf(page), '');
    assert.deepEqual(page.errors, []);
  });
});

test('a case opened while the notice shows holds the restart back until it has been revealed and closed', async () => {
  await withLiveSite(async ({ live, site, profile }) => {
    const page = await visitVersion1(profile, site, '?seed=5');
    await tapObject(page, 'NavCases');
    await until(() => read(page, () => window.casesim.scene()), (s) => s === 1, { what: 'the case scene' });
    await page.evaluate(() => {
      window.sameDocument = true;
    });

    deploy(live, versions.v2);
    await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
    await until(() => noticeOf(page), (m) => m === UPDATE_NOTICE, { what: 'the notice', timeout: 30000 });
    // The player opens a case before the page restarts.
    await tapObject(page, 'UnlockButton');
    await until(() => show(page, 'CaseOpener.isCaseOpened'), (v) => v === 'true', { what: 'the opening' });
    // The roll runs on, and the skin is kept, in the page that started it.
    await until(() => pref(page, 'int', 'itemCount'), (v) => v === '1', { what: 'the reveal', timeout: 30000 });
    await page.waitForTimeout(3000);
    assert.equal(await page.evaluate(() => window.sameDocument), true, 'no reload while the case opens');
    assert.equal(await shellOf(page), 'v1');

    // Closing the reveal ends the opening: the page starts again on version 2.
    await page.evaluate(() => {
      window.casesim.call('CaseOpener.ReloadCase');
    });
    await until(() => shellOf(page), (s) => s === 'v2', { what: 'version 2', timeout: 30000 });
    await page.waitForFunction(() => window.casesim !== undefined, null, { timeout: 30000 });
    await page.evaluate(() => window.casesim.ready);
    assertRunsWhole(await whatRuns(page), versions.v2, 'v2');
    assert.equal(await pref(page, 'int', 'itemCount'), '1');
    assert.equal(await pref(page, 'int', 'totalCaseOpened'), '1');
    assert.deepEqual(page.errors, []);
  });
});
