import { freshProfile, openGame, reload, serveSite } from './support.mjs';
const summary = (t) => { const s=[...t].sort((a,b)=>a-b); return {median: s[Math.floor(s.length/2)]}; };
async function inventoryFromStorage(site, n, runs) {
  const profile = await freshProfile();
  try {
    const page = await openGame(profile.context, site.url, '?paused');
    await page.evaluate(async (n) => {
      const c = window.casesim;
      for (let i = 1; i <= n; ++i) {
        c.setpref('int', `item${i}`, 1000 * (i % 18) + (i % 7));
        c.setpref('float', `item${i}Value`, ((i * 7919) % 100000) / 100);
      }
      c.setpref('int', 'itemCount', n);
      c.frames(1);
      await c.saved();
    }, n);
    const measured = [];
    for (let run = 0; run < runs; ++run) {
      await reload(page);
      measured.push(
        await page.evaluate(async () => {
          const entry = (name) => performance.getEntriesByName(name)[0];
          const c = window.casesim;
          const t0 = performance.now();
          const loaded = c.load(3);
          c.frames(1);
          await loaded;
          const toInventory = performance.now();
          return {
            readSave: entry('casesim-read-save').duration,
            start: entry('casesim-start').duration,
            firstFrame: entry('casesim-first-frame').startTime,
            scene: toInventory - t0,
            toInventory,
          };
        }),
      );
    }
    const median = (key) => summary(measured.map((r) => r[key])).median;
    return Object.fromEntries(['readSave', 'start', 'firstFrame', 'scene', 'toInventory'].map((k) => [k, median(k)]));
  } finally {
    await profile.close();
  }
}
const site = await serveSite();
try {
  for (const n of (process.env.N ?? '1000000').split(',').map(Number)) {
    console.log(n, JSON.stringify(await inventoryFromStorage(site, n, 3)));
  }
} finally { site.stop(); }
