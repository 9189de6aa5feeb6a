// The save file under Node, straight through the module: every float and int a store can hold
// comes back from an export exactly, and the records a good file yields are the store's own.
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';
import { loadModule, siteDir } from './support.mjs';

const { forEachRecord, readFrame } = await import(path.join(siteDir, 'saves.js'));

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
  // Item values are amounts, which a save keeps in [0, 1e12]: a float below zero goes in as its
  // magnitude (the same digits), and what lies beyond the range goes to a key that may hold any float.
  for (const bits of [...edges, ...bitPatterns(3000, 20240517)]) {
    const g = floatFromBits(bits);
    if (!Number.isFinite(g)) continue;
    const amount = Math.abs(g) > 0 && Math.abs(g) <= 1e12;
    const f = amount ? Math.abs(g) : g;
    const key = amount ? `item${++n}Value` : 'scrollXPos';
    const text = Object.is(f, -0) ? '-0' : f.toPrecision(9);
    game.answer('setpref float', key, text);
    written.set(key, { t: 'f', v: f });
  }
  // Any int, in the history's slots, where no content decides what it may be.
  const ints = [0, 1, -1, 2147483647, -2147483648, ...[...bitPatterns(500, 77)].map((b) => b | 0)];
  ints.forEach((i, slot) => {
    const key = slot < 500 ? `history${slot}Item` : `freeHistory${slot - 500}Item`;
    game.answer('setpref int', key, String(i));
    written.set(key, { t: 'i', v: i });
  });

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
  // One frame, with the one block that changed (block 0 holds every key but the items'), whole.
  assert.equal(persisted.length, 1);
  const { clear, blocks } = readFrame(persisted[0]);
  assert.equal(clear, false);
  assert.deepEqual([...blocks.keys()], [0]);
  const block = {};
  forEachRecord(blocks.get(0), (key, value) => (block[key] = value.v));
  assert.equal(block.totalClick, 41);
  const exported = JSON.parse(game.exportSave()).records;
  assert.deepEqual(Object.keys(block).sort(), Object.keys(exported).sort());
});

const save = (records) => JSON.stringify({ game: 'casesim', version: 1, records });
const recordsOf = (checked) => {
  const read = {};
  forEachRecord(checked.records, (key, value) => (read[key] = value.v));
  return read;
};

test('values the game cannot use are repaired on import, and the notice names them', async () => {
  const { game } = await loadModule();
  game.start({ build: 'phone', language: 'en-US', platform: 0, readOnly: true });
  const checked = game.checkImport(
    save({
      moneyValue: { t: 'f', v: 'NaN' },
      kestrinPoint: { t: 'f', v: '-Infinity' },
      totalEarnedMoney: { t: 'f', v: -12.5 },
      totalClick: { t: 'i', v: -1 },
      offer: { t: 'f', v: 'Infinity' },
      itemCount: { t: 'i', v: 2147483647 },
      item1: { t: 'i', v: 1000 },
      item1Value: { t: 'f', v: 2.5 },
      item3: { t: 'i', v: 2000 },
      scrollXPos: { t: 'f', v: -40 },
      caseCount: { t: 'i', v: 7 },
    }),
  );
  assert.equal(checked.error, undefined, checked.error);
  assert.deepEqual(recordsOf(checked), {
    moneyValue: 0,
    kestrinPoint: 0,
    totalEarnedMoney: 0,
    totalClick: 0,
    offer: 0,
    itemCount: 3,
    item1: 1000,
    item1Value: 2.5,
    item3: 2000,
    scrollXPos: -40,
    caseCount: 7,
  });
  assert.match(checked.notice, /^The save was imported\. 6 values it held were out of range/);
  assert.match(checked.notice, /'itemCount', 'kestrinPoint', 'moneyValue' and 3 more\.$/);

  const clean = game.checkImport(save({ moneyValue: { t: 'f', v: 3.5 }, itemCount: { t: 'i', v: 1 }, item1: { t: 'i', v: 5 } }));
  assert.equal(clean.notice, '');
});

test('an export never holds a non-finite number and always imports again unrepaired', async () => {
  const { game } = await loadModule();
  game.start({ build: 'phone', language: 'en-US', platform: 0, readOnly: true });
  for (const [type, key, value] of [
    ['float', 'moneyValue', 'nan'],
    ['float', 'kestrinPoint', 'inf'],
    ['float', 'offer', '-inf'],
    ['float', 'totalSpendedMoney', '-3'],
    ['float', 'item1Value', 'nan'],
    ['int', 'item1', '1000'],
    ['int', 'itemCount', '50'],
  ])
    game.answer(`setpref ${type}`, key, value);
  const exported = game.exportSave();
  assert.doesNotMatch(exported, /NaN|Infinity/);
  const checked = game.checkImport(exported);
  assert.equal(checked.error, undefined, checked.error);
  assert.equal(checked.notice, '');
  assert.deepEqual(recordsOf(checked), { moneyValue: 0, kestrinPoint: 0, offer: 0, totalSpendedMoney: 0, item1Value: 0, item1: 1000, itemCount: 1 });
});

test('a refusal shows a bad key only as a short excerpt with everything unprintable escaped', async () => {
  const { game } = await loadModule();
  game.start({ build: 'phone', language: 'en-US', platform: 0, readOnly: true });
  const cases = [
    ['a key with line breaks', 'x\nYour save is damaged.\r\nVisit a site to repair it', "'x\\x0aYour save is damaged.\\x0d\\x0aVisit …'"],
    ['a key that turns text around', 'ab\u202ecd', "'ab\\xe2\\x80\\xaecd'"],
    ['a key with quotes', "it's\\", "'it\\x27s\\x5c'"],
    ['a key of ten thousand letters', 'k'.repeat(10000), `'${'k'.repeat(40)}…'`],
  ];
  for (const [what, key, shown] of cases) {
    const checked = game.checkImport(save({ [key]: { t: 'i', v: 1 } }));
    assert.equal(checked.error, `The save holds an entry this game does not know: ${shown}.`, what);
    assert.doesNotMatch(checked.error, /[\u0000-\u001f\u007f-\u009f\u202a-\u202e]/, what);
  }
});

test('a save far larger than the module\'s stack goes through its heap', async () => {
  const { game } = await loadModule();
  game.start({ build: 'phone', language: 'en-US', platform: 0, readOnly: true });
  const n = 40000;
  const records = { itemCount: { t: 'i', v: n } };
  for (let i = 1; i <= n; ++i) {
    // Skins the catalogue holds (its second kind has nine); an unknown one would be left out.
    records[`item${i}`] = { t: 'i', v: 1000 + (i % 9) };
    records[`item${i}Value`] = { t: 'f', v: (i % 400) / 4 };
  }
  const text = save(records);
  assert.ok(text.length > 2e6, `${text.length} characters`);
  const checked = game.checkImport(text);
  assert.equal(checked.error, undefined, checked.error);
  const read = recordsOf(checked);
  assert.equal(Object.keys(read).length, 2 * n + 1);
  assert.equal(read[`item${n}Value`], 0);
  assert.equal(read.item399Value, 99.75);
  // The module still answers after it.
  assert.equal(game.answer('pref int', 'itemCount'), 'absent');
});

test('a file over the size limit is refused unread', async () => {
  const { game } = await loadModule();
  game.start({ build: 'phone', language: 'en-US', platform: 0, readOnly: true });
  assert.equal(game.maxImportBytes(), 64 * 2 ** 20);
  const checked = game.checkImport(' '.repeat(game.maxImportBytes() + 1));
  assert.match(checked.error, /larger than 64 MB/);
});
