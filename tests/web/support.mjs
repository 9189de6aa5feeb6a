// What every browser test needs: the built site served on loopback by Python's static server
// (or compressed, as ./run play serves it, by caddy), Debian's Chromium driven by playwright-core
// in a phone's viewport, and a few steps a player takes. Nothing here reaches beyond 127.0.0.1.
import { spawn, execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');
export const siteDir = process.env.CASESIM_SITE ?? path.join(root, 'build/web/site');
export const artifactsDir = path.join(root, 'artifacts/web');

export const CLI = process.env.CASESIM_CLI ?? path.join(root, 'build/dev/apps/cli/casesim');

export const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
}

// Serves the site (or another folder) on a free loopback port; resolves with its address.
export function serveSite(dir = siteDir) {
  return new Promise((resolve, reject) => {
    // The server logs every request on stderr; nobody reads it, and a full pipe would stall the
    // server mid-test, so it goes nowhere.
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', dir], {
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    let seen = '';
    server.stdout.on('data', (chunk) => {
      seen += chunk;
      const port = /port (\d+)/.exec(seen);
      if (port) resolve({ url: `http://127.0.0.1:${port[1]}/`, stop: () => server.kill() });
    });
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error(`the site server stopped (${code}): ${seen}`)));
  });
}

// Serves the site as `./run play` does: Debian's caddy with apps/web/Caddyfile, each file in its
// precompressed form where the browser takes one. Resolves once it answers.
export async function serveCompressed(dir = siteDir) {
  const port = await new Promise((resolve, reject) => {
    const probe = createServer().listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
    probe.on('error', reject);
  });
  // Its own folder for what caddy keeps of its configuration, gone with the server.
  const home = mkdtempSync(path.join(tmpdir(), 'casesim-caddy-'));
  const server = spawn('caddy', ['run', '--adapter', 'caddyfile', '--config', path.join(root, 'apps/web/Caddyfile')], {
    env: { ...process.env, CASESIM_SITE: dir, CASESIM_PORT: String(port), CASESIM_BIND: '127.0.0.1', XDG_CONFIG_HOME: home, XDG_DATA_HOME: home },
    stdio: 'ignore',
  });
  const url = `http://127.0.0.1:${port}/`;
  const stop = () => {
    server.kill();
    rmSync(home, { recursive: true, force: true });
  };
  for (let tries = 0; ; ++tries) {
    try {
      await fetch(url, { method: 'HEAD' });
      return { url, stop };
    } catch (error) {
      if (tries > 100 || server.exitCode !== null) {
        stop();
        throw new Error(`caddy did not start: ${error.message}`);
      }
      await new Promise((r) => setTimeout(r, 50));
    }
  }
}

function launchOptions() {
  return {
    headless: true,
    args: [
      '--headless',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  };
}

// A fresh profile that lives until close(): its own storage, like a new phone.
export async function freshProfile(options = {}) {
  const folder = mkdtempSync(path.join(tmpdir(), 'casesim-profile-'));
  const launch = () =>
    chromium.launchPersistentContext(folder, {
      executablePath: chromiumPath(),
      ...launchOptions(),
      ...PHONE,
      locale: 'en-US',
      ...options,
    });
  const profile = {
    context: await launch(),
    // Closes the browser and starts it again on the same profile, as a player closing the
    // browser and coming back would.
    async reopen() {
      await profile.context.close();
      profile.context = await launch();
      return profile.context;
    },
    async close() {
      await profile.context.close();
      rmSync(folder, { recursive: true, force: true });
    },
  };
  return profile;
}

// Opens the game and waits for its first painted frame. Page errors fail the test that made them.
export async function openGame(context, url, query = '') {
  const page = context.pages()[0] ?? (await context.newPage());
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e));
  await page.goto(url + query);
  await page.waitForFunction(() => window.casesim !== undefined, null, { timeout: 30000 });
  await page.evaluate(() => window.casesim.ready);
  return page;
}

export async function reload(page) {
  await page.reload();
  await page.waitForFunction(() => window.casesim !== undefined, null, { timeout: 30000 });
  await page.evaluate(() => window.casesim.ready);
}

// The hook's queries, from the test's side.
export const show = (page, q) => page.evaluate((q) => window.casesim.show(q), q);
export const children = (page, q) => page.evaluate((q) => window.casesim.children(q), q);
export const pref = (page, type, key) => page.evaluate(([t, k]) => window.casesim.pref(t, k), [type, key]);
export const scene = (page) => page.evaluate(() => window.casesim.scene());
export const load = (page, n) => page.evaluate((n) => window.casesim.load(n), n);
// Settles once everything written so far is in IndexedDB.
export const saved = (page) => page.evaluate(() => window.casesim.saved());
export const exportSave = (page) => page.evaluate(() => window.casesim.exportSave());
export const status = (page) => page.evaluate(() => window.casesim.status());
// Resolves once `n` more frames have run.
export const nextFrames = (page, n = 1) =>
  page.evaluate(async (n) => {
    for (let i = 0; i < n; ++i) await window.casesim.nextFrame();
  }, n);

// The text of a label as the protocol prints it, without its colour.
export function textOf(shown) {
  const at = shown.lastIndexOf(' color=#');
  return JSON.parse(at < 0 ? shown : shown.slice(0, at));
}

// A finger on the middle of what a field holds (a button, or an object carrying one).
export async function tapField(page, q) {
  const at = await page.evaluate((q) => window.casesim.center(q), q);
  await page.touchscreen.tap(at.x, at.y);
}

