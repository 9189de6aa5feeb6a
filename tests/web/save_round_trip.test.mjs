// Saves a tampered or damaged game could leave, exported and imported through the module as the
// page does it: every export imports again, and the game that starts from it exports a file whose
// import repairs nothing more.
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';
import { loadModule, siteDir } from './support.mjs';

const { forEachRecord } = await import(path.join(siteDir, 'saves.js'));

const hostileStores = [
  ['values of the other type', [['float', 'clickCount', '1.5'], ['int', 'moneyValue', '7'], ['float', 'item1', '1000.5'], ['float', 'itemCount', '1']]],
  ['keys this game does not know', [['int', 'notAKey', '1'], ['int', 'history500Case', '1'], ['int', 'history171Value', '4'], ['int', 'totalClick', '12']]],
  ['non-finite, negative and huge values', [
    ['float', 'moneyValue', 'nan'], ['float', 'kestrinPoint', '-inf'], ['float', 'moneyUpdateLvl', '-2147483648'],
    ['float', 'historyValueWon', '3.4e38'], ['int', 'item1', '0'], ['float', 'item1Value', '-3.4e38'], ['int', 'itemCount', '1'],
  ]],
  ['a count below the records present', [['int', 'item1', '1000'], ['int', 'item2', '2000'], ['int', 'item3', '3000'], ['int', 'itemCount', '-1']]],
  ['records of skins the catalogue lacks', [['int', 'item1', '2000'], ['int', 'item2', '99999'], ['float', 'item2Value', '5'], ['int', 'item3', '-5'], ['int', 'itemCount', '3']]],
  ['an opening of a case the game lacks', [['int', 'pendingCase', '99'], ['float', 'pendingPrice', '1e30'], ['int', 'pendingKind', '-1']]],
  ['an opening won in a kind the game lacks', [['int', 'pendingCase', '0'], ['float', 'pendingPrice', '1e30'], ['int', 'pendingKind', '9999']]],
  ['ten openings charged beyond ten cases', [['int', 'pendingCase', '0'], ['float', 'pendingPrice', '1e30'], ['int', 'pendingKind', '-1'], ['int', 'pendingCount', '10']]],
];

const recordsOf = (checked) => {
  const read = {};
  forEachRecord(checked.records, (key, value) => (read[key] = value));
  return read;
};

const start = (game, saved) => assert.equal(game.start({ build: 'phone', language: 'en-US', platform: 0, readOnly: true, saved }).ok, true);

test('every export of a hostile save imports again, and imports once more with nothing to repair', async () => {
  const { game } = await loadModule();
  const imported = {};
  for (const [what, prefs] of hostileStores) {
    start(game);
    for (const [type, key, value] of prefs) game.answer(`setpref ${type}`, key, value);
    const exported = game.exportSave();
    assert.doesNotMatch(exported, /NaN|Infinity/, what);
    const first = game.checkImport(exported);
    assert.equal(first.error, undefined, `${what}: ${first.error}`);

    start(game, first.records);
    const again = game.checkImport(game.exportSave());
    assert.equal(again.error, undefined, `${what}: ${again.error}`);
    assert.equal(again.notice, '', what);
    assert.deepEqual(recordsOf(again), recordsOf(first), what);
    imported[what] = recordsOf(first);
  }

  const values = imported['non-finite, negative and huge values'];
  assert.deepEqual(values.moneyValue, { t: 'f', v: 0 });
  assert.deepEqual(values.moneyUpdateLvl, { t: 'f', v: 0 });
  assert.deepEqual(values.item1Value, { t: 'f', v: 0 });
  assert.ok(values.historyValueWon.v < 1e13, `${values.historyValueWon.v}`);
  assert.deepEqual(imported['values of the other type'].clickCount, { t: 'i', v: 1 });
  assert.deepEqual(imported['keys this game does not know'], { history171Value: { t: 'f', v: 4 }, totalClick: { t: 'i', v: 12 } });
  assert.deepEqual(imported['a count below the records present'].itemCount, { t: 'i', v: 3 });
  const skins = imported['records of skins the catalogue lacks'];
  assert.deepEqual(Object.keys(skins).sort(), ['item1', 'itemCount']);
  assert.deepEqual(skins.itemCount, { t: 'i', v: 1 });
  assert.deepEqual(imported['an opening of a case the game lacks'].pendingCase, { t: 'i', v: -1 });
  assert.deepEqual(imported['an opening of a case the game lacks'].pendingPrice, { t: 'f', v: 0 });
  assert.deepEqual(imported['an opening won in a kind the game lacks'].pendingKind, { t: 'i', v: -1 });
  assert.deepEqual(imported['an opening won in a kind the game lacks'].pendingPrice, { t: 'f', v: 115 });
  assert.deepEqual(imported['ten openings charged beyond ten cases'].pendingPrice, { t: 'f', v: 1150 });
});

test('an export counts the keys it left out, and an import names the records it left out', async () => {
  const { game } = await loadModule();
  start(game);
  for (const key of ['notAKey', 'history500Case']) game.answer('setpref int', key, '1');
  game.exportSave();
  assert.equal(game.exportNotice(), '2 keys of the store this game does not know were left out of the export.');
  start(game);
  game.exportSave();
  assert.equal(game.exportNotice(), '');

  const save = (records) => JSON.stringify({ game: 'casesim', version: 1, records });
  const checked = game.checkImport(save({ itemCount: { t: 'i', v: -1 }, item1: { t: 'i', v: 1000 }, item2: { t: 'i', v: 99999 }, item3: { t: 'i', v: 2000 } }));
  assert.equal(checked.error, undefined, checked.error);
  assert.equal(recordsOf(checked).itemCount.v, 3, 'never below the last record present');
  assert.match(checked.notice, /1 item was of a skin this game does not have and left out: 'item2' \(99999\)\.$/);
});

test('a repeated key and a float beyond the largest are refused, each for what it is', async () => {
  const { game } = await loadModule();
  start(game);
  const twice = '{"game":"casesim","version":1,"records":{"totalClick":{"t":"i","v":1},"totalClick":{"t":"i","v":9}}}';
  assert.equal(game.checkImport(twice).error, 'The file holds an entry twice, which no save of this game does.');
  const huge = '{"game":"casesim","version":1,"records":{"moneyValue":{"t":"f","v":1e39}}}';
  assert.match(game.checkImport(huge).error, /^The entry 'moneyValue' holds a number beyond the largest decimal number a save can hold/);
});
