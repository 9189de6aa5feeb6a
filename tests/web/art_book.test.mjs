// The art book the module hands the page at start, as the page reads it: the content's shapes
// with their path text as written, every sprite, and every number the very float the game holds,
// so the painter draws what the engine measures. Runs the built module under Node.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { before, test } from 'node:test';
import { loadModule, root } from './support.mjs';

const content = (file) => JSON.parse(readFileSync(path.join(root, 'content', file), 'utf8'));
const isFloat = (v) => typeof v === 'number' && Number.isFinite(v) && Math.fround(v) === v;

let book;
let text;
before(async () => {
  const { game } = await loadModule();
  assert.equal(game.start({ build: 'phone', language: 'en-US', platform: 0, seed: 1 }).ok, true);
  text = game.m.UTF8ToString(game.m._casesim_art());
  book = JSON.parse(text);
});

test('every shape of the art comes with its path text as the content writes it', () => {
  const { shapes } = content('art.json');
  assert.deepEqual(Object.keys(book.shapes).sort(), Object.keys(shapes).sort());
  for (const [id, d] of Object.entries(shapes)) assert.equal(book.shapes[id], d, id);
});

test("the sprites are the art's own and one per skin finish, each layer on a shape of the book", () => {
  const ids = [...Object.keys(content('art.json').sprites), ...Object.keys(content('skin_art.json').skins)];
  assert.deepEqual(Object.keys(book.sprites).sort(), [...new Set(ids)].sort());
  for (const [id, layers] of Object.entries(book.sprites)) {
    assert.ok(layers.length > 0, `${id} has no layer`);
    for (const layer of layers) assert.ok(Object.hasOwn(book.shapes, layer.shape), `${id}: no shape ${layer.shape}`);
  }
});

test('every number of every layer is a float as the game holds it, placed where the content puts it', () => {
  for (const [id, layers] of Object.entries(book.sprites))
    for (const layer of layers) {
      const numbers = [layer.x, layer.y, layer.scale, layer.opacity, layer.strokeWidth, layer.fill.angle, layer.fill.scale];
      for (const n of numbers) assert.ok(isFloat(n), `${id}: ${n} is no float`);
      assert.ok(Number.isInteger(layer.fill.seed), `${id}: seed ${layer.fill.seed}`);
      for (const c of [layer.stroke, ...layer.fill.colors]) assert.match(c, /^#[0-9a-f]{8}$/, id);
    }
  // The content's decimals as floats: 0.9 is no float, its nearest float is what the book holds.
  for (const [id, layers] of Object.entries(content('art.json').sprites))
    layers.forEach((written, k) => {
      const layer = book.sprites[id][k];
      assert.equal(layer.shape, written.shape, `${id}[${k}]`);
      if (written.at) assert.deepEqual([layer.x, layer.y, layer.scale], written.at.map(Math.fround), `${id}[${k}]`);
      if (written.opacity !== undefined) assert.equal(layer.opacity, Math.fround(written.opacity), `${id}[${k}]`);
    });
});
