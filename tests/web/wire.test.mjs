// What the module and the page's shell must agree on, checked both ways: the draw-record
// layout, the clip ids, the record codec and the art's pattern generator. Each test fails when
// one side changes without the other. Runs the built module under Node; no browser needed.
import assert from 'node:assert/strict';
import path from 'node:path';
import { before, test } from 'node:test';
import { loadModule, siteDir } from './support.mjs';

const shell = (file) => import(path.join(siteDir, file));

let game;
let persisted;
let wire;
before(async () => {
  ({ game, persisted } = await loadModule());
  wire = JSON.parse(game.m.UTF8ToString(game.m._casesim_wire()));
});

test('wire.js holds the module tables the build wrote it from', async () => {
  const written = await shell('wire.js');
  assert.deepEqual({ ...written.DRAW_WORDS }, wire.drawWords);
  assert.deepEqual({ ...written.DRAW_KINDS }, wire.drawKinds);
  assert.deepEqual({ ...written.DRAW_CHANGES }, wire.drawChanges);
  assert.deepEqual([...written.CLIPS], wire.clips);
  assert.deepEqual({ ...written.RECORD_CODEC }, wire.recordCodec);
});

test('the draw-record layout gives every word its own position', () => {
  const positions = Object.entries(wire.drawWords).filter(([name]) => name !== 'count').map(([, at]) => at);
  assert.deepEqual([...positions].sort((a, b) => a - b), [...Array(wire.drawWords.count).keys()]);
});

test('the shell reads the draw list the module encodes', () => {
  assert.equal(game.start({ build: 'phone', language: 'en-US', platform: 0, seed: 1 }).ok, true);
  game.tick(0.02);
  game.readDrawList();
  const items = game.items.slice(0, game.itemCount);
  // The coin of the clicker scene, where `casesim script` finds it, and the wallet's caption.
  const coin = items.find((it) => it.kind === wire.drawKinds.image && it.sprite && it.x === 270 && it.y === 560);
  assert.ok(coin, 'no coin picture at 270, 560');
  assert.deepEqual([coin.w, coin.h], [540, 540]);
  const caption = items.find((it) => it.text === 'WALLET');
  assert.equal(caption?.kind, wire.drawKinds.text);
  assert.ok(caption.fontSize > 0 && caption.bold);
  // Colours arrive packed as the module packs them: opaque white for the coin's untinted picture.
  assert.equal(coin.color >>> 0, 0xffffffff);
});

test('every clip the module plays has a voice in the shell, and no voice waits for a clip that never comes', async () => {
  const { VOICES } = await shell('sound.js');
  assert.deepEqual(Object.keys(VOICES).sort(), [...wire.clips].sort());
});

// One frame's changes as the module hands them to the page: flags, a block count, the blocks,
// read back as one map of records.
function frameChanges(bytes, forEachFrameRecord) {
  const records = new Map();
  forEachFrameRecord(bytes, (key, value) => records.set(key, value));
  return { flags: bytes[0], records };
}

test('records the module writes are read by the shell, and the other way round', async () => {
  const { encodeRecords, forEachFrameRecord } = await shell('saves.js');
  const longKey = 'k'.repeat(wire.recordCodec.maxKeyLength);
  const records = new Map([
    ['moneyValue', { t: 'f', v: 1.5 }],
    ['item1', { t: 'i', v: -7 }],
    ['n\u00e9gatif', { t: 'i', v: 2147483647 }],
    [longKey, { t: 'f', v: -0.25 }],
  ]);
  // Shell -> module: the module starts on the shell's encoding.
  const bytes = encodeRecords([...records.keys()], [...records.values()]);
  assert.equal(game.start({ build: 'phone', language: 'en-US', platform: 0, saved: bytes, seed: 1 }).ok, true);
  assert.equal(game.answer('pref float', 'moneyValue'), '1.5');
  assert.equal(game.answer('pref int', 'item1'), '-7');
  assert.equal(game.answer('pref int', 'n\u00e9gatif'), '2147483647');
  assert.equal(game.answer('pref float', longKey), '-0.25');
  // The type byte is the codec's: a float record read as an int is absent.
  assert.equal(game.answer('pref int', 'moneyValue'), 'absent');

  // Module -> shell: a frame's changes as the page receives them; only changed keys are written.
  const changed = new Map([...records].map(([key, { t, v }]) => [key, { t, v: t === 'i' ? -v - 1 : v * 3 }]));
  persisted.length = 0;
  for (const [key, value] of changed) game.answer(`setpref ${value.t === 'i' ? 'int' : 'float'}`, key, String(value.v));
  game.tick(0);
  const written = frameChanges(persisted.at(-1), forEachFrameRecord);
  assert.equal(written.flags & wire.recordCodec.deleteAllFlag, 0);
  for (const [key, value] of changed) assert.deepEqual(written.records.get(key), value, key);

  // A reset deletes everything first, and says so in the flags.
  game.queue('call', 'ClickerManager.ResetData');
  game.tick(0.02);
  assert.equal(frameChanges(persisted.at(-1), forEachFrameRecord).flags & wire.recordCodec.deleteAllFlag, wire.recordCodec.deleteAllFlag);
});

