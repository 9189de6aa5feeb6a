// The site as a phone network gets it: every file also written precompressed by the build, served
// in that form by ./run play's server to a browser that takes it, and the game starting whole
// from it, its service worker keeping the files themselves.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { brotliDecompressSync, gunzipSync, gzipSync } from 'node:zlib';
import { freshProfile, openGame, serveCompressed, siteDir } from './support.mjs';

function filesUnder(dir, base = dir) {
  return readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name);
    return statSync(full).isDirectory() ? filesUnder(full, base) : [path.relative(base, full).split(path.sep).join('/')];
  });
}
const site = (f) => readFileSync(path.join(siteDir, f));
const compressed = (f) => f.endsWith('.br') || f.endsWith('.gz');

let server;
before(async () => {
  server = await serveCompressed();
});
after(() => server.stop());

test("each compressed form holds its file's bytes, and the worker keeps only the files themselves", () => {
  const files = filesUnder(siteDir);
  for (const f of files.filter(compressed)) {
    const original = f.slice(0, -3);
    assert.ok(files.includes(original), `${f} stands for no file`);
    const unpacked = f.endsWith('.br') ? brotliDecompressSync(site(f)) : gunzipSync(site(f));
    assert.ok(unpacked.equals(site(original)), `${f} is not ${original}`);
    assert.ok(site(f).length < site(original).length, `${f} is no smaller`);
  }
  for (const f of ['index.html', 'game.js', 'casesim_web.js', 'casesim_web.wasm', 'sw.js'])
    for (const suffix of ['.br', '.gz']) assert.ok(files.includes(f + suffix), `no ${f}${suffix}`);
  const kept = Object.keys(JSON.parse(/const FILES = (\{[\s\S]*?\});/.exec(site('sw.js').toString())[1]));
  assert.deepEqual(kept.filter(compressed), []);
  assert.ok(kept.includes('casesim_web.wasm'));
});

// The names of a WebAssembly binary's custom sections, in order.
function customSections(bytes) {
  const names = [];
  const leb = (at) => {
    let value = 0;
    for (let shift = 0; ; shift += 7) {
      const b = bytes[at.i++];
      value += (b & 0x7f) * 2 ** shift;
      if (b < 0x80) return value;
    }
  };
  const at = { i: 8 };
  while (at.i < bytes.length) {
    const id = bytes[at.i++];
    const size = leb(at);
    const end = at.i + size;
    if (id === 0) {
      const length = leb(at);
      names.push(bytes.subarray(at.i, at.i + length).toString());
    }
    at.i = end;
  }
  return names;
}

test('the shipped module carries no names section', () => {
  const bytes = site('casesim_web.wasm');
  assert.deepEqual([...bytes.subarray(0, 4)], [0, 0x61, 0x73, 0x6d]);
  assert.deepEqual(customSections(bytes).filter((n) => n === 'name'), []);
});

// A phone network waits for every byte of the module before the first frame. The build's own .gz
// is what the server sends; zlib's strongest setting stands for a host that compresses on the fly.
const MODULE_GZIP_LIMIT = 300_000;
test('the shipped module stays under 300 KB gzipped', () => {
  const sent = site('casesim_web.wasm.gz').length;
  const onTheFly = gzipSync(site('casesim_web.wasm'), { level: 9 }).length;
  assert.ok(sent <= MODULE_GZIP_LIMIT, `casesim_web.wasm.gz is ${sent} bytes`);
  assert.ok(onTheFly <= MODULE_GZIP_LIMIT, `casesim_web.wasm gzipped by zlib -9 is ${onTheFly} bytes`);
});

test('the server sends brotli or gzip to a browser that takes it, and the file as it is to one that does not', async () => {
  const cases = [
    ['casesim_web.wasm', 'application/wasm'],
    ['main.js', 'text/javascript'],
    ['index.html', 'text/html'],
  ];
  for (const [file, type] of cases)
    for (const [accepts, encoding] of [['br, gzip', 'br'], ['gzip', 'gzip'], ['identity', null]]) {
      // fetch undoes the compression, so the body read is the file's own bytes in each case.
      const response = await fetch(server.url + file, { headers: { 'Accept-Encoding': accepts } });
      assert.equal(response.status, 200);
      assert.equal(response.headers.get('content-encoding'), encoding, `${file} for ${accepts}`);
      assert.ok(response.headers.get('content-type').startsWith(type), `${file}: ${response.headers.get('content-type')}`);
      assert.ok(Buffer.from(await response.arrayBuffer()).equals(site(file)), `${file} for ${accepts}`);
    }
});

test('the game starts from the compressed site, its shell in one script, and its worker keeps every file of it', async () => {
  const profile = await freshProfile();
  try {
    const scripts = [];
    profile.context.on('request', (request) => {
      if (request.resourceType() === 'script') scripts.push(new URL(request.url()).pathname);
    });
    const page = await openGame(profile.context, server.url);
    // The worker checks the SHA-256 of each file it keeps; one that differed would fail its install.
    await page.evaluate(() => navigator.serviceWorker.ready);
    // The shell's bundle and the module's own glue, no module of the shell on its own; and the
    // worker's script, registered after the first frame.
    assert.deepEqual([...new Set(scripts)].sort(), ['/casesim_web.js', '/game.js', '/sw.js']);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    const kept = await page.evaluate(async () => (await (await caches.open((await caches.keys())[0])).keys()).length);
    assert.ok(kept > 20, `${kept} files kept`);
    assert.equal(await page.evaluate(() => window.casesim.scene()), 0);
    assert.deepEqual(page.errors, []);
  } finally {
    await profile.close();
  }
});