// A finger on the middle of the object of that name.
export async function tapObject(page, name) {
  const found = await page.evaluate((n) => window.casesim.object(n), name);
  if (!found.active) throw new Error(`${name} is not showing`);
  await page.touchscreen.tap(found.center.x, found.center.y);
}

// Waits until `read()` gives something `accept` takes, with the page's frames running.
export async function until(read, accept, { timeout = 15000, what = 'the condition' } = {}) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    last = await read();
    if (accept(last)) return last;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}; last seen: ${JSON.stringify(last)}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

export async function screenshot(page, name) {
  mkdirSync(artifactsDir, { recursive: true });
  await page.screenshot({ path: path.join(artifactsDir, `${name}.png`) });
}

// What the native `casesim script` answers for `show` queries in scene 0 of a fresh install,
// by query, for the browser's answers to be held against.
export function cliAnswers(queries, culture = 'en-US') {
  if (!existsSync(CLI)) throw new Error(`the native casesim is needed to compare with (${CLI}); ./run test builds it`);
  const script = ['load 0', 'frame', ...queries.map((q) => `show ${q}`)].join('\n') + '\n';
  const out = execFileSync(CLI, ['script', '--memory', '--culture', culture, '-'], { input: script, encoding: 'utf8' });
  return Object.fromEntries(
    out
      .trim()
      .split('\n')
      .map((line) => {
        const at = line.indexOf(' = ');
        return [line.slice('show '.length, at), line.slice(at + 3)];
      }),
  );
}

// The game module itself under Node, for checks that need no page. Emscripten's Node support
// reaches for require and __dirname, which ES modules do not have, and would fetch its binary
// by a file path; it is handed the bytes instead.
export async function loadModule() {
  const { createRequire } = await import('node:module');
  globalThis.require ??= createRequire(import.meta.url);
  globalThis.__dirname ??= siteDir;
  const { default: createCasesim } = await import(path.join(siteDir, 'casesim_web.js'));
  const { Game } = await import(path.join(siteDir, 'engine.js'));
  const persisted = [];
  const module = await createCasesim({
    wasmBinary: readFileSync(path.join(siteDir, 'casesim_web.wasm')),
    onPersist: (bytes) => {
      persisted.push(bytes.slice());
      return true;
    },
  });
  return { game: new Game(module), persisted };
}

// The save as IndexedDB holds it: `layout` (2 once it lives in blocks), its records decoded from
// the blocks, sorted by key (a block that is not bytes shows as ['block N', what it holds]), how
// each block is encoded ([id, 'items' | 'records']), and the records of the older layout, one per
// key, as [key, {t, v}].
export function storedSave(page, name = 'casesim') {
  return page.evaluate(
    async (name) => {
      const { forEachBlockRecord } = await import('/saves.js');
      return new Promise((resolve, reject) => {
        const open = indexedDB.open(name);
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result;
          const stores = ['meta', 'blocks', 'prefs'].filter((s) => db.objectStoreNames.contains(s));
          const tx = db.transaction(stores, 'readonly');
          const read = (store, what) => (stores.includes(store) ? tx.objectStore(store)[what]() : { result: [] });
          const layout = stores.includes('meta') ? tx.objectStore('meta').get('layout') : { result: undefined };
          const [ids, blocks, keys, values] = [read('blocks', 'getAllKeys'), read('blocks', 'getAll'), read('prefs', 'getAllKeys'), read('prefs', 'getAll')];
          tx.oncomplete = () => {
            db.close();
            const records = [];
            const encodings = [];
            blocks.result.forEach((bytes, i) => {
              if (!(bytes instanceof Uint8Array)) return records.push([`block ${ids.result[i]}`, bytes]);
              encodings.push([ids.result[i], bytes[0] === 0 && bytes[1] === 0 && bytes[2] === 2 ? 'items' : 'records']);
              forEachBlockRecord(ids.result[i], bytes, (key, value) => records.push([key, value]));
            });
            records.sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
            resolve({ layout: layout.result, records, encodings, old: keys.result.map((k, i) => [k, values.result[i]]) });
          };
        };
      });
    },
    name,
  );
}

// Stores n inventory records (every catalogue kind, ten skins each, values in eighths) and runs
// the frame that hands them to the page's storage.
export function storeInventory(page, n) {
  return page.evaluate((n) => {
    const c = window.casesim;
    for (let i = 1; i <= n; ++i) {
      c.setpref('int', `item${i}`, 1000 * (i % 17) + (i % 10));
      c.setpref('float', `item${i}Value`, (i % 1000) / 8);
    }
    c.setpref('int', 'itemCount', n);
    c.frames(1);
  }, n);
}

// Whether a `show` answer says NAME=true.
export const flag = (shown, name) => new RegExp(`${name}=(true|false)`).exec(shown)?.[1] === 'true';

// A player of the top rank in front of case `a`, put there between two frames so that no rank
// component writes its own copy over the rank first; resolves once its unlock button can be
// tapped (the scene before may have been a case scene too, whose button was hidden).
export async function chooseCase(page, a) {
  await page.evaluate((a) => {
    window.casesim.pause();
    window.casesim.setpref('int', 'rankNumber', 24);
    window.casesim.setpref('int', 'activeCase', a);
    window.casesim.load(1);
    window.casesim.resume();
  }, a);
  await until(() => scene(page), (s) => s === 1, { what: 'the case scene' });
  await until(() => show(page, 'CaseOpener.unlockButton'), (v) => flag(v, 'active') && flag(v, 'interactable'), {
    what: 'an unlock button to tap',
  });
}