// An item block laid out by hand, as the shell reads one: the mark, u16 span, a state byte per
// item number, the values present. `items` maps n -> [item, value], each [type, bits] or null.
function itemBlock(id, items) {
  const first = (id - 1) * wire.recordCodec.itemsPerBlock + 1;
  const span = Math.max(0, ...[...items.keys()].map((n) => n - first + 1));
  const states = new Uint8Array(span);
  const values = [];
  for (let i = 0; i < span; ++i) {
    const pair = items.get(first + i) ?? [null, null];
    pair.forEach((key, half) => {
      if (!key) return;
      states[i] |= (key[0] + 1) << (2 * half);
      values.push(key[1]);
    });
  }
  const bytes = new Uint8Array(5 + span + 4 * values.length);
  const view = new DataView(bytes.buffer);
  bytes.set([0, 0, wire.recordCodec.itemBlockTag, span & 0xff, span >> 8]);
  bytes.set(states, 5);
  values.forEach((bits, i) => view.setUint32(5 + span + 4 * i, bits, true));
  return bytes;
}

test('item blocks the shell lays out are what the module writes, odd records and all', async () => {
  const { ITEM_BLOCK, forEachFrameRecord, frameOf } = await shell('saves.js');
  assert.deepEqual({ ...ITEM_BLOCK }, { tag: wire.recordCodec.itemBlockTag, itemsPerBlock: wire.recordCodec.itemsPerBlock });
  const { intType: I, floatType: F } = wire.recordCodec;
  const per = wire.recordCodec.itemsPerBlock;
  const float = (f) => new Uint32Array(new Float32Array([f]).buffer)[0];
  // Record 1 and the last of a block, a key of the pair written with the other type or missing,
  // NaN with a payload and with its sign set, the last block (it ends at INT32_MAX, short of 2,048).
  const blocks = new Map([
    [1, new Map([
      [1, [[I, 7], [F, float(1.5)]]],
      [2, [[F, float(-2.25)], [I, 0xfffffffd]]],
      [3, [null, [F, 0x7fc00001]]],
      [4, [[I, 0x80000000], null]],
      [5, [null, [F, 0xffffffff]]],
      [per, [[I, 12], [F, float(0.125)]]],
    ])],
    [2, new Map([[per + 1, [[I, 1], [F, 0]]], [2 * per, [null, [F, float(3)]]]])],
    [2 ** 31 / per, new Map([[2 ** 31 - 1, [[I, 2147483647], [F, 0x7f800000]]]])],
  ]);
  const ids = [0, ...blocks.keys()];
  const others = new Uint8Array([9, 0, ...new TextEncoder().encode('itemCount'), I, 6, 0, 0, 0]);
  const saved = frameOf(ids, [others, ...[...blocks].map(([id, items]) => itemBlock(id, items))]);

  // Shell -> module -> shell: the module starts on the blocks and packs the same bytes back.
  const started = game.start({ build: 'phone', language: 'en-US', platform: 0, saved, inBlocks: true, seed: 1 });
  assert.equal(started.ok, true);
  assert.equal(started.readOnly, false);
  assert.equal(started.outdated, false);
  assert.equal(game.answer('pref int', 'item1'), '7');
  assert.equal(game.answer('pref float', 'item2'), '-2.25');
  assert.equal(game.answer('pref int', 'item2Value'), '-3');
  assert.equal(game.answer('pref int', 'item3'), 'absent');
  assert.equal(game.answer('pref int', 'item4'), '-2147483648');
  assert.equal(game.answer('pref float', 'item4Value'), 'absent');
  assert.equal(game.answer('pref int', 'item2147483647'), '2147483647');
  assert.deepEqual(game.packBlocks(), saved);

  // Module -> shell: what the shell reads of them is what was laid out, bit for bit.
  const read = new Map();
  forEachFrameRecord(game.packBlocks(), (key, value) => read.set(key, value));
  const bitsOf = ({ t, v }) => (t === 'i' ? [I, v >>> 0] : [F, float(v)]);
  const expected = new Map([['itemCount', [I, 6]]]);
  for (const items of blocks.values())
    for (const [n, [item, value]] of items) {
      if (item) expected.set(`item${n}`, [item[0], item[1] >>> 0]);
      if (value) expected.set(`item${n}Value`, [value[0], value[1] >>> 0]);
    }
  // A NaN read into a JS number keeps no payload; the module's bytes above kept it.
  for (const key of ['item3Value', 'item5Value']) {
    assert.ok(Number.isNaN(read.get(key).v), key);
    read.delete(key);
    expected.delete(key);
  }
  assert.deepEqual(new Map([...read].map(([k, v]) => [k, bitsOf(v)])), expected);
});

test("the shell's pattern generator draws the module's numbers", async () => {
  const { PatternDice } = await shell('art.js');
  assert.ok(wire.patternDice.length > 0);
  for (const { seed, values } of wire.patternDice) {
    const dice = new PatternDice(seed);
    assert.deepEqual(
      values.map(() => dice.next()),
      values,
      `seed ${seed}`,
    );
  }
});
