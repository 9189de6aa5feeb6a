// The save file under Node, straight through the module: every float and int a store can hold
// comes back from an export exactly, and the records a good file yields are the store's own.
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';
import { loadModule, siteDir } from './support.mjs';

const { forEachRecord } = await import(path.join(siteDir, 'saves.js'));

function floatFromBits(bits) {
  const view = new DataView(new ArrayBuffer(4));
  view.setUint32(0, bits);
  return view.getFloat32(0);
}

// A small generator of our own, so a failure names the same values on every run.
function* bitPatterns(count, seed) {
  let s = seed >>> 0;
  for (let i = 0; i < count; ++i) {
    s ^= s << 13;
    s ^= s >>> 17;
    s ^= s << 5;
    yield s >>> 0;
  }
}

test('every float and int survives an export and its import exactly', async () => {
  const { game } = await loadModule();
  assert.equal(game.start({ build: 'phone', language: 'en-US', platform: 0, readOnly: true }).ok, true);
  const written = new Map();
  let n = 0;
  const edges = [0x00000001, 0x007fffff, 0x00800000, 0x7f7fffff, 0x80000000, 0x3f800000, 0x3dcccccd, 0x4b800001];
  for (const bits of [...edges, ...bitPatterns(3000, 20240517)]) {
    const f = floatFromBits(bits);
    if (!Number.isFinite(f)) continue;
    const key = `item${++n}Value`;
    const text = Object.is(f, -0) ? '-0' : f.toPrecision(9);
    game.answer('setpref float', key, text);
    written.set(key, { t: 'f', v: f });
  }
  for (const i of [0, 1, -1, 2147483647, -2147483648, ...[...bitPatterns(500, 77)].map((b) => b | 0)]) {
    const key = `item${++n}`;
    game.answer('setpref int', key, String(i));
    written.set(key, { t: 'i', v: i });
  }

  const checked = game.checkImport(game.exportSave());
  assert.equal(checked.error, undefined, checked.error);
  const read = new Map();
  forEachRecord(checked.records, (key, value) => read.set(key, value));
  assert.equal(read.size, written.size);
  for (const [key, value] of written) {
    const got = read.get(key);
    assert.equal(got.t, value.t, key);
    assert.ok(Object.is(got.v, value.v), `${key}: wrote ${value.v}, read ${got.v}`);
  }
});

test('a file that holds nothing but its header imports as an empty save', async () => {
  const { game } = await loadModule();
  game.start({ build: 'phone', language: 'en-US', platform: 0, readOnly: true });
  const checked = game.checkImport('{"game":"casesim","version":1,"records":{}}');
  assert.equal(checked.error, undefined);
  assert.equal(checked.records.length, 0);
});

test('the engine hands each frame\'s changes to the page, once', async () => {
  const { game, persisted } = await loadModule();
  game.start({ build: 'phone', language: 'en-US', platform: 0 });
  game.tick(0.02);
  persisted.length = 0;
  game.answer('setpref int', 'totalClick', '41');
  game.tick(0.02);
  game.tick(0.02);
  const changes = persisted.flatMap((bytes) => {
    const out = [];
    forEachRecord(bytes, (key, value) => out.push([key, value.v]), 5, new DataView(bytes.buffer).getUint32(1, true));
    return out;
  });
  assert.deepEqual(changes, [['totalClick', 41]]);
});
