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

// One frame's changes as the module hands them to the page: flags, a record count, the records.
// A frame's changed blocks, each a run of records, read back as one map of records.
function frameChanges(bytes, forEachRecord, readFrame) {
  const records = new Map();
  for (const block of readFrame(bytes).blocks.values()) forEachRecord(block, (key, value) => records.set(key, value));
  return { flags: bytes[0], records };
}

test('records the module writes are read by the shell, and the other way round', async () => {
  const { encodeRecords, forEachRecord, readFrame } = await shell('saves.js');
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
  const written = frameChanges(persisted.at(-1), forEachRecord, readFrame);
  assert.equal(written.flags & wire.recordCodec.deleteAllFlag, 0);
  for (const [key, value] of changed) assert.deepEqual(written.records.get(key), value, key);

  // A reset deletes everything first, and says so in the flags.
  game.queue('call', 'ClickerManager.ResetData');
  game.tick(0.02);
  assert.equal(frameChanges(persisted.at(-1), forEachRecord, readFrame).flags & wire.recordCodec.deleteAllFlag, wire.recordCodec.deleteAllFlag);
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
