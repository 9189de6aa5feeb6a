// Labels as the page paints them, in the browser's own font: the inventory's summary keeps its
// value to two lines and its button captions to one, each line inside its label.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { freshProfile, openGame, serveSite } from './support.mjs';

let site;
let profile;
before(async () => {
  site = await serveSite();
  profile = await freshProfile();
});
after(async () => {
  await profile.close();
  site.stop();
});

test('the inventory value and its buttons keep to their lines, a six-figure value too', async () => {
  const page = await openGame(profile.context, site.url, '?paused');
  const painted = await page.evaluate(async () => {
    const c = window.casesim;
    c.setpref('int', 'itemCount', 1);
    c.setpref('int', 'item1', 0);
    c.setpref('float', 'item1Value', 123456.78);
    const loaded = c.load(3);
    c.frames(1);
    await loaded;
    c.frames(1);
    const { Painter } = await import('./painter.js');
    const painter = new Painter(document.createElement('canvas'), null);
    const labels = {};
    for (const it of c.drawList()) {
      if (it.kind !== 1 || !['Inventory Value', 'SELL ALL', 'COLLECTION'].some((t) => it.text.startsWith(t))) continue;
      const lines = painter.linesOf(it);
      painter.ctx.font = painter.font(it);
      labels[it.text] = { lines, widest: Math.max(...lines.map((l) => painter.ctx.measureText(l).width)), width: it.w };
    }
    return labels;
  });
  const expected = { 'Inventory Value \n$123456.78': 2, 'SELL ALL': 1, COLLECTION: 1 };
  assert.deepEqual(Object.keys(painted).sort(), Object.keys(expected).sort());
  for (const [text, count] of Object.entries(expected)) {
    const label = painted[text];
    assert.equal(label.lines.length, count, `${JSON.stringify(text)} painted as ${JSON.stringify(label.lines)}`);
    assert.ok(label.widest <= label.width, `${JSON.stringify(text)}: ${label.widest} wide in ${label.width}`);
  }
  assert.deepEqual(page.errors, []);
});
